// What tarvexctl does with the files a user names: where a save goes, what
// it refuses, what it says about the form, and what it leaves in a file that
// it only partly fills.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "ProgramRig.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Run = tarvex::test::ProgramRun;

Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }
QByteArray contents(const QString& path) { return tarvex::test::fileContents(path); }
bool writeFile(const QString& path, const QByteArray& data) { return tarvex::test::writeFileContents(path, data); }

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

class TestTarvexctlFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        Run r = tarvexctl({"--port", "sim", "--quiet", "read-all", path("demo.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        m_demo = contents(path("demo.dat"));
        QVERIFY(m_demo.startsWith("\"TarvexConfiguration 3100\"\r\n"));
    }

    void save_writesThroughSymbolicLinks() {
        // backup.dat -> link2 -> real/board.dat, the second link relative to its folder.
        QVERIFY(QDir(m_dir.path()).mkpath("real"));
        QVERIFY(writeFile(path("real/board.dat"), "old"));
        QVERIFY(QFile::link("real/board.dat", path("link2")));
        QVERIFY(QFile::link(path("link2"), path("backup.dat")));
        Run r = tarvexctl({"convert", path("demo.dat"), path("backup.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(path("backup.dat")).isSymLink());
        QVERIFY(QFileInfo(path("link2")).isSymLink());
        QCOMPARE(contents(path("real/board.dat")), m_demo);
        QCOMPARE(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"board.dat"});
    }

    void save_refusesWhatIsNotARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("folder") << "dir";
        QTest::newRow("device node") << "device";
        QTest::newRow("link to a pipe") << "link";
    }
    void save_refusesWhatIsNotARegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        const QByteArray name = QFile::encodeName(kind == "link" ? dir.filePath("pipe") : target);
        if (kind == "fifo" || kind == "link") QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        if (kind == "link") QVERIFY(QFile::link(dir.filePath("pipe"), target));
        if (kind == "dir") QVERIFY(QDir().mkdir(target));
        if (kind == "device" && ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("device nodes need root");
        const mode_t before = modeOf(target);

        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("is not a regular file"), qPrintable(r.err));
        QCOMPARE(modeOf(target), before);
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left.filter(".tmp-"), QStringList{});
    }

    void save_refusesAReadOnlyFile_inAWritableFolder() {
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.dat");
        QVERIFY(writeFile(target, "precious"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(target + " is read-only"), qPrintable(r.err));
        QCOMPARE(contents(target), QByteArray("precious"));
        QCOMPARE(modeOf(target) & 07777, mode_t(0444));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.dat"});
    }

    void save_keepsTheFilesPermissions() {
        const QString target = path("private.dat");
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(contents(target), m_demo);
        QCOMPARE(modeOf(target) & 07777, mode_t(0640));
    }

    void dash_isStandardOutput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("convert") << QStringList{"convert", "DEMO", "-"};
        QTest::newRow("read-all") << QStringList{"--port", "sim", "--quiet", "read-all", "-"};
    }
    void dash_isStandardOutput() {
        QFETCH(QStringList, args);
        args.replaceInStrings("DEMO", path("demo.dat"));
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        Run r = tarvexctl(args);
        QDir::setCurrent(cwd);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.toLatin1(), m_demo);
        QVERIFY(!QFile::exists(path("-")));
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QByteArray m_demo;
};

QTEST_GUILESS_MAIN(TestTarvexctlFiles)
#include "tst_TarvexctlFiles.moc"
