#pragma once
// The pin configuration pages: the tab control SSTabPCFG ("Clear", "Servo",
// "PWM", "Input") with the current pin's configuration type and parameters,
// the live PWM and servo controls that sit on them, and the four buttons that
// read the configuration from the board or send it. The device configuration
// page holds one of these.

#include "PinConfiguration.h"
#include "PinWireEncoding.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace tarvex {
struct PinRecord;
class LiveControl;
using wire::PinConfigSet;
}

namespace tarvex::ui {

class PageHost;
class NumberField;

class PinConfigPages : public QWidget {
    Q_OBJECT
public:
    explicit PinConfigPages(PageHost& host, QWidget* parent = nullptr);

    // Selects and fills the page for CurrentPin. Called after a change of pin,
    // after the pin edit dialog, after reading a pin or its configuration,
    // after loading a file or a device, and when a driver box of the general
    // page changes. An unknown type shows "Unknown configuration: " and keeps
    // the tab that was shown.
    void showConfigurationPage();

    // Stores every pending entry of the selected tab into CurrentPin: before a
    // pin's configuration is sent and before the pin selection moves on. The
    // step rows and the aspect box are the device page's.
    void commitAll();

    // "Show Details" (and the expert mode of the store): the tab control, the
    // active-set buttons, and the permanent-set buttons only in expert mode.
    void applyDetailView(bool showDetails);

private:
    // What a live job takes along from the widgets.
    struct LiveInputs {
        std::string textPwmLevel;
        int sliderPwm = 0;
        bool pwmSlow = false;
        bool pwmFocus = false;
        std::string textPosition;
        int sliderServo = 0;
        bool servoDynamic = false;
        bool servoFocus = false;
    };

    void buildClearPage();
    void buildServoPage();
    void buildPwmPage();
    void buildInputPage();
    QWidget* buildButtons();
    NumberField* addBox(QGridLayout* grid, int row, int column, const char* control);

    // Applies an edit to CurrentPin's record in the live store (after the
    // user work that runs, if any); then runs afterwards.
    void editPin(std::function<void(PinRecord&)> edit, std::function<void()> then = {});
    void choosePage(int index);
    void boxCommitted(const PinParameterBox& box, int value);
    void boxTextEdited(const PinParameterBox& box, const QString& text);
    void servoFlagsClicked();
    void pwmModesClicked();
    void pwmInvertedClicked(bool checked);
    void inputLowActiveClicked(bool checked);
    void initialLevelFromSlider();
    void initialPositionFromSlider();
    void readConfig(PinConfigSet set);
    void writeConfig(PinConfigSet set);

    // Live controls: each is one board job; the slider values and texts go
    // with the job, and (for the "<" buttons) the job's resulting state comes
    // back to the widgets.
    void runLive(std::function<void(LiveControl&)> action, bool showResult);
    void pwmLevelClicked();
    void pwmJumpClicked();
    void pwmSliderChanged(int value);
    void servoLevelClicked();
    void servoJumpClicked();
    void servoSliderChanged(int value);

    NumberField* field(const char* control) const;

    PageHost& m_host;
    QTabWidget* m_tabs = nullptr;
    std::map<std::string, NumberField*> m_fields;  // by control name, e.g. "TextInputDelay(1)"

    QButtonGroup* m_servoRange = nullptr;
    QCheckBox* m_autoSuspend = nullptr;
    QCheckBox* m_suspended = nullptr;
    QCheckBox* m_initialised = nullptr;
    QLabel* m_servoWarning = nullptr;
    QLineEdit* m_textPosition = nullptr;
    QCheckBox* m_servoDynamic = nullptr;
    QSlider* m_sliderServo = nullptr;

    QCheckBox* m_pwmInverted = nullptr;
    QButtonGroup* m_driveMode = nullptr;
    QButtonGroup* m_accelMode = nullptr;
    QLineEdit* m_textPwmLevel = nullptr;
    QCheckBox* m_pwmSlow = nullptr;
    QSlider* m_sliderPwm = nullptr;

    QCheckBox* m_inputInvert = nullptr;
    QLabel* m_inputWarning = nullptr;

    QPushButton* m_getParam[2] = {};
    QPushButton* m_setParam[2] = {};
};

}  // namespace tarvex::ui
