#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// The installed program, not just the window class: it must start headless
// and keep running until it is closed.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void program_startsAndStaysUp() {
        const QString exe = QCoreApplication::applicationDirPath() + "/tarvexconfig";
        QVERIFY2(QFile::exists(exe), qPrintable(exe));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted(5000));
        // Still running after a while: it did not crash or return on its own.
        QVERIFY(!p.waitForFinished(1500));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_Startup.moc"
