/*
 * Lets layout operations talk to boards over the main link's port with a store and link state of
 * their own. The constructor copies the main link's settings, select() resets everything that
 * belongs to one board, and the destructor hands the line back.
 */
#include "LayoutLink.h"

namespace tarvex {

void CollectingPrompts::inform(const std::string& text, PromptIcon) { m_messages.push_back(text); }

// Gives the declining answer wherever the buttons offer one, so no question can block a run or be
// agreed to.
PromptAnswer CollectingPrompts::ask(const std::string& text, PromptButtons buttons, PromptIcon) {
    m_messages.push_back(text);
    switch (buttons) {
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    case PromptButtons::YesNo: return PromptAnswer::No;
    case PromptButtons::SaveDiscardCancel: return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

std::vector<std::string> CollectingPrompts::take() {
    std::vector<std::string> out;
    out.swap(m_messages);
    return out;
}

namespace {
// Prepares the store inside the initialiser list, before link is built on it; this needs store to
// be declared ahead of link.
ConfigurationStore& initialised(ConfigurationStore& store, const ConfigurationStore& main) {
    initialiseStore(store);
    store.numberingBase = main.numberingBase;
    return store;
}
}  // namespace

LayoutLink::LayoutLink(Link& main, Progress* progress, Progress* cancel)
    : link(initialised(store, main.store()), main.clock(), prompts),
      events(store),
      session{link, events, nullptr, progress, {}},
      m_main(main) {
    link.setPort(main.port());
    link.setRetries(main.retries());  // --no-retry reaches every board alike
    link.state().setTunnelling(main.state().tunnelling());
    link.state().interfaceToggle = main.state().interfaceToggle;
    if (!cancel) cancel = progress;
    if (cancel) link.setCancelCheck([cancel] { return cancel->cancelRequested(); });
}

LayoutLink::~LayoutLink() {
    m_main.state().interfaceToggle = link.state().interfaceToggle;
    // Makes the main link synchronise anew, as this link has moved the sequence on.
    m_main.state().linkSequence = kLinkUnsynchronised;
    // A late answer to one of this link's requests must not be taken for the
    // answer to the main link's next one.
    if (m_main.portOpen()) m_main.port()->discardInput();
}

void LayoutLink::select(int moduleAddress) {
    // Kept across the reset, which would otherwise lose the numbering taken from the main store.
    const uint8_t base = store.numberingBase;
    initialiseStore(store);
    store.numberingBase = base;
    events.setEnableMap({});
    store.moduleAddress = uint8_t(moduleAddress);
    link.state().linkSequence = kLinkUnsynchronised;
    link.state().setBidirectional(true);
}

std::string firstMessage(const std::vector<std::string>& messages, const std::string& fallback) {
    return messages.empty() ? fallback : messages.front();
}

}  // namespace tarvex
