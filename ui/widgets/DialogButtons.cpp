/*
 * Builds the widgets that several dialogs share and wires them to the dialog; the caller still has
 * to place them.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarvex::ui {

// The row comes back without a parent, so the caller must add it to a layout, which then owns it.
QHBoxLayout* okCancelRow(QDialog* dialog) {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

void showParameterFields(QLineEdit* parameter, QLineEdit* original) {
    parameter->setObjectName(QStringLiteral("txtParameter"));
    parameter->setReadOnly(true);
    parameter->setFocusPolicy(Qt::NoFocus);
    // Room for six digits at the current font, plus 16 pixels for the frame and margins.
    parameter->setMaximumWidth(parameter->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    original->setObjectName(QStringLiteral("txtOriginal"));
    original->hide();
}

}  // namespace tarvex::ui
