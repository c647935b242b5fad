// What the window says when the system refuses the user a serial port.

#include "LinkMessages.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QtTest>

#include <linux/capability.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Root opens any device: for the test it gives up, in its effective set only,
// the rights that override file modes, as an ordinary user lacks them.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (m_ok) (void)::syscall(SYS_capset, &m_header, m_saved);
    }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

}  // namespace

class TestSerialAccess : public QObject {
    Q_OBJECT
private slots:
    void permissionDenied_saysWhatToDo() {
        int master = -1, slave = -1;
        char name[128] = {};
        QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        QCOMPARE(::chmod(name, 0), 0);

        // Capabilities belong to a thread: given up before the window starts
        // its board thread, which opens the port.
        WithoutFileOverride asUser;
        QVERIFY(asUser.ok());
        WindowFixture f("", true);
        auto* combo = f.get<QComboBox>("ComboPort");
        QVERIFY(combo && combo->lineEdit());
        combo->lineEdit()->setText(QString::fromLatin1(name));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QVERIFY(f.waitIdle());
        ::close(slave);
        ::close(master);

        QVERIFY(!f.board().link.portOpen());
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{std::string(linkmsg::kCannotOpenPort) + name + "\r\n" +
                                                               linkmsg::kSerialPermissionDenied});
        // The words the user acts on.
        for (const char* words : {"dialout group", "sudo adduser $USER dialout", "log out and in again"})
            QVERIFY2(f.prompts.texts().back().find(words) != std::string::npos, words);
    }
};

QTEST_MAIN(TestSerialAccess)
#include "tst_SerialAccess.moc"
