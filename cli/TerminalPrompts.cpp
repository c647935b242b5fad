/*
 * Stands in for message boxes and file dialogs when there is no window. Texts are recorded and
 * written to the error stream, while answers and paths come from queues filled beforehand; a
 * question with no queued answer is decided by the yes flag and the kind of buttons.
 */
#include "TerminalPrompts.h"

namespace tarvex::cli {

std::string withUnixLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only directly before an LF; a lone CR stays, also at the very end of the
        // text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

void TerminalPrompts::print(const std::string& text) {
    m_messages.push_back(text);
    std::fprintf(m_err, "%s\n", withUnixLineEnds(text).c_str());
    std::fflush(m_err);
}

void TerminalPrompts::inform(const std::string& text, PromptIcon) { print(text); }

PromptAnswer TerminalPrompts::ask(const std::string& text, PromptButtons buttons, PromptIcon) {
    print(text);
    PromptAnswer answer;
    // A queued answer is taken without a look at buttons, so the script must follow the order in
    // which a command asks.
    if (!m_script.empty()) {
        answer = m_script.front();
        m_script.pop_front();
    } else if (buttons == PromptButtons::YesNo) {
        answer = m_yes ? PromptAnswer::Yes : PromptAnswer::No;
    } else if (buttons == PromptButtons::OkCancel) {
        answer = m_yes ? PromptAnswer::Ok : PromptAnswer::Cancel;
    } else if (buttons == PromptButtons::SaveDiscardCancel) {
        answer = PromptAnswer::Cancel;  // nothing is thrown away unasked
    } else {
        answer = PromptAnswer::Ok;
    }
    const char* name = answer == PromptAnswer::Ok    ? "OK"
                       : answer == PromptAnswer::Yes ? "Yes"
                       : answer == PromptAnswer::No  ? "No"
                       : answer == PromptAnswer::Save    ? "Save"
                       : answer == PromptAnswer::Discard ? "Discard"
                                                     : "Cancel";
    std::fprintf(m_err, "  -> %s%s\n", name, m_yes ? "" : " (use --yes to agree)");
    std::fflush(m_err);
    return answer;
}

// An empty result means that no file was chosen. Save dialogs draw on the same queue, so paths
// must be queued in the order the dialogs come.
std::string TerminalPrompts::chooseOpenPath(const std::string&, const std::string&) {
    if (m_paths.empty()) return {};
    std::string p = m_paths.front();
    m_paths.pop_front();
    return p;
}

std::string TerminalPrompts::chooseSavePath(const std::string& filter, const std::string& name) {
    return chooseOpenPath(filter, name);
}

}  // namespace tarvex::cli
