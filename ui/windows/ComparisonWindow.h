#pragma once
// "TarvexConfig - Comparison": every difference between the tool's
// configuration and the board or a file, with Copy (to the clipboard) and
// Save As… (a text file). Created once and kept; not modal, so the pages
// can be looked at beside it.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tarvex {
class Prompts;
}

namespace tarvex::ui {

class ComparisonWindow : public QDialog {
    Q_OBJECT
public:
    // prompts: the Save As… dialog and its messages.
    explicit ComparisonWindow(Prompts& prompts, QWidget* parent = nullptr);

    // The report (lines ending in "\n"), shown and raised.
    void showComparison(const std::string& report);
    QString text() const;

    void copyToClipboard();
    // Asks for the path; true when the report was written.
    bool saveAs();

private:
    Prompts& m_prompts;
    QPlainTextEdit* m_text;
};

}  // namespace tarvex::ui
