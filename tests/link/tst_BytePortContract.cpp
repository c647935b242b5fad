// One set of cases for every BytePort: the serial adapter on a pty served by
// tarvex-sim, the in-process simulated board, and the scripted test port
// answering through an in-process board. Each case holds for all three.
#include "BytePort.h"
#include "Frames.h"
#include "ProgramRig.h"
#include "ScriptedPort.h"
#include "SerialBytePort.h"
#include "SimulatedBoard.h"
#include "SimulatedBoardPort.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace tarvex;
using namespace tarvex::test;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kBaud = 19200;
constexpr Duration kByteTime = std::chrono::microseconds(11'000'000 / kBaud);

// The first request on a fresh line: burst, reset frame, then "read item 0"
// (the firmware version) asking for a reply.
Bytes versionRequest() {
    Bytes out(kLinkSyncBurst.begin(), kLinkSyncBurst.end());
    const auto reset = resetFrame(0);
    out.insert(out.end(), reset.begin(), reset.end());
    const int payload[] = {112, 0};
    const auto frame = directRequestFrame(0x40, 0, true, false, 0, payload);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// What a factory-fresh board answers to it.
Bytes expectedReply(const Bytes& request) {
    sim::SimulatedBoard board(0, sim::BoardMemory::factoryDefaults());
    board.feed(request);
    auto replies = board.takeReplies();
    return replies.size() == 1 ? replies[0] : Bytes{};
}

// A port with a board at its other end.
class Peer {
public:
    virtual ~Peer() = default;
    virtual BytePort& port() = 0;
    virtual TimePoint now() = 0;
    // The other end goes away (cable pulled, board process killed): at the
    // latest the next write or wait notices.
    virtual void goAway() = 0;
    bool ready = true;
};

class SerialPeer final : public Peer {
public:
    explicit SerialPeer(bool paced) {
        QStringList args{"--factory", "--baud", QString::number(kBaud)};
        if (paced) args << "--pace";
        const QString link = m_dir.path() + "/board";
        m_sim = std::make_unique<SimBoardProcess>(TARVEX_SIM_PROGRAM, link, args);
        std::string error;
        if (m_sim->ready) m_port = SerialBytePort::open(link.toStdString(), kBaud, error);
        ready = m_sim->ready && m_port;
    }
    BytePort& port() override { return *m_port; }
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void goAway() override {
        m_sim->kill();
        m_sim->process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimBoardProcess> m_sim;
    std::unique_ptr<SerialBytePort> m_port;
};

class SimulatedPeer final : public Peer {
public:
    explicit SimulatedPeer(bool paced) { make(paced, ""); }
    BytePort& port() override { return *m_port; }
    TimePoint now() override { return m_clock.now(); }
    // The line is cut the moment the tool next writes.
    void goAway() override { make(false, "disconnect:0"); }

private:
    void make(bool paced, const char* faults) {
        sim::LineConfig config;
        config.pace = paced;
        config.baud = kBaud;
        std::string error;
        config.faults = *sim::parseFaultSpec(faults, error);
        m_port = std::make_unique<sim::SimulatedBoardPort>(m_clock, config);
    }
    FakeClock m_clock;
    std::unique_ptr<sim::SimulatedBoardPort> m_port;
};

class ScriptedPeer final : public Peer {
public:
    explicit ScriptedPeer(bool paced) {
        m_port.setResponder([this, paced](std::span<const uint8_t> written) -> ScriptedPort::Bytes {
            if (m_gone) return {};
            m_board.feed(written);
            Bytes out;
            for (const auto& r : m_board.takeReplies()) out.insert(out.end(), r.begin(), r.end());
            if (!paced) return out;
            // One byte after the other at the line's rate.
            for (std::size_t i = 0; i < out.size(); ++i) m_port.queueAfter(kByteTime * long(i + 1), {out[i]});
            return {};
        });
    }
    BytePort& port() override { return m_port; }
    TimePoint now() override { return m_clock.now(); }
    // Nothing more comes, and the next wait finds the port gone.
    void goAway() override {
        m_gone = true;
        m_port.vanishOnWait("the adapter was unplugged");
    }

private:
    bool m_gone = false;
    FakeClock m_clock;
    ScriptedPort m_port{m_clock};
    sim::SimulatedBoard m_board{0, sim::BoardMemory::factoryDefaults()};
};

std::unique_ptr<Peer> makePeer(const QString& kind, bool paced) {
    if (kind == "serial") return std::make_unique<SerialPeer>(paced);
    if (kind == "simulated") return std::make_unique<SimulatedPeer>(paced);
    return std::make_unique<ScriptedPeer>(paced);
}

// Reads one reply frame: waits until each byte is there, until the deadline.
// The frame's length follows from its header byte.
Bytes readReply(Peer& peer, TimePoint deadline) {
    Bytes got;
    std::size_t need = 3;
    while (got.size() < need) {
        if (peer.port().bytesWaiting() == 0 && !peer.port().waitForBytes(deadline)) break;
        while (got.size() < need) {
            const auto b = peer.port().readByte();
            if (!b) break;
            got.push_back(*b);
            if (got.size() == 2) need = 2 + (got[1] & 0x0F) + ((got[1] & 0x10) ? 1 : 0) + 1;
        }
    }
    return got;
}

void addKinds() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"serial", "simulated", "scripted"}) QTest::newRow(kind) << QString(kind);
}

}  // namespace

class TestBytePortContract : public QObject {
    Q_OBJECT
private slots:
    void exchange_theReplyComesWhole_data() { addKinds(); }
    void exchange_theReplyComesWhole() {
        QFETCH(QString, kind);
        auto peer = makePeer(kind, false);
        QVERIFY(peer->ready);
        BytePort& port = peer->port();
        QVERIFY(port.isOpen());
        const Bytes request = versionRequest();
        QVERIFY(port.write(request));
        const Bytes reply = readReply(*peer, peer->now() + 2s);
        QCOMPARE(reply, expectedReply(request));
        QVERIFY(!reply.empty());
        QCOMPARE(port.bytesWaiting(), std::size_t(0));
        QVERIFY(port.isOpen());
    }

    void bytesArrivingInPieces_makeTheSameReply_data() { addKinds(); }
    void bytesArrivingInPieces_makeTheSameReply() {
        QFETCH(QString, kind);
        auto peer = makePeer(kind, true);
        QVERIFY(peer->ready);
        const Bytes request = versionRequest();
        QVERIFY(peer->port().write(request));
        QCOMPARE(readReply(*peer, peer->now() + 2s), expectedReply(request));
    }

    void timeOut_falseOnlyOnceTheDeadlineHasPassed_portStaysOpen_data() { addKinds(); }
    void timeOut_falseOnlyOnceTheDeadlineHasPassed_portStaysOpen() {
        QFETCH(QString, kind);
        auto peer = makePeer(kind, false);
        QVERIFY(peer->ready);
        // A request without the reply bit: the board stays silent.
        const int payload[] = {112, 0};
        Bytes request(kLinkSyncBurst.begin(), kLinkSyncBurst.end());
        const auto reset = resetFrame(0);
        request.insert(request.end(), reset.begin(), reset.end());
        const auto frame = directRequestFrame(0x40, 0, false, false, 0, payload);
        request.insert(request.end(), frame.begin(), frame.end());
        QVERIFY(peer->port().write(request));
        const TimePoint deadline = peer->now() + 100ms;
        QVERIFY(!peer->port().waitForBytes(deadline));
        QVERIFY(peer->now() >= deadline);
        QVERIFY(peer->port().isOpen());
        QCOMPARE(peer->port().bytesWaiting(), std::size_t(0));
    }

    void portVanishing_theWaitEndsAtOnceClosedWithAReason_data() { addKinds(); }
    void portVanishing_theWaitEndsAtOnceClosedWithAReason() {
        QFETCH(QString, kind);
        auto peer = makePeer(kind, false);
        QVERIFY(peer->ready);
        peer->goAway();
        (void)peer->port().write(versionRequest());  // may already fail
        const TimePoint deadline = peer->now() + 10s;
        QVERIFY(!peer->port().waitForBytes(deadline));
        QVERIFY(peer->now() < deadline);  // it did not wait for the deadline
        QVERIFY(!peer->port().isOpen());
        QVERIFY(!peer->port().lastError().empty());
        QVERIFY(!peer->port().write(versionRequest()));
    }
};

QTEST_GUILESS_MAIN(TestBytePortContract)
#include "tst_BytePortContract.moc"
