/*
 * Turns the keyboard's context-menu request into the requested() signal, whether it arrives as a
 * context-menu event or as a key press.
 */
#include "KeyboardMenuFilter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tarvex::ui {

KeyboardMenuFilter::KeyboardMenuFilter(QWidget* target) : QObject(target) { target->installEventFilter(this); }

KeyboardMenuFilter* KeyboardMenuFilter::install(QWidget* target) { return new KeyboardMenuFilter(target); }

bool KeyboardMenuFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // Returning true consumes the event, so the control does not open its own menu as well;
        // mouse requests have another reason and pass through.
        emit requested();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if ((e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) || e->key() == Qt::Key_Menu) {
            emit requested();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvex::ui
