#pragma once
// Every message box, question and file dialog of the tool goes through this
// interface: the window shows real dialogs, the command line prints and
// answers from flags, tests record the texts and answer from a script.
// Texts are 8-bit (Windows-1252) like everything else below the window.

#include <string>

namespace tarvex {

enum class PromptIcon { None, Information, Exclamation, Question, Critical };
// SaveDiscardCancel: unsaved changes before they would be lost; refusing
// answers Cancel, which keeps them.
enum class PromptButtons { Ok, OkCancel, YesNo, SaveDiscardCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Save, Discard };

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void inform(const std::string& text, PromptIcon icon = PromptIcon::None) = 0;
    virtual PromptAnswer ask(const std::string& text, PromptButtons buttons,
                             PromptIcon icon = PromptIcon::None) = 0;
    // Empty result = the user cancelled. filter is e.g. "Data files (*.dat)".
    virtual std::string chooseOpenPath(const std::string& filter, const std::string& initialName) = 0;
    virtual std::string chooseSavePath(const std::string& filter, const std::string& initialName) = 0;
};

}  // namespace tarvex
