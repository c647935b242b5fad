/*
 * Checks that replaceFileBytes swaps a file's contents through a temporary one and keeps the old
 * contents when a step fails. RecordingCalls passes the calls on to the real FileSystemCalls, so
 * real files are written, and lists them in order in its calls member. One test compares that
 * whole list after a success; the other, run once per row, makes a single call fail and looks at
 * the error text and at what is left in the folder.
 */
#include "FileAccess.h"
#include "FileTestSupport.h"
#include "tst_files_Runners.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The system's calls, each recorded by name; the temporary file and the
// folder are told apart by their descriptors. One named call can be made to fail.
class RecordingCalls : public FileSystemCalls {
public:
    std::vector<std::string> calls;
    std::string failing;

    int createExclusive(const char* path, mode_t mode) override {
        // Kept so that named() can tell this descriptor from the folder's in the calls that
        // follow.
        m_file = FileSystemCalls::createExclusive(path, mode);
        calls.push_back("create temporary");
        return m_file;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        calls.push_back(named("write", fd));
        // Returns before the real call, so nothing is written; the attempt is already in the list.
        if (failing == "write") return failWith(ENOSPC);
        return FileSystemCalls::write(fd, data, size);
    }
    int changeMode(int fd, mode_t mode) override {
        calls.push_back(named("change mode", fd));
        return FileSystemCalls::changeMode(fd, mode);
    }
    int flush(int fd) override {
        calls.push_back(named("flush", fd));
        // Limited to the temporary file: a flush of the folder still goes to the system.
        if (failing == "flush" && fd == m_file) return failWith(EIO);
        return FileSystemCalls::flush(fd);
    }
    int close(int fd) override {
        // Recorded before m_file is cleared, otherwise the temporary's own close would be listed
        // as "close other".
        calls.push_back(named("close", fd));
        // The folder may get the same descriptor number next.
        if (fd == m_file) m_file = -1;
        return FileSystemCalls::close(fd);
    }
    int rename(const char* from, const char* to) override {
        calls.push_back("rename");
        if (failing == "rename") return failWith(EXDEV);
        return FileSystemCalls::rename(from, to);
    }
    int remove(const char* path) override {
        calls.push_back("remove temporary");
        return FileSystemCalls::remove(path);
    }
    int openFolder(const char* path) override {
        m_folder = FileSystemCalls::openFolder(path);
        calls.push_back("open folder");
        return m_folder;
    }

private:
    std::string named(const char* call, int fd) const {
        return std::string(call) + (fd == m_file ? " temporary" : fd == m_folder ? " folder" : " other");
    }
    static int failWith(int error) {
        errno = error;
        return -1;
    }
    int m_file = -1;
    int m_folder = -1;
};

// Hidden files are listed too, so a leftover temporary whose name starts with a dot would still
// show up.
std::vector<std::string> entries(const QString& dir) {
    std::vector<std::string> out;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden)) out.push_back(n.toStdString());
    return out;
}

}  // namespace

class TestFileAccess : public QObject {
    Q_OBJECT
private slots:
    void replace_flushesTheFileBeforeTheRename_andTheFolderAfterIt() {
        QTemporaryDir dir;
        const std::string target = dir.filePath("board.dat").toStdString();
        writeBytes(target, "old");
        RecordingCalls calls;
        std::string error;
        QVERIFY(replaceFileBytes(target, "new contents", error, calls));
        // The order is what protects the data: the new bytes are flushed before the rename makes
        // them visible under the target's name, and the folder is flushed afterwards so that the
        // rename itself lasts. There is no "remove temporary", since the rename has used it up.
        const std::vector<std::string> expected = {"create temporary", "change mode temporary", "write temporary",
                                                   "flush temporary",  "close temporary",       "rename",
                                                   "open folder",      "flush folder",          "close folder"};
        QCOMPARE(calls.calls, expected);
        QCOMPARE(readBytes(target), std::string("new contents"));
    }

    void failedStep_keepsTheOldFile_andRemovesTheTemporary_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        // The reasons are the system's texts, as glibc words them, for the ENOSPC, EIO and EXDEV
        // that RecordingCalls puts in errno.
        QTest::newRow("write") << "write" << "No space left on device";
        QTest::newRow("flush") << "flush" << "Input/output error";
        QTest::newRow("rename") << "rename" << "Invalid cross-device link";
    }
    void failedStep_keepsTheOldFile_andRemovesTheTemporary() {
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const std::string target = dir.filePath("board.dat").toStdString();
        writeBytes(target, "old");
        RecordingCalls calls;
        calls.failing = failing.toStdString();
        std::string error;
        QVERIFY(!replaceFileBytes(target, "new contents", error, calls));
        QCOMPARE(error, reason.toStdString());
        QCOMPARE(readBytes(target), std::string("old"));
        // A temporary left behind would appear here as a second name.
        QCOMPARE(entries(dir.path()), std::vector<std::string>{"board.dat"});
        // Nothing was renamed after a failed flush.
        if (failing != "rename") QVERIFY(std::find(calls.calls.begin(), calls.calls.end(), "rename") == calls.calls.end());
    }
};

int runFileAccessTests(int argc, char** argv) {
    TestFileAccess t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_FileAccess.moc"
