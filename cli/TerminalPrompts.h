#pragma once
// Message boxes become lines on stderr. Questions are answered from a script
// of answers (set per command), else from --yes, else refused; file dialogs
// never appear: tarvexctl takes its paths from the command line.

#include "Prompts.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace tarvex::cli {

// The tool's texts break lines with CR LF (message boxes, the report); a
// terminal wants LF.
std::string withUnixLineEnds(const std::string& text);

class TerminalPrompts : public Prompts {
public:
    TerminalPrompts(std::FILE* err, bool yes) : m_err(err), m_yes(yes) {}

    void inform(const std::string& text, PromptIcon icon) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override;
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override;

    // Answers for the next questions, in order, before --yes is consulted.
    void scriptAnswers(std::deque<PromptAnswer> answers) { m_script = std::move(answers); }
    // Paths handed out by the next file dialogs (a command's own file names).
    void scriptPaths(std::deque<std::string> paths) { m_paths = std::move(paths); }

    const std::vector<std::string>& messages() const { return m_messages; }

private:
    void print(const std::string& text);

    std::FILE* m_err;
    bool m_yes;
    std::deque<PromptAnswer> m_script;
    std::deque<std::string> m_paths;
    std::vector<std::string> m_messages;
};

}  // namespace tarvex::cli
