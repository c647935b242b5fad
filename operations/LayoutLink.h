#pragma once
// A connection of its own to one board after another on the line of the
// main link: its own store, link state and event-control model over the main
// link's port, so that scanning and backing up a layout never touch the
// configuration the user is editing. Messages are collected, not shown: a
// layout operation reports per board. When it ends the main link starts its
// next exchange with a fresh synchronisation (this link moved the sequence)
// and takes over the interface toggle; the module address and every link
// setting of the main link are as they were.

#include "BoardSession.h"
#include "ConfigurationStore.h"
#include "EventControlModel.h"
#include "Link.h"
#include "Progress.h"
#include "Prompts.h"

#include <string>
#include <vector>

namespace tarvex {

// Records every message; questions are refused, dialogs cancelled.
class CollectingPrompts final : public Prompts {
public:
    void inform(const std::string& text, PromptIcon icon) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon) override;
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    // Messages since the last take, oldest first.
    std::vector<std::string> take();

private:
    std::vector<std::string> m_messages;
};

class LayoutLink {
public:
    // progress (the session's) may be null; cancel, when given, is what cuts
    // the link's waits (default: progress). All outlive this object.
    LayoutLink(Link& main, Progress* progress, Progress* cancel = nullptr);
    ~LayoutLink();
    LayoutLink(const LayoutLink&) = delete;
    LayoutLink& operator=(const LayoutLink&) = delete;

    // The board at this module address (as stored) is the next one spoken
    // to; the link synchronises again, as after a change of the address.
    // The store starts again from its start-up values, so that nothing of the
    // board before leaks into this board's file.
    void select(int moduleAddress);
    bool tunnelled() { return link.state().tunnelling(); }

    ConfigurationStore store;
    CollectingPrompts prompts;
    Link link;
    EventControlModel events;
    BoardSession session;

private:
    Link& m_main;
};

// The first message collected, or `fallback` when there was none.
std::string firstMessage(const std::vector<std::string>& messages, const std::string& fallback);

}  // namespace tarvex
