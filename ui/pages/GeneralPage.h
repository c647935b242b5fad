#pragma once
// The "General" page: the board-wide settings and their read and write
// buttons. The widgets show GeneralSettings; each control is bound by its
// row of the field table, which holds the rules: what it shows, how a commit
// writes the store, when it is visible and what is redrawn afterwards.

#include "GeneralPageFields.h"
#include "GeneralPageRules.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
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

    // The binder: a control made from its row, its commits connected.
    NumberField* numberField(const char* name, QWidget* parent);
    QCheckBox* checkBox(const char* name, int index, QWidget* parent);
    QButtonGroup* optionGroup(const char* name, QHBoxLayout* line, QWidget* parent);

    void checkClicked(const GeneralFieldRow& row, int index, QCheckBox* box, bool ticked);
    void committed(const GeneralFieldRow& row);
    void showNumber(const GeneralFieldRow& row);
    void ledClicked(bool green, int box, bool ticked);
    void showLedRow(bool green);
    void showVisibility();

    ConfigurationStore& live();  // the live store

    PageHost& m_host;
    struct BoundNumber {
        const GeneralFieldRow* row;
        NumberField* field;
    };
    struct BoundCheck {
        const GeneralFieldRow* row;
        int index;
        QCheckBox* box;
    };
    struct BoundOptions {
        const GeneralFieldRow* row;
        QButtonGroup* group;
    };
    std::vector<BoundNumber> m_numbers;
    std::vector<BoundCheck> m_checks;
    std::vector<BoundOptions> m_options;
    // Controls that show or hide by their row's rule (labels go with their field).
    std::vector<std::pair<const GeneralFieldRow*, QWidget*>> m_shown;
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
    NumberField* m_moduleXaddr = nullptr;
    QCheckBox* m_green[8] = {};
    QCheckBox* m_orange[8] = {};
    QLabel* m_hwcHeading = nullptr;
    QCheckBox* m_serialEnable = nullptr;
    QComboBox* m_baud = nullptr;
    QButtonGroup* m_dataBits = nullptr;
    QButtonGroup* m_parity = nullptr;
    QButtonGroup* m_stopBits = nullptr;
};

}  // namespace tarvex::ui
