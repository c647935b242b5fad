// The QSerialPort adapter end to end through a real pseudo-terminal: the
// link opens the slave side at 19200 odd parity, a small responder thread
// on the master side plays the board.
#include "Frames.h"
#include "Link.h"
#include "LinkMessages.h"
#include "LinkSetup.h"
#include "RecordingPrompts.h"
#include "SerialPortSource.h"

#include <QtTest>

#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <pty.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tarvex;
using namespace tarvex::test;

// This executable's own ioctl comes before the C library's, for the serial
// adapter and Qt alike: it can play a USB adapter's driver for the two
// requests that set low latency, and passes every other request on.
namespace {
std::atomic<bool> g_playAdapter{false};
std::atomic<int> g_adapterFlags{0};    // what the played driver holds
std::atomic<int> g_lowLatencySets{0};  // TIOCSSERIAL calls that switched low latency on
}  // namespace

// The variadic argument is fetched once as a pointer, so the same value serves the two played
// requests and the call passed on. A played request returns 0, which callers read as success, and
// never touches fd.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (g_playAdapter && request == TIOCGSERIAL) {
        // Only the flags carry a value here; the other fields read back as zero because the struct
        // is value-initialised before it is copied out.
        serial_struct ss{};
        ss.flags = g_adapterFlags;
        std::memcpy(arg, &ss, sizeof ss);
        return 0;
    }
    if (g_playAdapter && request == TIOCSSERIAL) {
        serial_struct ss{};
        std::memcpy(&ss, arg, sizeof ss);
        // Counts only a change from off to on. With ASYNC_LOW_LATENCY already held, setting it
        // again leaves the count at 0. The comparison needs the old flags, so it must come before
        // the next line stores the new ones.
        if ((ss.flags & ASYNC_LOW_LATENCY) && !(g_adapterFlags & ASYNC_LOW_LATENCY)) ++g_lowLatencySets;
        g_adapterFlags = ss.flags;
        return 0;
    }
    using Real = int (*)(int, unsigned long, void*);
    // RTLD_NEXT searches the libraries after this executable, which finds the C library's
    // function; a plain lookup by name could return this one and recurse. The static keeps the
    // address, so the lookup runs once.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, arg);
}

namespace {

// Plays a board on the master side: answers every request that asks for a
// reply with the payload echoed plus one byte; or, when told to, closes the
// master instead of answering (the cable pulled mid-wait).
class Responder {
public:
    // A failed step returns early and leaves the object half built, which is why the tests check
    // ok() first: the path is set only after openpty succeeds, the thread only after pipe does.
    // Keeping the slave open here stops the master from reporting a hang-up while the link has no
    // port open.
    Responder() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return;
        m_path = name;
        if (::pipe(m_stop) != 0) return;
        m_thread = std::thread([this] { run(); });
    }
    ~Responder() {
        // The byte in the stop pipe wakes run() from a poll that has no timeout. The join has to
        // come before the descriptors are closed, since the thread uses them until it ends, and it
        // also makes the thread's last change to m_master visible here.
        if (m_thread.joinable()) {
            (void)!::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_master, m_slave, m_stop[0], m_stop[1]})
            if (fd >= 0) ::close(fd);
    }
    bool ok() const { return !m_path.empty() && m_thread.joinable(); }
    const std::string& path() const { return m_path; }
    int slaveFd() const { return m_slave; }
    // Atomic because the test sets it while the responder thread is already running.
    std::atomic<bool> hangUpOnRequest{false};
    std::atomic<int> requestsSeen{0};

private:
    void run() {
        std::vector<uint8_t> frame;
        while (true) {
            // Waits on both the master and the stop pipe, so the thread can be ended while no
            // request is coming.
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) return;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) return;
            uint8_t buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                const uint8_t c = buf[i];
                // A byte below 0x80 starts a new frame and drops an unfinished one; bytes with the
                // top bit set belong to the current frame and are ignored until a start byte has
                // been seen. The frame outlives one read, so a request may arrive in pieces.
                if (c < 0x80)
                    frame.assign(1, c);
                else if (!frame.empty())
                    frame.push_back(c);
                if (frame.size() < 2) continue;
                const uint8_t h = frame[1];
                // Start byte and header, one more address byte when 0x10 is set, the data count
                // from the low four bits, then the check byte. Two data bytes without the extra
                // address give 2 + 0 + 2 + 1 = 5.
                const std::size_t len = 2 + ((h & 0x10) ? 1 : 0) + (h & 0x0F) + 1;
                if (frame.size() < len) continue;
                if (frameSumValid(frame) && (h & 0x20)) answer(frame);
                frame.clear();
                // After a hang-up the rest of the buffer is dropped and the thread ends. A
                // finished thread is still joinable, so the destructor joins it as usual.
                if (m_master < 0) return;
            }
        }
    }
    void answer(const std::vector<uint8_t>& req) {
        // Counted before the hang-up test, so a request that is never answered counts too.
        ++requestsSeen;
        if (hangUpOnRequest) {
            ::close(m_master);
            // The -1 tells run() to stop and keeps the destructor from closing the same descriptor
            // number twice.
            m_master = -1;
            return;
        }
        const std::size_t first = 2 + ((req[1] & 0x10) ? 1 : 0);
        // The data count is the request's size less everything before the data and the check byte,
        // plus one for the added byte. A five-byte request gives 5 - 2 - 1 + 1 = 3, so the header
        // is 0x63, sent as 0xE3 with the top bit set.
        std::vector<uint8_t> reply{req[0], uint8_t(0x80 | (0x60 + int(req.size() - first - 1) + 1))};
        // Stops one short of the end because the request's own check byte must not be echoed; the
        // data bytes keep their top bits.
        for (std::size_t i = first; i + 1 < req.size(); ++i) reply.push_back(req[i]);
        reply.push_back(0x80 | 42);
        // Has to come last, as it is computed over all the bytes gathered so far.
        reply.push_back(checkByte(reply));
        (void)!::write(m_master, reply.data(), reply.size());
    }

    int m_master = -1;
    int m_slave = -1;
    int m_stop[2] = {-1, -1};
    std::string m_path;
    std::thread m_thread;
};

// Members are built in the order declared: the link takes references to the three above it and the
// setup takes the link, so moving them would hand out objects not yet constructed.
struct PtyRig {
    ConfigurationStore store;
    SteadyClock clock;
    RecordingPrompts prompts;
    Link link{store, clock, prompts};
    SerialPortSource serial;
    LinkSetup setup{link};
    PtyRig() {
        initialiseStore(store);
        setup.addPortSource(serial);
    }
};

}  // namespace

class TestSerialPty : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_at19200OddParity_throughQSerialPort() {
        Responder board;
        QVERIFY(board.ok());
        PtyRig r;
        QVERIFY(r.setup.choosePath(board.path()));
        QVERIFY(r.prompts.entries.empty());

        termios t{};
        // Terminal settings belong to the pseudo-terminal and not to one descriptor, so the
        // board's own slave descriptor shows what the link set through its port.
        QCOMPARE(::tcgetattr(board.slaveFd(), &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B19200));
        QVERIFY(t.c_cflag & PARODD);  // a pty drops PARENB but keeps PARODD
        QCOMPARE(int(t.c_cflag & CSIZE), int(CS8));
        QVERIFY(!(t.c_cflag & CSTOPB));

        for (int round = 0; round < 3; ++round) {
            QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
            QVERIFY2(r.link.state().replyValid, r.prompts.texts().empty() ? "" : r.prompts.texts().back().c_str());
            const auto& rb = r.link.state().replyBuffer;
            // The 0xE3 sent by the board is seen here without its top bit: 0x60 plus three data
            // bytes, which are the two sent and the added 42.
            QCOMPARE(int(rb[1]), 0x63);
            QCOMPARE(int(rb[2]), 112);
            QCOMPARE(int(rb[3]), 8);
            QCOMPARE(int(rb[4]), 42);
        }
        QCOMPARE(board.requestsSeen.load(), 3);
        QVERIFY(r.prompts.entries.empty());
    }

    void usedOnAnotherThread_refusesWithAClearMessageAndNoQtWarning() {
        Responder board;
        QVERIFY(board.ok());
        PtyRig r;
        QVERIFY(r.setup.choosePath(board.path()));
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture a local. It is initialised only once, hence the separate reset.
        static std::atomic<int> qtMessages{0};
        qtMessages = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++qtMessages; });
        // Starts as true so that the check below passes only if the call really returned false.
        // The join orders the thread's write before the read, so a plain bool is enough.
        bool sent = true;
        std::thread other([&] { sent = r.link.sendTarvexMessage(true, {112, 8}); });
        other.join();
        qInstallMessageHandler(previous);
        QVERIFY(!sent);
        QCOMPARE(qtMessages.load(), 0);
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{linkmsg::kPortOnAnotherThread});
        QCOMPARE(board.requestsSeen.load(), 0);
        // The port is still fine on its own thread.
        QVERIFY(r.link.portOpen());
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(r.link.state().replyValid);
    }

    void otherEndGoesAway_midWait_exchangeFails_portClosed() {
        Responder board;
        QVERIFY(board.ok());
        PtyRig r;
        QVERIFY(r.setup.choosePath(board.path()));
        // Set only after the port has opened, so the failure falls in the exchange and not in
        // choosePath.
        board.hangUpOnRequest = true;
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.portOpen());
        QVERIFY(!r.prompts.entries.empty());
        QVERIFY(QString::fromStdString(r.prompts.texts().back())
                    .startsWith("The communications port is no longer available"));
        QVERIFY(r.link.state().bidirectional());  // not taken for a silent board
    }

    // Opening asks a USB adapter's driver for low latency, once; a port that
    // cannot be asked (a pseudo-terminal: ENOTTY) opens without a message.
    void open_asksForLowLatency_data() {
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<int>("flagsBefore");
        QTest::addColumn<int>("sets");
        QTest::newRow("USB adapter") << true << 0 << 1;
        QTest::newRow("USB adapter, already low latency") << true << int(ASYNC_LOW_LATENCY) << 0;
        QTest::newRow("pseudo-terminal") << false << 0 << 0;
    }
    void open_asksForLowLatency() {
        QFETCH(bool, adapter);
        QFETCH(int, flagsBefore);
        QFETCH(int, sets);
        Responder board;
        QVERIFY(board.ok());
        // ASYNC_SKIP_TEST stands for a setting the adapter already had; it must survive when the
        // low latency flag is added.
        g_adapterFlags = flagsBefore | ASYNC_SKIP_TEST;
        g_lowLatencySets = 0;
        g_playAdapter = adapter;
        PtyRig r;
        const bool opened = r.setup.choosePath(board.path());
        // Switched off before the first check, because a failing QVERIFY returns at once and would
        // leave the played driver on for later tests.
        g_playAdapter = false;
        QVERIFY(opened);
        QVERIFY(r.prompts.entries.empty());
        QCOMPARE(g_lowLatencySets.load(), sets);
        if (adapter) QCOMPARE(g_adapterFlags.load(), int(ASYNC_LOW_LATENCY | ASYNC_SKIP_TEST));  // nothing else changed
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(r.link.state().replyValid);
    }

    void missingDevice_clearReason_portStaysClosed() {
        PtyRig r;
        QVERIFY(!r.setup.choosePath("/dev/ttyUSB-not-there"));
        QVERIFY(!r.link.portOpen());
        QCOMPARE(r.prompts.texts(),
                 std::vector<std::string>{"Cannot open the communications port /dev/ttyUSB-not-there\r\n"
                                          "The port does not exist (is the adapter plugged in?)."});
    }

    void noPermission_namesTheDialoutGroup() {
        Responder board;
        QVERIFY(board.ok());
        // Affects only new opens by path; the descriptors the responder already holds keep
        // working.
        QCOMPARE(::chmod(board.path().c_str(), 0), 0);
        // Root may open any device: then the attempt runs in a child that has
        // given up root, as an ordinary user's tool would.
        const bool root = ::geteuid() == 0;
        int out[2] = {-1, -1};
        QCOMPARE(::pipe(out), 0);
        // An ordinary user does not fork: child is then 0, and the same process writes the message
        // into the pipe and reads it back below.
        const pid_t child = root ? ::fork() : 0;
        QVERIFY(child >= 0);
        if (child == 0) {
            std::string shown = "(could not drop root)";
            // The groups go first, since after setuid the process no longer has the right to
            // change them.
            if (!root || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
                PtyRig r;
                const bool opened = r.setup.choosePath(board.path()) || r.link.portOpen();
                shown = opened ? "(opened)" : r.prompts.texts().empty() ? "(no message)" : r.prompts.texts().back();
            }
            (void)!::write(out[1], shown.data(), shown.size());
            // Ends the child without running destructors or the rest of the test run. The
            // responder's thread was not copied by fork, so its destructor would have nothing to
            // join.
            if (root) ::_exit(0);
        }
        ::close(out[1]);
        std::string shown;
        char buf[512];
        // Reading ends when no write end is left open, which is why this process closes its own
        // copy first; the child's copy goes when it exits.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) shown.append(buf, std::size_t(n));
        ::close(out[0]);
        if (root) QCOMPARE(::waitpid(child, nullptr, 0), child);
        QVERIFY2(QString::fromStdString(shown).startsWith("Cannot open the communications port " +
                                                          QString::fromStdString(board.path())),
                 shown.c_str());
        QVERIFY2(QString::fromStdString(shown).contains("dialout group"), shown.c_str());
    }
};

QTEST_GUILESS_MAIN(TestSerialPty)
#include "tst_SerialPty.moc"
