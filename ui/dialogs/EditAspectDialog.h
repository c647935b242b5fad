#pragma once
// dlgEditAspect "Edit Aspect": copy, paste, clear and clean up the aspect at
// CurrentAspect of CurrentPin. Kept by the device page for the whole run.

#include "PinClipboard.h"

#include <QDialog>

namespace tarvex::ui {

class PageHost;

class EditAspectDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditAspectDialog(PageHost& host, QWidget* parent = nullptr);

    // Modal; once hidden again, redraws the aspect grid and the step details.
    void run();

    const AspectClipboard& clipboard() const { return m_clipboard; }

private:
    PageHost& m_host;
    AspectClipboard m_clipboard;
};

}  // namespace tarvex::ui
