/*
 * Keeps a line of configuration snapshots with a position in it, and moves the store along that
 * line. reset starts the line, record adds a state after a change, and undo and redo step the
 * position and restore the snapshot found there. Snapshots share unchanged pin records through
 * pointers to const, so a state must be replaced, never altered in place. The saved mark is a
 * separate snapshot compared by content, so undoing back to the saved configuration clears the
 * modified state again.
 */
#include "EditHistory.h"

#include "AddressAllocation.h"

namespace tarvex {

ConfigurationSnapshot::ConfigurationSnapshot(const ConfigurationStore& store, const ConfigurationSnapshot* previous)
    : m_general(store.general), m_events(store.eventControl), m_currentPin(store.currentPin) {
    for (int p = 0; p < kPinEntries; ++p) {
        const auto& before = previous ? previous->m_pins[p] : nullptr;
        // A previous snapshot that was default-constructed has null pins, hence the test before
        // the comparison; such pins are copied from the store.
        m_pins[p] = before && *before == store.pins[p] ? before : std::make_shared<const PinRecord>(store.pins[p]);
    }
}

void ConfigurationSnapshot::restore(ConfigurationStore& store) const {
    store.general = m_general;
    for (int p = 0; p < kPinEntries; ++p)
        if (m_pins[p]) store.pins[p] = *m_pins[p];
    store.eventControl = m_events;
    if (m_currentPin < kPinCount) store.currentPin = static_cast<uint8_t>(m_currentPin);
    // The indexes are not part of a snapshot, so they must be rebuilt from the restored counts.
    recomputeAddressIndexes(store);
}

bool ConfigurationSnapshot::samePinsAndEvents(const ConfigurationStore& store) const {
    if (m_events != store.eventControl) return false;
    // A null pin counts as a difference, so a history that was never reset or marked as saved
    // reports the store as modified.
    for (int p = 0; p < kPinEntries; ++p)
        if (!m_pins[p] || *m_pins[p] != store.pins[p]) return false;
    return true;
}

bool ConfigurationSnapshot::sameConfiguration(const ConfigurationStore& store) const {
    return m_general == store.general && samePinsAndEvents(store);
}

bool ConfigurationSnapshot::sameAsFile(const ConfigurationStore& store) const {
    GeneralSettings general = store.general;
    // Copying the snapshot's version into the local copy takes that one field out of the
    // comparison.
    general.firmwareVersion = m_general.firmwareVersion;
    return general == m_general && samePinsAndEvents(store);
}

std::string ConfigurationSnapshot::describeChange(const ConfigurationStore& store) const {
    int pinsChanged = 0;
    int lastPin = 0;
    for (int p = 0; p < kPinEntries; ++p) {
        if (!m_pins[p] || *m_pins[p] != store.pins[p]) {
            ++pinsChanged;
            lastPin = p;
        }
    }
    const bool general = !(m_general == store.general);
    const bool events = m_events != store.eventControl;
    // Each kind counts once however many pins changed. Pin index 4 alone with base 1 gives "Edit
    // pin 5"; together with a general setting it gives "Edit".
    const int kinds = (pinsChanged > 0) + general + events;
    if (kinds == 0) return {};
    if (kinds > 1) return "Edit";
    if (general) return "Edit general settings";
    if (events) return "Edit event control";
    if (pinsChanged > 1) return "Edit " + std::to_string(pinsChanged) + " pins";
    return "Edit pin " + std::to_string(lastPin + store.numberingBase);
}

// A limit of 0 is raised to 1, so at least one step can be undone.
EditHistory::EditHistory(std::size_t limit) : m_limit(limit ? limit : 1) {}

void EditHistory::reset(const ConfigurationStore& store) {
    m_states.clear();
    m_states.push_back({ConfigurationSnapshot(store, nullptr), {}});
    m_position = 0;
    m_saved = m_states.front().snapshot;
}

bool EditHistory::record(const ConfigurationStore& store, std::string what, bool merge) {
    if (m_states.empty()) reset(store);
    const ConfigurationSnapshot& now = m_states[m_position].snapshot;
    if (now.sameConfiguration(store)) return false;
    // The position test protects the starting point, which must never be overwritten by a merge.
    if (merge && m_position > 0 && !canRedo() && m_states[m_position].what == what) {
        m_states[m_position].snapshot = ConfigurationSnapshot(store, &m_states[m_position - 1].snapshot);
        return true;
    }
    // Built before the line is cut and trimmed, while now still refers to a live state whose pins
    // can be shared.
    ConfigurationSnapshot next(store, &now);
    m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(m_position) + 1, m_states.end());
    m_states.push_back({std::move(next), std::move(what)});
    // limit steps = limit + 1 states (the oldest one is the starting point).
    while (m_states.size() > m_limit + 1) m_states.pop_front();
    // Set after the trimming, because removing states at the front shifts the indexes.
    m_position = m_states.size() - 1;
    return true;
}

std::string EditHistory::undoText() const { return canUndo() ? m_states[m_position].what : std::string(); }

std::string EditHistory::redoText() const { return canRedo() ? m_states[m_position + 1].what : std::string(); }

std::string EditHistory::changeText(const ConfigurationStore& store) const {
    if (m_states.empty()) return "Edit";
    return m_states[m_position].snapshot.describeChange(store);
}

bool EditHistory::undo(ConfigurationStore& store) {
    // Runs before canUndo is asked, since recording may create the very step to undo. It also
    // drops whatever could be redone.
    if (!m_states.empty() && !m_states[m_position].snapshot.sameConfiguration(store)) record(store, "Edit");
    if (!canUndo()) return false;
    // The pin the undone step was made on, not the one before it.
    const int pin = m_states[m_position].snapshot.currentPin();
    --m_position;
    m_states[m_position].snapshot.restore(store);
    // restore has just set the pin of the earlier state, so this must come after it.
    if (pin < kPinCount) store.currentPin = static_cast<uint8_t>(pin);
    return true;
}

bool EditHistory::redo(ConfigurationStore& store) {
    if (!canRedo()) return false;
    ++m_position;
    // No pin correction is needed here: the restored state already holds the pin its step was made
    // on.
    m_states[m_position].snapshot.restore(store);
    return true;
}

void EditHistory::markSaved(const ConfigurationStore& store) {
    // Serves only to share pin copies; the undo line itself is not changed by saving.
    const ConfigurationSnapshot* previous = m_states.empty() ? nullptr : &m_states[m_position].snapshot;
    m_saved = ConfigurationSnapshot(store, previous);
}

bool EditHistory::modified(const ConfigurationStore& store) const { return !m_saved.sameAsFile(store); }

}  // namespace tarvex
