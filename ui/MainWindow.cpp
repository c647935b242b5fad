#include "MainWindow.h"

namespace tarvex {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("Tarvex Config");
    initialiseStore(m_store);
    resize(900, 640);
}

}  // namespace tarvex
