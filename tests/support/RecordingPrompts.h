#pragma once
// Test stand-in for the dialogs: records every text and answers from a script.
// A question or a file dialog that the script has no answer for fails the
// running test with its text, as a dialog nobody expected would stop a user.

#include "Prompts.h"

#include <QTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tarvex::test {

class RecordingPrompts : public Prompts {
public:
    struct Entry {
        std::string text;
        PromptIcon icon;
        bool question;
    };

    void inform(const std::string& text, PromptIcon icon) override {
        entries.push_back({text, icon, false});
    }
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon) override {
        entries.push_back({text, icon, true});
        if (whileAsking) whileAsking();  // what happens while the question is open
        if (!answers.empty()) {
            PromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        unexpected("question", text);
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;  // also for Save/Discard
    }
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override {
        dialogs.push_back("open " + filter + " " + initialName);
        return nextPath(dialogs.back());
    }
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override {
        dialogs.push_back("save " + filter + " " + initialName);
        return nextPath(dialogs.back());
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    }
    // Every text so far on one line, for a failure message.
    std::string joined() const {
        std::string out;
        for (const auto& e : entries) out += (out.empty() ? "" : " | ") + e.text;
        return out;
    }
    void clear() { entries.clear(); dialogs.clear(); }

    std::vector<Entry> entries;
    std::function<void()> whileAsking;
    std::vector<std::string> dialogs;
    std::deque<PromptAnswer> answers;  // for ask(); none left: the test fails
    std::deque<std::string> paths;     // for the file dialogs; "" cancels, none left: the test fails

private:
    static void unexpected(const char* what, const std::string& text) {
        const std::string message = std::string("unexpected ") + what + ": " + text;
        QTest::qFail(message.c_str(), __FILE__, __LINE__);
    }
    std::string nextPath(const std::string& dialog) {
        if (paths.empty()) {
            unexpected("file dialog", dialog);
            return {};
        }
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }
};

}  // namespace tarvex::test
