#pragma once
// The real dialogs behind Prompts: message boxes with the application's
// title and the icon and buttons asked for, and the file dialogs with a
// filter and an initial name. GUI thread only; a board job asks through the
// worker's wrapper, which calls this on the GUI thread.

#include "Prompts.h"

#include <QString>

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

}  // namespace tarvex::ui
