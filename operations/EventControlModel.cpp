/*
 * Keeps the box texts, their shades and the stored actions of one pin in step. Typing changes a
 * text only; a commit or a spinner change also shades the box and writes the action into the store
 * entry of the current pin. Choosing another pin goes the other way and fills the boxes from the
 * store. The store is held by reference, so it must outlive the model, and whoever changes its
 * event tables elsewhere has to call showPinEvents() for the boxes to follow.
 */
#include "EventControlModel.h"

#include "NumericValue.h"

#include <algorithm>
#include <limits>

namespace tarvex {

EventBoxShade shadeForAction(int action) {
    return action == -1 ? EventBoxShade::LightGrey : EventBoxShade::WindowBackground;
}

namespace {
// The number at the start of a box's text, as every entry field takes it,
// kept to the 16-bit range of the tables.
int leadingNumber(const std::string& text) {
    // Limiting comes before any cast to int16_t, which would otherwise wrap: 70000 becomes 32767
    // here, not 4464, and a commit then limits it to 11.
    return std::clamp(integerValue(text), int{std::numeric_limits<int16_t>::min()},
                      int{std::numeric_limits<int16_t>::max()});
}
}  // namespace

// The boxes start at "-1" without a look at the store. Call showPinEvents() once the store is
// filled, before the texts are relied on.
EventControlModel::EventControlModel(ConfigurationStore& store) : m_store(store) {
    m_onText.fill("-1");
    m_offText.fill("-1");
    m_onShade.fill(shadeForAction(-1));
    m_offShade.fill(shadeForAction(-1));
    m_pinText = std::to_string(m_ecPin + m_store.numberingBase);
}

int EventControlModel::pinSpinnerMin() const { return m_store.numberingBase; }
// With a numbering base of 1 the range is 1 to 32, for pins 0 to 31.
int EventControlModel::pinSpinnerMax() const { return m_store.numberingBase + kPinCount - 1; }

// The input is not checked; it must be 0 to kEventInputs - 1, here and in the other accessors.
std::string& EventControlModel::text(EventTable table, int input) {
    auto& texts = table == EventTable::On ? m_onText : m_offText;
    return texts[static_cast<std::size_t>(input)];
}

const std::string& EventControlModel::actionText(EventTable table, int input) const {
    const auto& texts = table == EventTable::On ? m_onText : m_offText;
    return texts[static_cast<std::size_t>(input)];
}

EventBoxShade EventControlModel::shade(EventTable table, int input) const {
    const auto& shades = table == EventTable::On ? m_onShade : m_offShade;
    return shades[static_cast<std::size_t>(input)];
}

void EventControlModel::shadeBox(EventTable table, int input) {
    auto& shades = table == EventTable::On ? m_onShade : m_offShade;
    shades[static_cast<std::size_t>(input)] = shadeForAction(leadingNumber(text(table, input)));
}

// Returns a reference into the store for the pin now shown, so an assignment to the result is the
// write itself. m_ecPin must already be the pin the box belongs to.
int16_t& EventControlModel::storedAction(EventTable table, int input) {
    auto& entry = m_store.eventControl[static_cast<std::size_t>(m_ecPin)];
    auto& actions = table == EventTable::On ? entry.eventOn : entry.eventOff;
    return actions[static_cast<std::size_t>(input)];
}

void EventControlModel::setActionText(EventTable table, int input, std::string value) {
    text(table, input) = std::move(value);
}

void EventControlModel::setPinText(std::string value) { m_pinText = std::move(value); }

// Typing "15" leaves 11 in the box and in the store. A text whose number is within range is not
// rewritten.
void EventControlModel::commitActionText(EventTable table, int input) {
    int value = leadingNumber(text(table, input));
    if (value < kLowestAction) {
        value = kLowestAction;
        text(table, input) = std::to_string(value);
    } else if (value > kHighestAction) {
        value = kHighestAction;
        text(table, input) = std::to_string(value);
    }
    // Shading reads the number from the text again, so it has to come after the text was
    // corrected.
    shadeBox(table, input);
    storedAction(table, input) = static_cast<int16_t>(value);
}

// Takes the value as given, without limiting it: the caller has to keep to -1..11.
void EventControlModel::spinAction(EventTable table, int input, int value) {
    text(table, input) = std::to_string(value);
    shadeBox(table, input);
    storedAction(table, input) = static_cast<int16_t>(value);
}

// With a base of 1, "40" becomes "32" and selects pin 31. Text typed into an action box but not
// committed is lost, because the boxes are then filled from the store.
void EventControlModel::commitPinText() {
    int value = leadingNumber(m_pinText);
    if (value < pinSpinnerMin()) {
        value = pinSpinnerMin();
        m_pinText = std::to_string(value);
    } else if (value > pinSpinnerMax()) {
        value = pinSpinnerMax();
        m_pinText = std::to_string(value);
    }
    m_ecPin = value - m_store.numberingBase;
    showPinEvents();
}

void EventControlModel::spinPin(int shownValue) {
    m_pinText = std::to_string(shownValue);
    // The limit keeps the index valid for the table lookup that follows, whatever number is passed
    // in.
    m_ecPin = std::clamp(shownValue - m_store.numberingBase, 0, kPinCount - 1);
    showPinEvents();
}

// The pin stays the same and only its shown number moves: pin 4 reads "4" with base 0 and "5" with
// base 1.
void EventControlModel::numberingBaseChanged() { m_pinText = std::to_string(m_ecPin + m_store.numberingBase); }

void EventControlModel::showPinEvents() {
    const auto& entry = m_store.eventControl[static_cast<std::size_t>(m_ecPin)];
    for (int e = 0; e < kEventInputs; ++e) {
        m_onText[static_cast<std::size_t>(e)] = std::to_string(entry.eventOn[static_cast<std::size_t>(e)]);
        m_offText[static_cast<std::size_t>(e)] = std::to_string(entry.eventOff[static_cast<std::size_t>(e)]);
        shadeBox(EventTable::On, e);
        shadeBox(EventTable::Off, e);
    }
}

// Takes the values from the box texts, not from the store entry of the current pin. All of them
// are parsed and limited first and then written to every pin, the current one included; the texts
// and shades stay as they are.
void EventControlModel::copyToAll() {
    std::array<int16_t, kEventInputs> on{};
    std::array<int16_t, kEventInputs> off{};
    for (int e = 0; e < kEventInputs; ++e) {
        // A box always holds a committed value when the button is clicked
        // (leaving the box commits it); limiting here keeps a stray text from
        // turning into a byte that names another input on the wire.
        auto limit = [](int v) { return static_cast<int16_t>(std::clamp(v, kLowestAction, kHighestAction)); };
        on[static_cast<std::size_t>(e)] = limit(leadingNumber(m_onText[static_cast<std::size_t>(e)]));
        off[static_cast<std::size_t>(e)] = limit(leadingNumber(m_offText[static_cast<std::size_t>(e)]));
    }
    for (int p = 0; p < kPinCount; ++p) {
        auto& entry = m_store.eventControl[static_cast<std::size_t>(p)];
        for (int e = 0; e < kEventInputs; ++e) {
            entry.eventOn[static_cast<std::size_t>(e)] = on[static_cast<std::size_t>(e)];
            entry.eventOff[static_cast<std::size_t>(e)] = off[static_cast<std::size_t>(e)];
        }
    }
}

}  // namespace tarvex
