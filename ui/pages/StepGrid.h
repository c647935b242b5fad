#pragma once
// The nine step rows of the device configuration page. Row r edits step r of
// the current pin's current aspect; every action writes the store at once and
// redraws the row from it (StepRowRules). The help tools open on a
// double-click of a parameter box or the time label.

#include "StepRowRules.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvex {
struct AspectStep;
}

namespace tarvex::ui {

class PageHost;
class NumberInput;
class TimeToolDialog;
class PatternToolDialog;
class EventMapToolDialog;

class StepGrid : public QWidget {
    Q_OBJECT
public:
    explicit StepGrid(PageHost& host, QWidget* parent = nullptr);

    // Refresh row: the step agrees with its instruction and the row shows it.
    void refreshRow(int row);
    void refreshAllRows();
    // Rows 0..count-1 are shown, the others hidden.
    void setVisibleRows(int count);
    int visibleRows() const { return m_visibleRows; }
    // "Write Single"'s companions: the step and instruction headers.
    void setDetailHeadersVisible(bool visible);
    // Commit P.O., Par1, Par2 and Par3 of every visible row.
    void commitVisibleRows();

    // The help tools, created on first use and kept.
    TimeToolDialog* timeTool();
    PatternToolDialog* patternTool();
    EventMapToolDialog* eventMapTool();

signals:
    // A click on LabelPAspStep(row): the step edit dialog's business.
    void stepLabelClicked(int row);
    // The same from the keyboard (Menu key or Shift+F10 in the row).
    void stepToolsRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLabel* step = nullptr;
        QComboBox* instruction = nullptr;
        QCheckBox* fade = nullptr;
        std::array<QLineEdit*, kStepFields> fields{};
        std::array<NumberInput*, kStepFields> inputs{};
        QLabel* time = nullptr;
    };

    AspectStep& step(int row);
    int currentPin() const;
    int numberingBase() const;
    // committedField: only that box and the unused ones take their text from
    // the view; -1 redraws every box.
    void show(int row, const StepRowView& view, int committedField = -1);
    void commit(int row, StepField field);
    void openPar1Tool(int row);
    void openTimeTool(int row);
    bool findField(QObject* watched, int& row, int& field) const;

    PageHost& m_host;
    std::array<Row, kStepRows> m_rows;
    QLabel* m_headStep;
    QLabel* m_headInstruction;
    QLabel* m_headFade;
    std::array<QLabel*, kStepFields> m_headFields{};
    int m_visibleRows = kStepRows;
    TimeToolDialog* m_timeTool = nullptr;
    PatternToolDialog* m_patternTool = nullptr;
    EventMapToolDialog* m_eventMapTool = nullptr;
};

}  // namespace tarvex::ui
