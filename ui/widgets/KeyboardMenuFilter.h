#pragma once
// The keyboard's way to what a click on a label opens: the Menu key or
// Shift+F10 in a control (the pin box: the pin tools; a step row: the step
// dialog). A right-click keeps the control's own menu.

#include <QObject>

class QWidget;

namespace tarvex::ui {

class KeyboardMenuFilter : public QObject {
    Q_OBJECT
public:
    // Watches target; the filter is a child of target.
    static KeyboardMenuFilter* install(QWidget* target);

signals:
    void requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardMenuFilter(QWidget* target);
};

}  // namespace tarvex::ui
