#pragma once
// Test stand-in for the dialogs: records every text and answers from a script.

#include "Prompts.h"

#include <deque>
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
        if (!answers.empty()) {
            PromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;  // also for Save/Discard
    }
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override {
        dialogs.push_back("open " + filter + " " + initialName);
        return nextPath();
    }
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override {
        dialogs.push_back("save " + filter + " " + initialName);
        return nextPath();
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    }
    void clear() { entries.clear(); dialogs.clear(); }

    std::vector<Entry> entries;
    std::vector<std::string> dialogs;
    std::deque<PromptAnswer> answers;  // for ask(); default refuses
    std::deque<std::string> paths;     // for the file dialogs; default cancels

private:
    std::string nextPath() {
        if (paths.empty()) return {};
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }
};

}  // namespace tarvex::test
