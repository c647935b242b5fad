#include "MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tarvex::ui::kApplicationTitle));
    tarvex::ui::MainWindow window;
    window.show();
    return app.exec();
}
