#pragma once
// The OK / Cancel row the help-tool dialogs share: OK is the default button
// and accepts, Cancel rejects, both at the right.

#include <QBoxLayout>
#include <QPushButton>

class QDialog;
class QLineEdit;

namespace tarvex::ui {

QHBoxLayout* okCancelRow(QDialog* dialog);

// The pattern and event-map tools: the parameter they compute, shown only,
// and the hidden box holding the value they were opened with.
void showParameterFields(QLineEdit* parameter, QLineEdit* original);

// A button of the clipboard dialogs: named, never the default button (Enter
// must not copy or clear by surprise), acting on its click.
template <typename Receiver, typename Action>
QPushButton* addCommandButton(QBoxLayout* layout, Receiver* receiver, const char* name, const char* caption,
                              Action action) {
    auto* b = new QPushButton(QString::fromLatin1(caption), receiver);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, receiver, action);
    layout->addWidget(b);
    return b;
}

}  // namespace tarvex::ui
