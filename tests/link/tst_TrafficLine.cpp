// The traffic log window's line format: frames in, lines out.
#include "Frames.h"
#include "LinkTests.h"
#include "TrafficLine.h"
#include "TrafficLog.h"

#include <QtTest>

using namespace tarvex;

// Lets a whole frame be a column of the data table and be fetched again by QFETCH.
Q_DECLARE_METATYPE(tarvex::TrafficFrame)

namespace {

using D = TrafficFrame::Direction;
using S = TrafficFrame::Status;

// Encodes the data through interfaceFrame, so rows built with it also check the start byte, the
// top bits and the check byte. The helper below takes raw bytes and a status instead, so a row can
// hold a damaged or missing answer.
TrafficFrame out(std::vector<int> data, int toggle = 0) {
    return {D::ToInterface, interfaceFrame(data, toggle), S::Good};
}
TrafficFrame in(std::vector<uint8_t> bytes, S status = S::Good) { return {D::FromInterface, std::move(bytes), status}; }

}  // namespace

class TestTrafficLine : public QObject {
    Q_OBJECT
private slots:
    void line_data() {
        QTest::addColumn<TrafficFrame>("frame");
        QTest::addColumn<QString>("line");
        QTest::newRow("poll") << out({}) << "T \u2192 28 D8  poll";
        // The toggle adds 0x40 to the start byte, 28 to 68, and the check byte follows, D8 to 98.
        QTest::newRow("poll, toggle 1") << out({}, 1) << "T \u2192 68 98  poll";
        // Data bytes go out with the top bit set, 1 as 81 and 2 as 82, and the start byte is 28
        // plus the count: two bytes give 2A.
        QTest::newRow("ask version") << out({1, 2}) << "T \u2192 2A 81 82 D3  ask the bus protocol version";
        QTest::newRow("ask type") << out({1, 10}) << "T \u2192 2A 81 8A CB  ask the interface type";
        QTest::newRow("transparent mode") << out({1, 5, 16}) << "T \u2192 2B 81 85 90 BF  switch to Transparent Mode";
        QTest::newRow("tunnelled read") << out({0, 97, 96, 112, 5})
                                        << "T \u2192 2D 80 E1 E0 F0 85 9D  to board 1: read general item 5";
        // Eight data bytes start with 00, not with 28 plus the count. The 3 after 112 is the
        // second part of the board's address, shown as 0.3.
        QTest::newRow("tunnelled, eXtended") << out({0, 96, 112, 3, 0, 1, 4, 2})
                                             << "T \u2192 00 80 E0 F0 83 80 81 84 82 A6  to board 0.3: immediate command";
        QTest::newRow("tunnelled, empty") << out({0, 96, 96}) << "T \u2192 2B 80 E0 E0 95  to board 0: empty request";
        QTest::newRow("pellam broadcast") << out({0, 98, 8, 0, 0}) << "T \u2192 2D 80 E2 88 80 80 E9  Pellam broadcast, address group 2";
        QTest::newRow("unknown request") << out({3, 4}) << "T \u2192 2A 83 84 CF";
        QTest::newRow("answer") << in({0x2A, 0x81, 0x82, 0xD3}) << "T \u2190 2A 81 82 D3  answer (2 data bytes)";
        // The answer repeats the two bytes asked with, 81 82, and the version follows. In the type
        // answer below, the type comes between them: 82 reads as type 2.
        QTest::newRow("version answer") << in({0x2C, 0x81, 0x82, 0x99, 0xA1, 0x97})
                                        << "T \u2190 2C 81 82 99 A1 97  bus protocol version 3.141";
        QTest::newRow("type answer") << in({0x2D, 0x81, 0x8A, 0x82, 0x99, 0xA1, 0x8C})
                                     << "T \u2190 2D 81 8A 82 99 A1 8C  interface type 2, version 3.141";
        QTest::newRow("board reply") << in({0x2B, 0x80, 0xE1, 0x90, 0xE4}) << "T \u2190 2B 80 E1 90 E4  reply from board 1";
        // The same bytes as the plain answer except for the last, D4 in place of D3; the note
        // after the bytes replaces the usual description.
        QTest::newRow("bad check") << in({0x2A, 0x81, 0x82, 0xD4}, S::BadCheck)
                                   << "T \u2190 2A 81 82 D4  !! bad check byte";
        QTest::newRow("too long") << in({0x17, 0x81}, S::TooLong) << "T \u2190 17 81  !! longer than an answer can be";
        QTest::newRow("cut short") << in({0x2A, 0x81}, S::Incomplete) << "T \u2190 2A 81  !! cut short";
        // An incomplete frame reads as cut short only when some bytes came; with none the line
        // says that there was no answer.
        QTest::newRow("nothing came") << in({}, S::Incomplete) << "T \u2190  no answer";
    }
    void line() {
        QFETCH(TrafficFrame, frame);
        QFETCH(QString, line);
        // The stamp is passed in as a fixed "T", so the expected text does not depend on the
        // clock.
        QCOMPARE(QString::fromStdString(trafficLine(frame, "T")), line);
    }

    // The log keeps the plain line and the readable one together, also when
    // it drops its oldest lines.
    void log_keepsBothFormsInStep() {
        // Room for two lines, so the third frame below pushes out the first; the fixed time stamp
        // makes the readable lines predictable.
        TrafficLog log(2);
        log.setTimeStamps([] { return std::string("12:00:00.000"); });
        std::vector<std::string> heard;
        const ListenerHandle h = log.addListener([&](TrafficLog::Change, const std::string& l) { heard.push_back(l); });
        log.appendFrame("> 2858", out({}));
        log.appendFrame("< 2A1253", in({0x2A, 0x81, 0x82, 0xD3}));
        log.appendFrame("<", in({}, S::Incomplete));
        // The poll line must be gone from both lists. If only one list dropped it, the same
        // position would show two different frames.
        QCOMPARE(log.lines(), (std::deque<std::string>{"< 2A1253", "<"}));
        QCOMPARE(log.readableLines(), (std::deque<std::string>{"12:00:00.000 \u2190 2A 81 82 D3  answer (2 data bytes)",
                                                                "12:00:00.000 \u2190  no answer"}));
        // The listener was given the readable form when the line was added, so it still has the
        // poll that the log has since dropped.
        QCOMPARE(heard.front(), std::string("12:00:00.000 \u2192 28 D8  poll"));
        log.clear();
        QVERIFY(log.readableLines().empty());
    }

    void timeStamp_isHoursToMilliseconds() {
        const QString stamp = QString::fromStdString(localTimeStamp());
        // Only the shape can be checked, since the value changes with the time of day.
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(stamp).hasMatch(), qPrintable(stamp));
    }
};

TARVEX_LINK_SUITE(TestTrafficLine);
#include "tst_TrafficLine.moc"
