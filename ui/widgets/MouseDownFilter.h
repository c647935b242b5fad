#pragma once
// Mouse-down on any widget with the button and the Shift, Ctrl and Alt keys,
// for the handlers that act on the press itself (Save File: Shift for the
// compact form; the release label: right button for expert mode or the
// traffic log). One filter per widget instead of a subclass per button.

#include <QObject>

class QWidget;

namespace tarvex::ui {

struct MouseDown {
    Qt::MouseButton button = Qt::NoButton;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool anyModifier() const { return shift || ctrl || alt; }
};

class MouseDownFilter : public QObject {
    Q_OBJECT
public:
    // Watches target; the filter is a child of target.
    static MouseDownFilter* install(QWidget* target);

signals:
    void pressed(tarvex::ui::MouseDown down);
    void doubleClicked(tarvex::ui::MouseDown down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MouseDownFilter(QWidget* target);
};

}  // namespace tarvex::ui
