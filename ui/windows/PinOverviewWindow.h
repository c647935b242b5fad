#pragma once
// "TarvexConfig - Pin Overview" (frmPinOverview): every pin in one table,
// modeless, redrawn whenever the main window redraws after a change. A
// double-click on a row opens that pin on the Device Configuration page.

#include <QWidget>

class QTableWidget;

namespace tarvex::ui {

class MainWindow;

class PinOverviewWindow : public QWidget {
    Q_OBJECT
public:
    PinOverviewWindow(MainWindow& host, QWidget* parent = nullptr);

    // From the store; between board jobs only (the main window calls it).
    void refresh();
    QTableWidget* table() const { return m_table; }

private:
    MainWindow& m_host;
    QTableWidget* m_table;
};

}  // namespace tarvex::ui
