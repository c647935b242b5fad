/*
 * Each command button acts on the host's store and then closes the dialog, after which run() has
 * the aspect views redrawn. Copy fills a clipboard that belongs to the dialog, so a copied aspect
 * can be pasted in a later run() as long as this object lives.
 */
#include "EditAspectDialog.h"

#include "BoardContext.h"
#include "DialogButtons.h"
#include "PageHost.h"
#include "PinEventMessages.h"
#include "Refresh.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tarvex::ui {

EditAspectDialog::EditAspectDialog(PageHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName("dlgEditAspect");
    setWindowTitle("Edit Aspect");
    auto* layout = new QHBoxLayout(this);
    auto add = [&](const char* name, const char* caption, auto action) {
        addCommandButton(layout, this, name, caption, action);
    };
    add("CommandCopy", "Copy Aspect", [this] {
        copyAspect(m_host.store(), m_clipboard);
        accept();
    });
    add("CommandPaste", "Paste Aspect", [this] {
        // A paste that reports failure leaves the dialog open, so another command can still be
        // chosen.
        if (!pasteAspect(m_host.store(), m_clipboard)) {
            m_host.prompts().inform(msg::kNothingToPaste, PromptIcon::None);
            return;
        }
        accept();
    });
    add("CommandClear", "Clear Aspect", [this] {
        clearAspect(m_host.store());
        accept();
    });
    add("CommandClean", "Cleanup Aspect", [this] {
        cleanupAspect(m_host.store());
        accept();
    });
    add("commandCancel", "Cancel", [this] { reject(); });
}

void EditAspectDialog::run() {
    // Blocks until a button closes the dialog. The result is not looked at, so Cancel leads to the
    // same redraw.
    exec();
    RefreshList r;
    r.add(Refresh::AspectGrid);
    r.add(Refresh::AspectDetails);
    m_host.applyRefreshes(r);
}

}  // namespace tarvex::ui
