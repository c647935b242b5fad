#include "MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tarvex::MainWindow window;
    window.show();
    return app.exec();
}
