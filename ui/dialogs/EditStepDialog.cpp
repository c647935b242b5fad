/*
 * Inserts or deletes a step in the host's store. The row is chosen by run() and not in the dialog,
 * and the aspect views are redrawn once it closes.
 */
#include "EditStepDialog.h"

#include "BoardContext.h"
#include "DialogButtons.h"
#include "PageHost.h"
#include "PinClipboard.h"
#include "Refresh.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tarvex::ui {

EditStepDialog::EditStepDialog(PageHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName("dlgEditStep");
    setWindowTitle("Edit Step");
    auto* layout = new QHBoxLayout(this);
    auto add = [&](const char* name, const char* caption, auto action) {
        addCommandButton(layout, this, name, caption, action);
    };
    add("commandInsert", "Insert Step", [this] {
        insertStep(m_host.store());
        accept();
    });
    add("commandDelete", "Delete Step", [this] {
        deleteStep(m_host.store());
        accept();
    });
    add("commandCancel", "Cancel", [this] { reject(); });
}

void EditStepDialog::run(int step) {
    // Rows 0 to 8 are accepted. Any other value leaves the current step alone and shows nothing,
    // and the cast below cannot lose anything.
    if (step < 0 || step > 8) return;
    // Must be set before exec(), since the button actions hand over only the store.
    m_host.store().currentStep = static_cast<uint8_t>(step);
    exec();
    RefreshList r;
    r.add(Refresh::AspectGrid);
    r.add(Refresh::AspectDetails);
    m_host.applyRefreshes(r);
}

}  // namespace tarvex::ui
