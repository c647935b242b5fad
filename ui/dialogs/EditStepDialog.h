#pragma once
// dlgEditStep "Edit Step": insert or delete a step of the aspect at
// CurrentAspect of CurrentPin, within the pin's shape.

#include <QDialog>

namespace tarvex::ui {

class PageHost;

class EditStepDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditStepDialog(PageHost& host, QWidget* parent = nullptr);

    // Sets CurrentStep = step (the row whose label was clicked), shows the
    // dialog modally; once hidden again, redraws the aspect grid and the step
    // details.
    void run(int step);

private:
    PageHost& m_host;
};

}  // namespace tarvex::ui
