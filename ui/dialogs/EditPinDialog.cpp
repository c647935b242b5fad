/*
 * Copies, pastes or clears a pin through the host's store, closes on success and then lets run()
 * ask for the redraws. The clipboard is a member, so what one run() copied is there for the next.
 */
#include "EditPinDialog.h"

#include "BoardContext.h"
#include "DialogButtons.h"
#include "PageHost.h"
#include "PinEventMessages.h"
#include "Refresh.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tarvex::ui {

EditPinDialog::EditPinDialog(PageHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName("dlgEditPin");
    setWindowTitle("Edit Pin");
    auto* layout = new QHBoxLayout(this);
    auto add = [&](const char* name, const char* caption, auto action) {
        addCommandButton(layout, this, name, caption, action);
    };
    add("CommandCopyPin", "Copy Pin", &EditPinDialog::copyPin);
    add("CommandPastePin", "Paste Pin", &EditPinDialog::pastePin);
    add("CommandClearPin", "Clear Pin", &EditPinDialog::clearPin);
    add("commandCancel", "Cancel", &EditPinDialog::reject);
}

void EditPinDialog::run() {
    // The result is ignored: the views are redrawn after Cancel too.
    exec();
    RefreshList r;
    r.add(Refresh::AddressDisplays);  // a pasted pin brings its own address counts
    r.add(Refresh::AspectGrid);
    r.add(Refresh::AspectDetails);
    r.add(Refresh::PinConfigPage);
    m_host.applyRefreshes(r);
}

void EditPinDialog::copyPin() {
    // The namespace is needed: inside the class a plain copyPin finds the member, which takes no
    // arguments and hides the free function. The same holds for paste and clear.
    tarvex::copyPin(m_host.store(), m_clipboard);
    accept();
}

void EditPinDialog::pastePin() {
    // On failure the user is told and the dialog stays open.
    if (!tarvex::pastePin(m_host.store(), m_clipboard)) {
        m_host.prompts().inform(msg::kNothingToPaste, PromptIcon::None);
        return;
    }
    accept();
}

void EditPinDialog::clearPin() {
    tarvex::clearPin(m_host.store());
    accept();
}

}  // namespace tarvex::ui
