#pragma once
// Undo and redo of the configuration, and the "modified since saved" mark.
//
// A step is a whole-configuration snapshot taken after a change: the general
// settings, every pin and the event-control tables. Unchanged pins share one
// copy with the step before, so a step costs about one pin record, and a
// Read All over every pin is one step like a single field commit.
//
// The run-time state (current pin, numbering base, link addresses) is not
// part of a step: undo must not move the link to another module. Undo does
// take the window back to the pin that was current when the step was made,
// so that the user sees what changed back.

#include "ConfigurationStore.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace tarvex {

class ConfigurationSnapshot {
public:
    ConfigurationSnapshot() = default;
    // Takes the store's configuration; pins equal to those of `previous`
    // share its copies.
    ConfigurationSnapshot(const ConfigurationStore& store, const ConfigurationSnapshot* previous);

    // Writes the configuration back and recomputes the address indexes.
    void restore(ConfigurationStore& store) const;

    bool sameConfiguration(const ConfigurationStore& store) const;
    // As a configuration data file sees it: the firmware version, which no
    // file holds, does not count.
    bool sameAsFile(const ConfigurationStore& store) const;
    int currentPin() const { return m_currentPin; }
    // What the store changed compared with this snapshot, in words for the
    // undo buttons: "Edit pin 5" (as shown), "Edit 3 pins", "Edit general
    // settings", "Edit event control", or "Edit" for a mix.
    std::string describeChange(const ConfigurationStore& store) const;

private:
    bool samePinsAndEvents(const ConfigurationStore& store) const;

    GeneralSettings m_general;
    std::array<std::shared_ptr<const PinRecord>, kPinEntries> m_pins{};
    std::array<EventControlEntry, kPinEntries> m_events{};
    int m_currentPin = 0;
};

class EditHistory {
public:
    static constexpr std::size_t kDefaultLimit = 256;

    explicit EditHistory(std::size_t limit = kDefaultLimit);

    // Forgets every step; the store as it is becomes the starting point and
    // the saved state.
    void reset(const ConfigurationStore& store);

    // After a change: records a step named `what` when the configuration
    // differs from the last recorded state (a commit that changed nothing is
    // no step). A new step drops what could be redone. The oldest steps go
    // once more than `limit` are kept. True when a step was recorded.
    // merge: typing on in the same text box extends the last step instead
    // (when it has the same name and nothing can be redone).
    bool record(const ConfigurationStore& store, std::string what, bool merge = false);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position + 1 < m_states.size(); }
    // Names of the steps undo and redo would take; empty when there is none.
    std::string undoText() const;
    std::string redoText() const;
    // A name for the step that record() would make now (see describeChange).
    std::string changeText(const ConfigurationStore& store) const;

    // Restore the state before / after the step; false when there is none.
    // An unrecorded change in the store is recorded first, so that it can be
    // redone after the undo.
    bool undo(ConfigurationStore& store);
    bool redo(ConfigurationStore& store);

    // The configuration as last saved to or loaded from a file.
    void markSaved(const ConfigurationStore& store);
    bool modified(const ConfigurationStore& store) const;

    std::size_t limit() const { return m_limit; }

private:
    struct State {
        ConfigurationSnapshot snapshot;
        std::string what;  // the step that led to this state; empty for the first
    };

    std::size_t m_limit;
    std::deque<State> m_states;  // never empty after reset
    std::size_t m_position = 0;  // the state the store is in
    ConfigurationSnapshot m_saved;
};

}  // namespace tarvex
