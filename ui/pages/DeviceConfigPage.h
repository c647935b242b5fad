#pragma once
// The "Tarvex Device Configuration" page: pin and aspect selection, the
// pin's descriptions, aspect shape, initial aspect and address counts, the
// step grid, the device group with the device definitions list, the pin
// transaction and test buttons, and the pin configuration pages. A view of
// the store: every edit writes one field through the model's rules and
// redraws what it needs; refreshes never write back.

#include "DeviceDefinitionsFile.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tarvex::ui {

class EditAspectDialog;
class EditPinDialog;
class EditStepDialog;
class NumberField;
class NumberInput;
class PageHost;
class PinConfigPages;
class StepGrid;
struct MouseDown;

class DeviceConfigPage : public QWidget {
    Q_OBJECT
public:
    // list: the device list to show and fill (the window's); null: one of the page's own.
    explicit DeviceConfigPage(PageHost& host, QWidget* parent = nullptr, DeviceList* list = nullptr);

    // Show pin: the whole page from CurrentPin and CurrentAspect (AspectGrid).
    void showPin();
    // "Show Details" with its current state, including the detail view (AspectDetails).
    void applyDetails();
    // The current pin's first-address labels (AddressDisplays).
    void refreshAddressDisplays();
    // cboDevice and lblDDVersion from the device list (DeviceList).
    void refreshDeviceList();

    // The device definitions the page lists; start-up reads the standard file into it.
    DeviceList& deviceList() { return *m_deviceList; }
    bool showDetails() const;
    StepGrid* stepGrid() const { return m_grid; }
    PinConfigPages* pinConfigPages() const { return m_pinConfig; }

private:
    QWidget* buildPinGroup();
    QWidget* buildAddressGroup();
    QWidget* buildDeviceGroup();
    QWidget* buildButtons();

    void commitPinBox(int value);
    void stepPin(int delta);
    void commitAspectBox(int value);
    void applyShape(int option);
    void applyDetailView();
    void showDeviceGroup(bool emptyMemberName);
    void commitAll();
    void showConfigurationPage();
    void testPressed(const MouseDown& down);
    void reloadPressed(const MouseDown& down);
    void loadDevice();
    void saveDevice();
    void writeSingle();
    void openPinTools();
    void openAspectTools();
    void openStepTools(int row);

    PageHost& m_host;
    DeviceList m_ownDeviceList;
    DeviceList* m_deviceList;

    NumberField* m_pin;
    QLineEdit* m_description;
    QLabel* m_aspectLabel;
    NumberField* m_aspect;
    QLineEdit* m_aspectDescription;
    QLabel* m_initLabel;
    NumberField* m_init;
    QButtonGroup* m_shape;
    std::array<QRadioButton*, 3> m_shapeOptions{};
    QLabel* m_countHeading;
    std::array<QLabel*, 3> m_countCaptions{};  // "DCC", "X-DCC", "Serial" over the boxes
    NumberField* m_dccCount;
    NumberField* m_xdccCount;
    NumberField* m_pellamCount;
    QGroupBox* m_stepFrame;  // FrameAspdetails: the step grid
    QLabel* m_serialAddress;
    QLabel* m_dccAddress;
    QLabel* m_xdccAddress;
    QLabel* m_pinAddress;
    QCheckBox* m_showDetails;

    QComboBox* m_devices;
    QLabel* m_ddVersion;
    QLineEdit* m_devicePin;
    NumberInput* m_devicePinInput = nullptr;
    QLineEdit* m_deviceDescription;

    QPushButton* m_readAsps;
    QPushButton* m_writeAsps;
    QPushButton* m_writeSingle;
    QPushButton* m_test;

    StepGrid* m_grid;
    QWidget* m_pinConfigContainer;
    PinConfigPages* m_pinConfig;
    // The clipboard dialogs, created on first use and kept (their copies last the run).
    EditPinDialog* m_editPin = nullptr;
    EditAspectDialog* m_editAspect = nullptr;
    EditStepDialog* m_editStep = nullptr;
};

}  // namespace tarvex::ui
