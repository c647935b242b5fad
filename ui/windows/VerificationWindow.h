#pragma once
// "TarvexConfig - Verification Report" (frmTarvexVerification): the report of
// the last verification, shown modally when a verification job has ended.
// Created once and kept.

#include <QDialog>

class QPlainTextEdit;

namespace tarvex {
class VerificationReport;
}

namespace tarvex::ui {

class VerificationWindow : public QDialog {
    Q_OBJECT
public:
    explicit VerificationWindow(QWidget* parent = nullptr);

    void setReport(const VerificationReport& report);
    // setReport, then modal until closed.
    void showReport(const VerificationReport& report);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};

}  // namespace tarvex::ui
