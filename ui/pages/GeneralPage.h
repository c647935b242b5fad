#pragma once
// The "General" page: the board-wide settings and their read and write
// buttons. The widgets show GeneralSettings; each commit writes one field
// through the rules of the layers below and redraws what it changed.

#include "GeneralPageRules.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {
class BoardContext;
struct ConfigurationStore;
struct BoardSession;
}

namespace tarvex::ui {

class NumberField;
class PageHost;

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(PageHost& host, QWidget* parent = nullptr);

    // The whole page from the store.
    void refresh();
    // LabelGenDCCOutput and LabelGenXDCCOutput (red on overflow).
    void refreshAddressRanges();
    // The settings came from the board or a file: from now on an LED row
    // without function bits shows its default box grey.
    void settingsArrived() { m_ledRowsKnown = true; }

private:
    QGroupBox* buildIdFrame();
    QGroupBox* buildDccFrame();
    QGroupBox* buildAddressingFrame();
    QGroupBox* buildLedFrame();
    QGroupBox* buildHardwareFrame();
    QGroupBox* buildSerialFrame();
    QPushButton* button(const char* name, const QString& caption, QWidget* parent);
    // A read or write button: the transaction as a board job, then the page.
    void bindTransaction(QPushButton* b, std::function<void(BoardSession&)> transaction);

    void dccCommitted();
    void xdccCommitted();
    void allowAddress0Clicked(bool ticked);
    void pellamFlexClicked(bool ticked);
    void nativeModeClicked(bool ticked);
    void pellamCommitted(int value);
    void pellamStepped(int delta);
    void xaddrCommitted(int value);
    void ledClicked(bool green, int box, bool ticked);
    void showLedRow(bool green);
    void showSerialAddressingVisibility();
    void setDecoderRanges();

    ConfigurationStore& live();  // the live store

    PageHost& m_host;
    // The grey "default" box of each row is what the widgets show, not a
    // setting: the board only knows the seven function bits. It is shown
    // for a row without function bits once anything set the row.
    // Both LED rows start without function bits: the board's default, shown grey.
    bool m_greenDefault = true;
    bool m_orangeDefault = true;
    bool m_ledRowsKnown = false;

    QLabel* m_versionString = nullptr;
    QLineEdit* m_idString = nullptr;
    NumberField* m_dccAddress = nullptr;
    NumberField* m_xdccAddress = nullptr;
    QLabel* m_dccOutput = nullptr;
    QLabel* m_xdccOutput = nullptr;
    QButtonGroup* m_packetRetention = nullptr;
    QCheckBox* m_bpsi = nullptr;
    QCheckBox* m_allow0 = nullptr;
    QCheckBox* m_native = nullptr;
    QCheckBox* m_pellamFlex = nullptr;
    QLabel* m_pellamStart = nullptr;
    NumberField* m_pellamAddress = nullptr;
    QCheckBox* m_groupMask[16] = {};
    NumberField* m_moduleXaddr = nullptr;
    QCheckBox* m_green[8] = {};
    QCheckBox* m_orange[8] = {};
    QLabel* m_hwcHeading = nullptr;
    QCheckBox* m_sink[4] = {};
    QCheckBox* m_source[4] = {};
    QCheckBox* m_serialEnable = nullptr;
    QComboBox* m_baud = nullptr;
    QButtonGroup* m_dataBits = nullptr;
    QButtonGroup* m_parity = nullptr;
    QButtonGroup* m_stopBits = nullptr;
};

}  // namespace tarvex::ui
