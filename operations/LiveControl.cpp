/*
 * Turns the events of the test and level controls into one-way messages on the link. Most paths
 * end in sendImmediate, which addresses a pin or an output; pellamSetAspect sends Pellam messages
 * instead. The checks for range and for a missing address prompt the user and stop the action
 * before anything is sent. The PWM and servo handlers share one pattern: the value is clamped,
 * then the apply method writes it to the control state and the store, and sends it if asked to.
 */
#include "LiveControl.h"

#include "GeneralMessages.h"
#include "NumericValue.h"

#include <algorithm>
#include <string>

namespace tarvex {

using namespace genmsg;

namespace {
constexpr int kCmdImmediate = 0;
constexpr int kSubSetAspectByPin = 0;
constexpr int kSubSetAspectByOutput = 1;
// The opcodes of "Set Level" and "Set Servo"; the dynamic forms add 16, as
// the fade bit does in an opcode byte.
constexpr int kSubSetLevel = 38;
constexpr int kSubSetServo = 39;
constexpr int kDynamic = 16;
constexpr int kServoOffset = 64;  // positions -64..63 travel as 0..127
constexpr int kPayloadMax = 127;

constexpr int kPellamModePin = 0;
constexpr int kPellamModeAddressIndex = 1;
}  // namespace

void LiveControl::sendImmediate(int command, int output, int value) {
    // A toggle or a step of an output changes it again each time it arrives.
    m_link.sendTarvexMessage(false, {kCmdImmediate, command, output, value}, Repeat::Never);
}

// The output has to fit the payload range 0..127, so 127 passes, while 128 and -1 are refused with
// a prompt that shows the number.
bool LiveControl::outputFits(int output) {
    if (output >= 0 && output <= kPayloadMax) return true;
    m_link.prompts().inform(kOutputOutOfRange + std::to_string(output), PromptIcon::Exclamation);
    return false;
}

bool LiveControl::hasPellamAddress(int pin) {
    const ConfigurationStore& s = m_link.store();
    if (s.pins[static_cast<std::size_t>(pin)].pellamAddressCount != 0) return true;
    // The prompt shows the pin as the user counts it: pin 4 appears as 5 when the numbering base
    // is 1.
    m_link.prompts().inform(kNoPellamAddress + std::to_string(pin + s.numberingBase), PromptIcon::Critical);
    return false;
}

void LiveControl::testButtonDown(MouseButton button, KeyModifiers keys) {
    if (button != MouseButton::Left) return;
    // Alt is tested first and wins over the other keys; Shift comes before Control, so Shift with
    // Control is a Pellam test through the address map and not the plain Control action.
    if (keys.alt) {
        m_link.prompts().inform(kTestHelp, PromptIcon::None);
        return;
    }
    const ConfigurationStore& s = m_link.store();
    const int pin = s.currentPin;
    const int aspect = s.currentAspect;
    if (keys.shift) {
        pellamSetAspect(keys.control);
    } else if (keys.control) {
        if (!hasPellamAddress(pin)) return;
        int output = s.pellamAddressIndex[static_cast<std::size_t>(pin)];
        if (!outputFits(output)) return;
        sendImmediate(kSubSetAspectByOutput, output, aspect);
    } else {
        sendImmediate(kSubSetAspectByPin, pin, aspect);
    }
}

void LiveControl::pellamSetAspect(bool useAddressMap) {
    const ConfigurationStore& s = m_link.store();
    const int pin = s.currentPin;
    const int aspect = s.currentAspect;
    const int index = s.pellamAddressIndex[static_cast<std::size_t>(pin)];
    // In this mode useAddressMap has no effect: the pin's address index is used either way, so the
    // pin must have an address.
    if (s.general.pellamFlexAddressing) {
        // Flex addressing: the board answers at the flex address, so the
        // output is counted from there in units of 32 per address byte.
        if (!hasPellamAddress(pin)) return;
        // With flex address 10 and index 5, x is 45: 45 / 32 = 1 gives address 4 * 1 + 3 = 7, and
        // 45 % 32 = 13 is the output. The remainder keeps the output within 0..31, so outputFits
        // is not asked here.
        int x = 4 * s.general.pellamAddress + index;
        m_link.sendPellamMessage(4 * (x / 32) + 3, kPellamModeAddressIndex, x % 32, aspect);
        return;
    }
    const int address = 4 * s.moduleAddress + 3;
    if (!useAddressMap) {
        m_link.sendPellamMessage(address, kPellamModePin, pin, aspect);
        return;
    }
    if (!hasPellamAddress(pin)) return;
    if (!outputFits(index)) return;
    m_link.sendPellamMessage(address, kPellamModeAddressIndex, index, aspect);
}

void LiveControl::setAspectButton(int index) {
    if (index < 0 || index >= kSetAspectButtons) return;
    if (index >= 5) {
        // Button 5 sends aspect 0 and button 6 aspect 1, each to outputs 0..7 in eight separate
        // messages; the output text field is not read.
        for (int output = 0; output < 8; ++output) sendImmediate(kSubSetAspectByOutput, output, index - 5);
        return;
    }
    int output = integerValue(m_state.textTarvexSendAspectOutput);
    if (!outputFits(output)) return;
    if (index == 4) {
        sendImmediate(kSubSetAspectByOutput, output, m_state.toggleAspect);
        // Flips between 0 and 1 after the send, so from the initial state the presses send 0, 1,
        // 0. An output refused above leaves the toggle as it was.
        m_state.toggleAspect = static_cast<uint8_t>(1 - m_state.toggleAspect);
    } else {
        sendImmediate(kSubSetAspectByOutput, output, index);
    }
}

void LiveControl::setMatrixButton(int k) {
    if (k < 0 || k >= kMatrixAspects) return;
    for (int i = 0; i < kMatrixOutputs; ++i)
        if (m_state.chkMatrix[static_cast<std::size_t>(i)]) sendImmediate(kSubSetAspectByOutput, i, k);
}

// Keeps the level, the slider, the text and the pin's pinConfigActive1 equal. The level must
// already be clamped, since it is narrowed to a byte here. With the port closed these still change
// but nothing is sent, so dragging the slider does not bring up the link's report each time.
void LiveControl::applyPwm(int level, bool send) {
    m_state.pwmLevel = static_cast<uint8_t>(level);
    m_state.sliderPwm = level;
    m_state.textPwmLevel = std::to_string(level);
    m_link.store().pins[m_link.store().currentPin].pinConfigActive1 = m_state.pwmLevel;
    if (send && m_link.portOpen())
        sendImmediate(kSubSetLevel + (m_state.checkPwmSlow ? kDynamic : 0), m_link.store().currentPin,
                      m_state.pwmLevel);
}

void LiveControl::pwmLevelButton() {
    applyPwm(std::clamp(integerValue(m_state.textPwmLevel), kPwmLevelMin, kPwmLevelMax), true);
}

void LiveControl::pwmJumpButton() {
    // Sent whether or not the port is open: the link reports a closed port.
    sendImmediate(kSubSetLevel, m_link.store().currentPin, m_state.pwmLevel);
}

// A movement while the slider lacks the focus still updates the state and the store; only the
// message is held back.
void LiveControl::pwmSliderChanged(int value) {
    applyPwm(std::clamp(value, kPwmLevelMin, kPwmLevelMax), m_state.sliderPwmLive);
}

void LiveControl::applyServo(int position, bool send) {
    m_state.servoPosition = static_cast<int16_t>(position);
    m_state.sliderServo = position;
    m_state.textPosition = std::to_string(position);
    // The offset makes the signed position fit an unsigned byte: -64 is stored as 0, -10 as 54 and
    // 63 as 127. The message below carries the same shifted value.
    m_link.store().pins[m_link.store().currentPin].pinConfigActive1 = static_cast<uint8_t>(position + kServoOffset);
    if (send && m_link.portOpen())
        sendImmediate(kSubSetServo + (m_state.checkSrvDynamic ? kDynamic : 0), m_link.store().currentPin,
                      position + kServoOffset);
}

void LiveControl::servoLevelButton() {
    applyServo(std::clamp(integerValue(m_state.textPosition), kServoPositionMin, kServoPositionMax), true);
}

void LiveControl::servoJumpButton() {
    // Sends the last position set, not text still being typed, and uses the plain opcode whatever
    // the dynamic box says.
    sendImmediate(kSubSetServo, m_link.store().currentPin, m_state.servoPosition + kServoOffset);
}

void LiveControl::servoSliderChanged(int value) {
    applyServo(std::clamp(value, kServoPositionMin, kServoPositionMax), m_state.sliderServoLive);
}

}  // namespace tarvex
