// The tool's own exchange against the simulated board: in process through
// SimulatedBoardPort, and over a pseudo-terminal to the tarvex-sim program.
#include "ConfigurationStore.h"
#include "DemoBoard.h"
#include "Link.h"
#include "LinkMessages.h"
#include "ProgramRig.h"
#include "RecordingPrompts.h"
#include "SimRig.h"
#include "SimTests.h"
#include "SerialBytePort.h"
#include "SimulatedBoardPort.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace tarvex;
using namespace tarvex::sim;
using namespace tarvex::sim::test;
using namespace std::chrono_literals;

namespace {

// Runs the tool's Link against the simulated board along two routes: inside the process on a fake
// clock, and through a serial adapter and pseudo-terminal to the separate simulator program in
// real time. One rig serves each route, and both offer the same read, which returns the reply's
// data or nothing. The store holds the tool's idea of the addresses and must agree with the
// board's configuration, so tests that change one set the other too. Besides the data, tests check
// the recorded prompts, where link errors show up, and the simulator's frame log.
struct LinkOnSim {
    explicit LinkOnSim(LineConfig config = {}) : port(clock, std::move(config), demoBoardMemory()) {
        initialiseStore(store);
        link.setPort(&port);
    }
    // Reply data (echoes included) of a read, empty when no valid reply.
    Bytes read(std::initializer_list<int> payload) {
        // Set on every read because a test may have switched it off for a write, as the extended
        // addressing test does.
        link.state().setBidirectional(true);
        if (!link.sendTarvexMessage(true, payload) || !link.state().replyValid) return {};
        const auto& b = link.state().replyBuffer;
        // The low four bits of the second byte count the data values, which start at index 2. For
        // the demo identification that is 13: the echoed 112, 10 and eleven characters.
        return Bytes(b.begin() + 2, b.begin() + 2 + (b[1] & 15));
    }

    ConfigurationStore store;
    FakeClock clock;
    tarvex::test::RecordingPrompts prompts;
    // Declared after the clock it is built with and before the link that is given its address, so
    // it outlives the link on destruction.
    SimulatedBoardPort port;
    Link link{store, clock, prompts};
};

// Takes the characters after the first values; callers pass 2 to skip the echoed request, such as
// 112, 10.
std::string text(const Bytes& data, std::size_t from) { return std::string(data.begin() + long(from), data.end()); }

// tarvex-sim started on a pty in a temporary folder.
struct SimProcess {
    // The members depend on each other in declaration order: the folder must exist before the link
    // path is formed, and the program is started with that path.
    explicit SimProcess(const QStringList& args) : link(dir.filePath("board")), board(TARVEX_SIM_PROGRAM, link, args) {}
    bool stop() { return board.stop(); }
    QString frames() const { return QString::fromUtf8(tarvex::test::fileContents(board.logPath)); }

    QTemporaryDir dir;
    QString link;
    tarvex::test::SimBoardProcess board;
    // An alias for the program's ready line, which reads "READY " followed by the terminal's path.
    const QString& ready = board.readyLine;
};

// The tool's link on the tool's serial adapter.
struct LinkOnSerial {
    // When the port cannot be opened, port stays null, the link gets no port and error holds the
    // reason, so a test must check port before it reads.
    explicit LinkOnSerial(const QString& path) {
        initialiseStore(store);
        port = SerialBytePort::open(path.toStdString(), 19200, error);
        if (port) link.setPort(port.get());
    }
    Bytes read(std::initializer_list<int> payload) {
        link.state().setBidirectional(true);
        if (!link.sendTarvexMessage(true, payload) || !link.state().replyValid) return {};
        const auto& b = link.state().replyBuffer;
        return Bytes(b.begin() + 2, b.begin() + 2 + (b[1] & 15));
    }

    ConfigurationStore store;
    // The simulator runs as another process, so waiting has to take real time; a fake clock would
    // reach the deadline before any byte could arrive.
    SteadyClock clock;
    tarvex::test::RecordingPrompts prompts;
    std::string error;
    // Owns the port while the link has only a raw pointer to it. Being declared before the link,
    // it is destroyed after it.
    std::unique_ptr<SerialBytePort> port;
    Link link{store, clock, prompts};
};

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void link_readsVersionAndIdentification_direct() {
        LinkOnSim r;
        QCOMPARE(hex(r.read({112, 0})), hex({112, 0, 3, 2, 0, 14}));
        QCOMPARE(text(r.read({112, 10}), 2), std::string("Demo layout"));
        QVERIFY(r.prompts.entries.empty());
        // Two reads cause only one synchronising burst: the link sends it ahead of the first
        // request and not again.
        QCOMPARE(r.port.line().log().count(Direction::FromTool, FrameKind::Sync), std::size_t(1));
        QCOMPARE(r.port.line().log().count(Direction::FromTool, FrameKind::Request), std::size_t(2));
    }

    void link_writeThenRead_extendedAddressing() {
        LinkOnSim r;
        r.link.state().setBidirectional(false);
        // Writes 9 to item 2 while extended addressing is still off. Only then does the tool's
        // side take the same 9 and start to send it, so the read below goes out with an address
        // the board already holds.
        QVERIFY(r.link.sendTarvexMessage(false, {96, 2, 9}));
        r.store.extendedAddress = 9;
        r.link.state().setExtendedAddressing(true);
        QCOMPARE(hex(r.read({112, 2})), hex({112, 2, 9}));
        QVERIFY(r.prompts.entries.empty());
    }

    void link_tunnelled_readsThroughTheInterface() {
        LineConfig config;
        // The simulated board and the tool's store each have their own module address, and both
        // must be 20 for the tunnelled request to find the board.
        config.moduleAddress = 20;
        config.busInterface = InterfaceConfig{};
        LinkOnSim r(config);
        r.store.moduleAddress = 20;
        r.link.state().setTunnelling(true);
        r.link.state().interfaceToggle = 1;
        QCOMPARE(hex(r.read({112, 0})), hex({112, 0, 3, 2, 0, 14}));
        QCOMPARE(text(r.read({112, 10}), 2), std::string("Demo layout"));
        QVERIFY(r.prompts.entries.empty());
        // The tunnel frame and the poll that fetched the reply, per request.
        QCOMPARE(r.port.line().log().count(Direction::FromTool, FrameKind::InterfaceFrame), std::size_t(4));
    }

    void link_transparentMode_thenDirect() {
        LineConfig config;
        // Brenn at version 1030 is one of the combinations that accept the switch to transparent
        // mode.
        config.busInterface = InterfaceConfig{InterfaceKind::Brenn, 3200, 1030, 7};
        LinkOnSim r(config);
        r.link.state().interfaceToggle = 1;
        QVERIFY(r.link.sendInterfaceFrame({1, 10}));
        QCOMPARE(int(r.link.state().replyBuffer[3]), 10);
        QVERIFY(r.link.sendInterfaceFrame({1, 5, 16}));
        QVERIFY(r.port.line().busInterface()->transparent());
        // Tunnelling was never turned on, so this read goes out as a direct-link request and gets
        // through only because the interface now passes bytes on unchanged.
        QCOMPARE(hex(r.read({112, 0})), hex({112, 0, 3, 2, 0, 14}));
        QVERIFY(r.prompts.entries.empty());
    }

    // An empty message means the read must succeed in spite of the fault. The two slow rows
    // bracket the link's reply window: an answer after 1500 ms is accepted, one after 2500 ms is
    // not.
    void link_seesEachFault_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("drop") << "drop:1" << linkmsg::kNoResponse;
        QTest::newRow("corrupt") << "corrupt:1" << linkmsg::kNoResponse;
        QTest::newRow("silent") << "silent" << linkmsg::kNoResponse;
        QTest::newRow("slow past the window") << "slow:2500" << linkmsg::kNoResponse;
        QTest::newRow("wrong sequence") << "seq:1" << linkmsg::kInvalidResponse;
        QTest::newRow("stale") << "stale:2" << linkmsg::kInvalidResponse;
        QTest::newRow("noise is harmless") << "noise:1" << "";
        QTest::newRow("slow within the window") << "slow:1500" << "";
    }
    void link_seesEachFault() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        LineConfig config;
        std::string error;
        // The optional is dereferenced unchecked, so each row must hold a specification that
        // parses.
        config.faults = *parseFaultSpec(fault.toStdString(), error);
        LinkOnSim r(config);
        const bool stale = fault.startsWith("stale");
        // The fault repeats the previous reply ahead of the second one, so a good first exchange
        // is needed. It reads another item, which makes the old reply differ in data as well as in
        // sequence.
        if (stale) QCOMPARE(hex(r.read({112, 4})), hex({112, 4, 44, 4}));
        const Bytes got = r.read({112, 0});
        if (message.isEmpty()) {
            QCOMPARE(hex(got), hex({112, 0, 3, 2, 0, 14}));
            QVERIFY(r.prompts.entries.empty());
        } else {
            QVERIFY(got.empty());
            // One failed read must lead to exactly one prompt. Only the start of its text is
            // compared, so further detail may follow the message.
            QCOMPARE(r.prompts.entries.size(), std::size_t(1));
            QVERIFY(QString::fromStdString(r.prompts.entries[0].text).startsWith(message));
        }
    }

    void link_disconnect_reportsThePortGone() {
        LineConfig config;
        std::string error;
        config.faults = *parseFaultSpec("disconnect:1", error);
        LinkOnSim r(config);
        QCOMPARE(hex(r.read({112, 0})), hex({112, 0, 3, 2, 0, 14}));
        // The fault lets one reply through and takes the port away at the next write, which is why
        // the first read still succeeds.
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        QVERIFY(!r.port.isOpen());
    }

    void simulatedBoardSource_listsTheEntry_andKeepsTheBoard() {
        FakeClock clock;
        SimulatedBoardSource source(clock);
        const auto entries = source.listPorts();
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].label, std::string("Simulated board"));
        QCOMPARE(entries[0].path, std::string(kSimulatedBoardPortAlias));
        QCOMPARE(entries[0].source, static_cast<PortSource*>(&source));
        std::string error;
        // A path other than the listed one is refused with an error text and not quietly mapped to
        // the simulated board.
        QVERIFY(!source.open("/dev/ttyS0", 19200, error));
        QVERIFY(!error.empty());

        auto first = source.open(entries[0].path, 19200, error);
        QVERIFY(first && first->isOpen());
        // Changes item 4 through the first port. Reading 44, 4 back through a second port, opened
        // at another baud rate, shows that the board belongs to the source and outlives each port.
        first->write(requestFrame(0, 0x40, false, {96, 4, 44, 4}));
        first->close();
        QVERIFY(!first->isOpen());
        QVERIFY(!first->write(Bytes{0x03}));
        auto second = source.open(entries[0].path, 9600, error);
        second->write(requestFrame(0, 0x00, true, {112, 4}));
        Bytes got;
        while (auto b = second->readByte()) got.push_back(*b);
        QCOMPARE(hex(parseReply(got)->data), hex({112, 4, 44, 4}));
    }

    void realClock_waitBlocksUntilTheReply() {
        SteadyClock clock;
        LineConfig config;
        std::string error;
        config.faults = *parseFaultSpec("slow:30", error);
        SimulatedBoardPort port(clock, config);
        QVERIFY(!port.waitForBytes(clock.now()));  // nothing coming, deadline now: no wait
        // Taken before the write, so the 30 ms delay lies wholly after it and the lower bound
        // holds. The 5 s deadline is only a cap for a reply that never comes.
        const TimePoint t0 = clock.now();
        port.write(requestFrame(0, 0x40, true, {112, 0}));
        QVERIFY(port.waitForBytes(t0 + 5s));
        QVERIFY(clock.now() >= t0 + 30ms);
        QVERIFY(port.bytesWaiting() > 0);
    }

    void tarvexSim_onAPty_answersARawRequest() {
        SimProcess sim({"--module", "6"});  // address 5, shown from 1
        QVERIFY2(sim.ready.startsWith("READY /dev/pts/"), qPrintable(sim.ready));
        // Skips the six characters of "READY " to leave the terminal's path, which the link in the
        // temporary folder must point to.
        QCOMPARE(QFileInfo(sim.link).symLinkTarget(), sim.ready.mid(6));

        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
        const int fd = ::open(sim.link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // Raw mode is needed because the frames are binary: a terminal's usual line handling could
        // echo, translate or hold back bytes.
        termios t{};
        QCOMPARE(::tcgetattr(fd, &t), 0);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B19200);
        QCOMPARE(::tcsetattr(fd, TCSANOW, &t), 0);
        // Address 5 gives 5*4+3 = 0x17 for the reset frame, and 0x57 once the sequence bit 0x40 is
        // added. The request reads item 8 (F0 88), and its check byte CF brings the sum to 896, a
        // multiple of 128.
        const Bytes request = concat({kSyncBurst, {0x17, 0xC0, 0xA9}, {0x57, 0xE2, 0xF0, 0x88, 0xCF}});
        QCOMPARE(::write(fd, request.data(), request.size()), ssize_t(request.size()));
        Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The reply is 7 bytes and may arrive in pieces, so bytes are gathered until all are there
        // or five seconds are over. The short poll lets the loop look at the deadline again.
        while (got.size() < 7 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            uint8_t buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        ::close(fd);
        QCOMPARE(hex(got), QString("57 E4 F0 88 80 80 CD"));

        QVERIFY(sim.stop());
        // exists() follows symbolic links and is false for a dangling one, so isSymLink() is
        // needed as well to show that the link itself was removed.
        QVERIFY(!QFileInfo::exists(sim.link) && !QFileInfo(sim.link).isSymLink());
        const QString frames = sim.frames();
        QVERIFY(frames.contains("> 57 E2 F0 88 CF  [request] read general item 8"));
        QVERIFY(frames.contains("< 57 E4 F0 88 80 80 CD  [reply]"));
    }

    void serialAdapter_throughAPty_readsVersionAndIdentification_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("tunnelled");
        QTest::newRow("direct") << QStringList{} << false;
        // The program counts modules from 1, so 21 here is address 20 in the store and in the log.
        QTest::newRow("through a KV-1") << QStringList{"--interface", "kv1", "--module", "21"} << true;
    }
    void serialAdapter_throughAPty_readsVersionAndIdentification() {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, tunnelled);
        SimProcess sim(simArgs);
        QVERIFY2(sim.ready.startsWith("READY "), qPrintable(sim.ready));
        LinkOnSerial r(sim.link);
        QVERIFY2(r.port, r.error.c_str());
        if (tunnelled) {
            r.store.moduleAddress = 20;
            r.link.state().setTunnelling(true);
            r.link.state().interfaceToggle = 1;
        }
        QCOMPARE(hex(r.read({112, 0})), hex({112, 0, 3, 2, 0, 14}));
        QCOMPARE(text(r.read({112, 10}), 2), std::string("Demo layout"));
        QVERIFY(r.prompts.entries.empty());
        r.port->close();
        QVERIFY(sim.stop());
        QVERIFY(sim.frames().contains(tunnelled ? "[interface] tunnel to module 20: read general item 10"
                                                : "[request] read general item 10"));
    }

    void tarvexSim_refusesABadCommandLine() {
        QProcess sim;
        // The link path is given so that the unknown fault is the only thing wrong with the
        // command line.
        sim.start(TARVEX_SIM_PROGRAM, {"--link", "/tmp/unused", "--fault", "explode:1"});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(QString::fromUtf8(sim.readAllStandardError()).contains("unknown fault"));
    }
};

int runEndToEndTests(int argc, char** argv) {
    TestEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_EndToEnd.moc"
