#pragma once
// dlgEditPin "Edit Pin": copy, paste and clear a whole pin at CurrentPin. The
// device page creates it once and keeps it, so the copy lasts the whole run.

#include "PinClipboard.h"

#include <QDialog>

namespace tarvex::ui {

class PageHost;

class EditPinDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditPinDialog(PageHost& host, QWidget* parent = nullptr);

    // Shows the dialog modally; once it is hidden again, redraws the address
    // displays, the aspect grid, the step details and the configuration page.
    void run();

    const PinClipboard& clipboard() const { return m_clipboard; }

private:
    void copyPin();
    void pastePin();
    void clearPin();

    PageHost& m_host;
    PinClipboard m_clipboard;
};

}  // namespace tarvex::ui
