#pragma once
// The real dialogs behind Prompts: message boxes with the application's
// title and the icon and buttons asked for, and the file dialogs with a
// filter and an initial name. GUI thread only; a board job asks through the
// worker's wrapper, which calls this on the GUI thread.

#include "Prompts.h"

#include <QString>

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace tarvex::ui {

// Every message box of the tool carries this title.
inline constexpr const char* kApplicationTitle = "TarvexConfig";

class DialogPrompts final : public Prompts {
public:
    explicit DialogPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void inform(const std::string& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon = PromptIcon::None) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override;
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override;

    // "Tarvex Config Data|*.dat" (the pattern after the bar) or a Qt filter
    // "Data files (*.dat)" as it is.
    static QString qtFilter(const std::string& filter);

private:
    QWidget* m_parent;
};

// The file kind a filter names: its first pattern's suffix ("dat", "def",
// "txt"), empty when it has none.
std::string filterSuffix(const std::string& filter);
// What a file dialog of that kind does: "Save configuration", "Load device
// definitions", ...
QString fileDialogTitle(bool save, const std::string& filter);
// path with ".suffix" added when its file name has no suffix of its own.
std::string withDefaultSuffix(const std::string& path, const std::string& filter);

// The window's prompts in front of the real ones (or a test's): a chosen
// save path gets the kind's suffix, each kind's dialog opens in the folder
// last used for it, and what was chosen is reported. The no-response
// message gets the hint where a silent board is usually found. GUI thread.
class WindowPrompts final : public Prompts {
public:
    explicit WindowPrompts(Prompts& inner) : m_inner(&inner) {}

    void inform(const std::string& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon = PromptIcon::None) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override;
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override;

    // Folder per kind (filterSuffix), empty = the dialog's own choice.
    std::map<std::string, std::string> folders;
    // After a path was chosen: its kind, the path, and whether to save.
    std::function<void(const std::string& kind, const std::string& path, bool save)> chosen;
    // The text after the no-response message, empty for none.
    std::function<std::string()> silenceHint;

private:
    std::string choose(bool save, const std::string& filter, const std::string& initialName);
    Prompts* m_inner;
};

}  // namespace tarvex::ui
