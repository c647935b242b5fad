/*
 * Reports mouse presses and double clicks on the watched widget as signals, without consuming
 * them, so the widget still reacts as usual.
 */
#include "MouseDownFilter.h"

#include <QMouseEvent>
#include <QWidget>

namespace tarvex::ui {

MouseDownFilter::MouseDownFilter(QWidget* target) : QObject(target) { target->installEventFilter(this); }

MouseDownFilter* MouseDownFilter::install(QWidget* target) { return new MouseDownFilter(target); }

bool MouseDownFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Qt sends the second press of a double click as MouseButtonDblClick, so one double click
    // emits pressed() first and then doubleClicked().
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
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvex::ui
