#pragma once
// Driving the board's outputs at once, without touching its stored
// configuration: the Test button of the aspect editor, the set-aspect buttons
// and the matrix of the Test tab, and the PWM and servo level controls of the
// pin configuration pages. Everything is one-way; no reply is examined.
//
// The controls' values live in LiveControlState so that the pages bind to
// them; the methods are the controls' events.

#include "Link.h"

#include <array>
#include <cstdint>
#include <string>

namespace tarvex {

enum class MouseButton { Left, Right, Middle };

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

inline constexpr int kPwmLevelMin = 0;
inline constexpr int kPwmLevelMax = 31;
inline constexpr int kServoPositionMin = -64;
inline constexpr int kServoPositionMax = 63;
inline constexpr int kMatrixOutputs = 10;   // ChkMatrix(0..9)
inline constexpr int kMatrixAspects = 32;   // CmdSetMatrix(0..31)
inline constexpr int kSetAspectButtons = 7; // CommandTarvexSetAspect(0..6)

struct LiveControlState {
    uint8_t pwmLevel = 0;       // PWMLevel, last level set
    int16_t servoPosition = 0;  // ServoPosition, last position set
    uint8_t toggleAspect = 0;   // what "Tarvex Toggle" sends next
    // True while the slider has the input focus: only then does a movement
    // reach the board, so that moving it from the program sends nothing.
    bool sliderPwmLive = false;
    bool sliderServoLive = false;

    std::string textPwmLevel = "0";           // TextPWMLevel
    int sliderPwm = 0;                        // SliderPWM
    bool checkPwmSlow = false;                // CheckPWMSlow
    std::string textPosition = "0";           // TextPosition
    int sliderServo = 0;                      // SliderServo
    bool checkSrvDynamic = false;             // CheckSrvDynamic
    std::string textTarvexSendAspectOutput = "0";  // address-map output of the set-aspect buttons
    std::array<bool, kMatrixOutputs> chkMatrix{};
};

class LiveControl {
public:
    explicit LiveControl(Link& link) : m_link(link) {}

    LiveControlState& state() { return m_state; }
    const LiveControlState& state() const { return m_state; }

    // CommandPAspTestAspect, mouse-button-down; the keys held choose the action.
    void testButtonDown(MouseButton button, KeyModifiers keys);
    // CommandTarvexSetAspect(index): 0..3 set aspect, 4 toggle, 5 and 6 eight outputs.
    void setAspectButton(int index);
    // CmdSetMatrix(k): aspect k on every ticked matrix output.
    void setMatrixButton(int k);

    void pwmLevelButton();  // CommandPWMLevel "<"
    void pwmJumpButton();   // CommandPWMJump
    void pwmSliderChanged(int value);
    void pwmSliderFocus(bool hasFocus) { m_state.sliderPwmLive = hasFocus; }

    void servoLevelButton();  // CommandSrvLevel "<"
    void servoJumpButton();   // CommandStopSrv
    void servoSliderChanged(int value);
    void servoSliderFocus(bool hasFocus) { m_state.sliderServoLive = hasFocus; }

private:
    void sendImmediate(int command, int output, int value);
    bool outputFits(int output);
    bool hasPellamAddress(int pin);
    void pellamSetAspect(bool useAddressMap);
    void applyPwm(int level, bool send);
    void applyServo(int position, bool send);

    Link& m_link;
    LiveControlState m_state;
};

}  // namespace tarvex
