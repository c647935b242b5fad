#pragma once
// The Event Control page as data: the pin shown, the texts of the eight action
// boxes with their shading, and the initial enable map, which lives only here
// (neither in the store nor in the data file). The widgets bind to this model
// and forward typing, commits and spinner changes; the model applies the
// editing rules and writes the store.

#include "ConfigurationStore.h"
#include "EventWireEncoding.h"

#include <array>
#include <string>

namespace tarvex {

enum class EventTable { On, Off };

// ShadeEventBox: "no action" boxes are light grey, the others the window colour.
enum class EventBoxShade { WindowBackground, LightGrey };
struct Rgb {
    int red, green, blue;
};
inline constexpr Rgb kNoActionBoxColour{224, 224, 224};
EventBoxShade shadeForAction(int action);

inline constexpr int kLowestAction = -1;
inline constexpr int kHighestAction = 11;

class EventControlModel {
public:
    explicit EventControlModel(ConfigurationStore& store);

    // ECPin, 0..31.
    int ecPin() const { return m_ecPin; }
    // TextECpin: ECPin + NumberingBase; spinner range NumberingBase..NumberingBase + 31.
    const std::string& pinText() const { return m_pinText; }
    int pinSpinnerMin() const;
    int pinSpinnerMax() const;

    const std::string& actionText(EventTable table, int input) const;
    EventBoxShade shade(EventTable table, int input) const;

    // Typing into a box (nothing is stored until the commit).
    void setActionText(EventTable table, int input, std::string text);
    void setPinText(std::string text);

    // TextECon/TextECoff on click and on losing the focus: the value is
    // limited to -1..11 and written back, the box shaded, the action stored.
    void commitActionText(EventTable table, int input);
    // UpDownECon/UpDownECoff change (the spinner keeps to -1..11).
    void spinAction(EventTable table, int input, int value);
    // TextECpin on click and on losing the focus; then ShowPinEvents.
    void commitPinText();
    // UpDownECpin change with the shown number; then ShowPinEvents.
    void spinPin(int shownValue);
    // After the numbering base changed: text and range follow it.
    void numberingBaseChanged();

    // ShowPinEvents: the eight boxes from the tables of ECPin, shaded.
    void showPinEvents();
    // Copy to All: the numbers shown in the eight boxes into every pin 0..31.
    void copyToAll();

    // Everything the model holds except the store it is bound to: one
    // model's state into another over another copy of the store.
    void copyStateFrom(const EventControlModel& other) { restore(other.snapshot()); }

    // The eight CheckInitEE boxes; all unticked at start-up.
    const wire::EnableMap& enableMap() const { return m_enableMap; }
    bool initEnable(int index) const { return m_enableMap[static_cast<std::size_t>(index)]; }
    void setInitEnable(int index, bool ticked) { m_enableMap[static_cast<std::size_t>(index)] = ticked; }
    void setEnableMap(const wire::EnableMap& map) { m_enableMap = map; }

    ConfigurationStore& store() { return m_store; }

    // Everything the model holds besides the store, so that a read that did
    // not complete can put it back as it was.
    struct Snapshot {
        int ecPin = 0;
        std::string pinText;
        std::array<std::string, kEventInputs> onText, offText;
        std::array<EventBoxShade, kEventInputs> onShade{}, offShade{};
        wire::EnableMap enableMap{};
    };
    Snapshot snapshot() const { return {m_ecPin, m_pinText, m_onText, m_offText, m_onShade, m_offShade, m_enableMap}; }
    void restore(const Snapshot& s) {
        m_ecPin = s.ecPin;
        m_pinText = s.pinText;
        m_onText = s.onText;
        m_offText = s.offText;
        m_onShade = s.onShade;
        m_offShade = s.offShade;
        m_enableMap = s.enableMap;
    }

private:
    std::string& text(EventTable table, int input);
    // ShadeEventBox: the box's colour follows the value it holds.
    void shadeBox(EventTable table, int input);
    int16_t& storedAction(EventTable table, int input);

    ConfigurationStore& m_store;
    int m_ecPin = 0;
    std::string m_pinText;
    std::array<std::string, kEventInputs> m_onText;
    std::array<std::string, kEventInputs> m_offText;
    std::array<EventBoxShade, kEventInputs> m_onShade{};
    std::array<EventBoxShade, kEventInputs> m_offShade{};
    wire::EnableMap m_enableMap{};
};

}  // namespace tarvex
