#include "MouseDownFilter.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tarvex::ui {

MouseDownFilter::MouseDownFilter(QWidget* target) : QObject(target) { target->installEventFilter(this); }

MouseDownFilter* MouseDownFilter::install(QWidget* target) { return new MouseDownFilter(target); }

bool MouseDownFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers m = e->modifiers();
        const MouseDown down{e->button(), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
                             m.testFlag(Qt::AltModifier)};
        if (type == QEvent::MouseButtonPress)
            emit pressed(down);
        else
            emit doubleClicked(down);
    }
    // A button pressed from the keyboard, with Space or its Alt letter, is a
    // left press with the keys held (the Alt of the letter is not one of them).
    if (qobject_cast<QAbstractButton*>(watched)) {
        if (type == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
                const Qt::KeyboardModifiers m = e->modifiers();
                emit pressed(MouseDown{Qt::LeftButton, m.testFlag(Qt::ShiftModifier),
                                       m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)});
            }
        } else if (type == QEvent::Shortcut) {
            const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
            emit pressed(MouseDown{Qt::LeftButton, m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
                                   false});
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvex::ui
