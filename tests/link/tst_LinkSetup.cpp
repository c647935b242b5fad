// The top strip's logic: ports, bit rates, address fields, eXtended
// addressing, switching tunnelling, Transparent Mode.
#include "LinkRig.h"
#include "LinkSetup.h"
#include "LinkTests.h"

#include <functional>
#include <memory>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Stands in for the system's serial ports. open() hands out a fresh ScriptedPort, or fails with
// the text in failWith if that is set.
struct FakeSource : PortSource {
    explicit FakeSource(FakeClock& c) : clock(c) {}
    std::vector<PortEntry> listPorts() override { return entries; }
    bool acceptsTypedPath() const override { return typedPaths; }
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override {
        // Noted before the failure check, so the list counts attempts and not successes. Tests use
        // it to tell a failed attempt from none at all.
        opened.push_back({path, baud});
        if (!failWith.empty()) {
            error = failWith;
            return nullptr;
        }
        auto p = std::make_unique<ScriptedPort>(clock);
        last = p.get();
        // The hook runs before the link gets the port, so answers queued in it are ready for the
        // first frame.
        if (setup) setup(*p);
        return p;
    }
    FakeClock& clock;
    // The first entry has a stable name and the second has none, which decides whether a lost port
    // can be recognised again. The last field is null here, and LinkSetup fills in the source when
    // it lists the entries.
    std::vector<PortEntry> entries{{"ttyUSB0", "/dev/ttyUSB0", "FT232R", "/dev/serial/by-id/usb-FTDI-A1", nullptr},
                                   {"ttyACM0", "/dev/ttyACM0", "", "", nullptr}};
    bool typedPaths = true;
    std::string failWith;
    std::vector<std::pair<std::string, int>> opened;
    // Not owned. The port belongs to whoever received it from open(), and the next successful
    // open() makes this point to the newer one.
    ScriptedPort* last = nullptr;
    std::function<void(ScriptedPort&)> setup;
};

// Members are built in the order declared, and each is handed the ones it depends on: link gets
// store, clock and prompts, source gets clock, and setup gets link. Keep that order, which also
// destroys setup and link before the things they use.
struct SetupRig {
    ConfigurationStore store;
    FakeClock clock;
    RecordingPrompts prompts;
    Link link{store, clock, prompts};
    FakeSource source{clock};
    LinkSetup setup{link};
    int refreshes = 0;
    RefreshList recorded;

    SetupRig() {
        initialiseStore(store);
        setup.addPortSource(source);
        setup.setAddressDisplayRefresh([this] { ++refreshes; });
        setup.recordRefreshesInto(&recorded);
        // Fills the list without opening a port. It doesn't count as an address refresh, so the
        // tests can expect refreshes to start at 0.
        setup.refreshPortList();
    }
    // Opens the first entry with the given answers queued, one per frame written.
    void openWithAnswers(std::vector<Bytes> answers) {
        // The answers are captured by value because the hook outlives this call. It also stays
        // installed, so a later open queues the same answers again on the new port. Once they are
        // used up, further frames get no answer.
        source.setup = [answers](ScriptedPort& p) {
            for (const auto& a : answers) p.replyAfterNextWrite(a);
        };
        // On failure this returns from the helper only, and the calling test carries on.
        QVERIFY(setup.choosePort(0));
    }
    // Needs a successful open first, since last starts as null.
    ScriptedPort& port() { return *source.last; }
    QStringList shown() const {
        QStringList s;
        for (const auto& t : prompts.texts()) s << QString::fromStdString(t);
        return s;
    }
};

// The answer repeats the query's 1 and 2 and adds the version. Each byte stands for two octal
// digits: 0x1A and 0x00 read as 32 and 00, which makes 3200.
Bytes versionAnswer(uint8_t hi, uint8_t lo) { return interfaceAnswer({1, 2, hi, lo}); }
Bytes typeAnswer(int type, uint8_t hi, uint8_t lo) { return interfaceAnswer({1, 10, type, hi, lo}); }
const Bytes kAck = interfaceAnswer({});

}  // namespace

// Drives LinkSetup without a window or a device and checks what it opens, writes and asks. A
// recurring rule is that kLinkUnsynchronised makes the next direct request start with a burst and
// a reset frame. Several tests first set linkSequence to another value, so that a change to this
// mark, or its absence, can be seen.
class TestLinkSetup : public QObject {
    Q_OBJECT
private slots:
    void startUp_listsEntries_noPortOpen_requestNeedsAPort() {
        SetupRig r;
        QCOMPARE(r.setup.ports().size(), std::size_t(2));
        QCOMPARE(r.setup.ports()[0].source, static_cast<PortSource*>(&r.source));
        QCOMPARE(QString::fromStdString(r.setup.ports()[0].stableName), QString("/dev/serial/by-id/usb-FTDI-A1"));
        QVERIFY(r.source.opened.empty());
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        QCOMPARE(r.shown(), QStringList{"Select communications port"});
    }

    void choosingAPort_opensAt19200_marksUnsynchronised() {
        SetupRig r;
        r.link.state().linkSequence = 0x00;
        QVERIFY(r.setup.choosePort(1));
        QCOMPARE(r.source.opened.back(), (std::pair<std::string, int>{"/dev/ttyACM0", 19200}));
        QVERIFY(r.link.portOpen());
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
    }

    void portThatCannotBeOpened_saysWhy_staysClosed_toolUsable() {
        SetupRig r;
        r.source.failWith = "Permission denied: your user must be allowed to use serial ports (dialout group)";
        QVERIFY(!r.setup.choosePort(0));
        QVERIFY(!r.link.portOpen());
        QCOMPARE(r.prompts.entries.at(0).icon, PromptIcon::Exclamation);
        QCOMPARE(r.shown(), QStringList{"Cannot open the communications port /dev/ttyUSB0\r\nPermission denied: your "
                                        "user must be allowed to use serial ports (dialout group)"});
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        // A failed open must not stick. Once the source can open the port, the same call on the
        // same entry works without listing the ports again.
        r.source.failWith.clear();
        QVERIFY(r.setup.choosePort(0));  // plugged in / permission granted: works again
    }

    void bitRate_withChosenPort_reopensAtNewRate_unsynchronised() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        r.link.state().linkSequence = 0x40;
        // The argument is an index into the bit rates, where 0 is 9600 and 2 is 38400. The rate is
        // given to a port when it is opened, so a change means opening the chosen port again, and
        // the link has to be synchronised anew.
        r.setup.chooseBitRate(2);
        QCOMPARE(r.source.opened.size(), std::size_t(2));
        QCOMPARE(r.source.opened.back(), (std::pair<std::string, int>{"/dev/ttyUSB0", 38400}));
        QVERIFY(r.link.portOpen());
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
        r.setup.chooseBitRate(0);
        QCOMPARE(r.source.opened.back().second, 9600);
    }

    void bitRate_withoutPort_onlyStoresTheSetting() {
        SetupRig r;
        // Without a chosen port there is nothing to reopen. The index is kept and takes effect at
        // the next choosePort.
        r.setup.chooseBitRate(0);
        QVERIFY(r.source.opened.empty());
        QVERIFY(!r.link.portOpen());
        QCOMPARE(r.setup.bitRate(), 0);
        QCOMPARE(QString(kBitRates[0].settings), QString("9600,o,8,1"));
        QVERIFY(r.setup.choosePort(0));
        QCOMPARE(r.source.opened.back().second, 9600);
    }

    // Adapters come and go while the window shows the list: nothing is
    // opened by following the list, and an unplugged adapter that comes back
    // under its stable name (even as another ttyUSBn) is opened again.
    void followingTheList_opensNothing_reopensTheSameAdapterOnly() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        r.setup.chooseBitRate(2);
        // Two opens so far: the first choice and the reopening at 38400. The count must stay there
        // for as long as the list is only followed.
        const std::size_t opens = r.source.opened.size();

        r.source.entries.push_back({"ttyUSB1", "/dev/ttyUSB1", "CP2102", "/dev/serial/by-id/usb-SiLabs-B2", nullptr});
        PortListChange change = r.setup.followPortList();
        QCOMPARE(change.added.size(), std::size_t(1));
        QVERIFY(change.removed.empty());
        QCOMPARE(r.setup.ports().size(), std::size_t(3));
        QVERIFY(r.link.portOpen());  // the open port is left alone
        QCOMPARE(r.source.opened.size(), opens);
        QVERIFY(!r.setup.chosenPortLost());

        // The device fails and also leaves the list. The lost choice is remembered, so that the
        // adapter can be found when it comes back.
        r.port().vanish();
        r.source.entries.erase(r.source.entries.begin());
        change = r.setup.followPortList();
        QCOMPARE(change.removed.size(), std::size_t(1));
        QVERIFY(r.setup.chosenPortLost());
        QVERIFY(!r.setup.reopenReturnedPort());  // not back yet
        QCOMPARE(r.source.opened.size(), opens);

        // Another adapter taking the old path is not the lost one.
        r.source.entries.push_back({"ttyUSB0", "/dev/ttyUSB0", "PL2303", "/dev/serial/by-id/usb-Prolific-C3", nullptr});
        r.setup.followPortList();
        // The path matches the lost port but the stable name doesn't. Matching by path would
        // connect the link to a different device.
        QVERIFY(!r.setup.reopenReturnedPort());

        r.source.entries.push_back({"ttyUSB2", "/dev/ttyUSB2", "FT232R", "/dev/serial/by-id/usb-FTDI-A1", nullptr});
        r.setup.followPortList();
        QVERIFY(r.setup.reopenReturnedPort());
        // The stable name led to the new path ttyUSB2, and the chosen rate of 38400 outlived the
        // loss. As after any other open, the link starts unsynchronised.
        QCOMPARE(r.source.opened.back(), (std::pair<std::string, int>{"/dev/ttyUSB2", 38400}));
        QVERIFY(r.link.portOpen());
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
        QVERIFY(!r.setup.chosenPortLost());
        QVERIFY(r.prompts.entries.empty());
    }

    // A typed path (a pseudo-terminal link) is in no list: it is tried as it
    // is, quietly, until it opens again; a port chosen from the list is not.
    void lostTypedPath_isTriedAsItIs() {
        SetupRig r;
        QVERIFY(r.setup.choosePath("/tmp/board/tty"));
        r.port().vanish();
        QVERIFY(r.setup.chosenPortLost());
        r.source.failWith = "No such file or directory";
        // This failure gives no prompt, unlike one in choosePort. The path stays marked as lost,
        // so a later attempt can still succeed.
        QVERIFY(!r.setup.reopenReturnedPort());
        QVERIFY(r.setup.chosenPortLost());
        r.source.failWith.clear();
        QVERIFY(r.setup.reopenReturnedPort());
        QCOMPARE(r.source.opened.back().first, std::string("/tmp/board/tty"));
        QVERIFY(r.link.portOpen());
        QVERIFY(r.prompts.entries.empty());

        // Such a port can be found only through the list. With its entry gone there is nothing to
        // open, and the unchanged count below shows that no attempt was made.
        QVERIFY(r.setup.choosePort(1));  // listed, no stable name, and gone from the list
        r.port().vanish();
        r.source.entries.pop_back();
        r.setup.followPortList();
        const std::size_t opens = r.source.opened.size();
        QVERIFY(!r.setup.reopenReturnedPort());
        QCOMPARE(r.source.opened.size(), opens);
    }

    // Closing on purpose (Refresh, no port chosen) is not a lost port.
    void closedByTheUser_isNotLost() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        // closePort and refreshPortList both give up the choice on purpose. If it still counted as
        // lost, the port would be opened again behind the user's back.
        r.setup.closePort();
        QVERIFY(!r.setup.chosenPortLost());
        QVERIFY(!r.setup.reopenReturnedPort());
        QVERIFY(r.setup.choosePort(1));
        r.setup.refreshPortList();
        QVERIFY(!r.setup.chosenPortLost());
    }

    // A returning adapter that still cannot be opened (permissions not yet
    // set by the system) is tried again quietly on the next list.
    void returningPortThatFailsToOpen_isTriedAgainQuietly() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        r.port().vanish();
        r.source.failWith = "Permission denied";
        // The adapter is still listed under its stable name, so an attempt is made and fails. It
        // has to stay lost, or the next attempt would not be made.
        QVERIFY(!r.setup.reopenReturnedPort());
        QVERIFY(r.setup.chosenPortLost());
        QVERIFY(r.prompts.entries.empty());
        r.source.failWith.clear();
        QVERIFY(r.setup.reopenReturnedPort());
        QVERIFY(r.link.portOpen());
    }

    void refresh_closesThePort() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        r.setup.refreshPortList();
        QVERIFY(!r.link.portOpen());
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        QCOMPARE(r.shown(), QStringList{"Select communications port"});
        // Nothing is chosen in the new list: a bit-rate change stays closed too.
        r.setup.chooseBitRate(2);
        QCOMPARE(r.source.opened.size(), std::size_t(1));
        QVERIFY(!r.link.portOpen());
        QVERIFY(!r.setup.chosenPort());
    }

    void typedPath_opensThroughTheSourceTakingPaths() {
        SetupRig r;
        QVERIFY(r.setup.choosePath("/dev/pts/7"));
        QCOMPARE(r.source.opened.back().first, std::string("/dev/pts/7"));
        QVERIFY(r.setup.choosePath("/dev/serial/by-id/usb-FTDI-A1"));  // a listed stable name keeps its entry
        QCOMPARE(r.source.opened.back().first, std::string("/dev/ttyUSB0"));
        // With no source that takes typed paths, an unlisted path is refused. The port that was
        // opened just before is closed all the same.
        r.source.typedPaths = false;
        QVERIFY(!r.setup.choosePath("/dev/pts/8"));
        QVERIFY(!r.link.portOpen());
    }

    void bitRateFrame_toggledByDoubleClick() {
        SetupRig r;
        QVERIFY(!r.setup.bitRateFrameVisible());
        r.setup.toggleBitRateFrame();
        QVERIFY(r.setup.bitRateFrameVisible());
        r.setup.toggleBitRateFrame();
        QVERIFY(!r.setup.bitRateFrameVisible());
    }

    // The field shows the module address plus the numbering base. With base 1 it runs from 1 to
    // 16, or to 32 when tunnelling. Input outside the range moves to the nearest end, so 40
    // becomes 16 and is stored as 15.
    void moduleAddressField_limits_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<bool>("tunnelling");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("module");
        QTest::newRow("base 1, 0 -> 1") << 1 << false << 0 << 1 << 0;
        QTest::newRow("base 1, 40 -> 16") << 1 << false << 40 << 16 << 15;
        QTest::newRow("base 1 tunnelling, 40 -> 32") << 1 << true << 40 << 32 << 31;
        QTest::newRow("base 0, 7 stays") << 0 << false << 7 << 7 << 7;
        QTest::newRow("base 0, -3 -> 0") << 0 << false << -3 << 0 << 0;
    }
    void moduleAddressField_limits() {
        QFETCH(int, base);
        QFETCH(bool, tunnelling);
        QFETCH(int, typed);
        QFETCH(int, shown);
        QFETCH(int, module);
        SetupRig r;
        r.store.numberingBase = uint8_t(base);
        r.link.state().setTunnelling(tunnelling);
        r.link.state().linkSequence = 0x40;
        // The return value is what the field should now show, which differs from the typed number
        // if that had to be moved into range.
        QCOMPARE(r.setup.commitModuleAddressField(typed), shown);
        QCOMPARE(int(r.store.moduleAddress), module);
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
        QCOMPARE(r.refreshes, 1);
        QVERIFY(r.recorded.contains(Refresh::AddressDisplays));
    }

    // Stored extended addresses run from 0 to 95, so the field ends at 95 with base 0 and at 96
    // with base 1. Spinner value 11 is stored as 10. Unlike the module address, a change here
    // leaves the sequence at 0x40, so it calls for no new burst.
    void extendedAddressField_limits_doesNotUnsynchronise() {
        SetupRig r;
        r.store.numberingBase = 0;
        r.link.state().linkSequence = 0x40;
        QCOMPARE(r.setup.commitExtendedAddressField(200), 95);
        QCOMPARE(int(r.store.extendedAddress), 95);
        r.store.numberingBase = 1;
        QCOMPARE(r.setup.commitExtendedAddressField(0), 1);
        QCOMPARE(int(r.store.extendedAddress), 0);
        r.setup.extendedAddressSpinnerChanged(11);
        QCOMPARE(int(r.store.extendedAddress), 10);
        QCOMPARE(int(r.link.state().linkSequence), 0x40);
        QCOMPARE(r.setup.extendedAddressMax(), 96);
    }

    // The stored address counts from 0 whatever the base is. A new base moves only the displayed
    // values: a stored 4 shows as 5 with base 1 and as 4 with base 0. The change must not write
    // the field back to the store.
    void numberingBase_movesRangesAndFields() {
        SetupRig r;
        r.store.moduleAddress = 4;
        r.store.numberingBase = 1;
        QCOMPARE(r.setup.moduleAddressField(), 5);
        QCOMPARE(r.setup.moduleAddressMax(), 16);
        r.store.numberingBase = 0;
        r.setup.numberingBaseChanged();
        QCOMPARE(r.setup.moduleAddressField(), 4);
        QCOMPARE(r.setup.moduleAddressMin(), 0);
        QCOMPARE(r.setup.moduleAddressMax(), 15);
        QCOMPARE(int(r.store.moduleAddress), 4);
    }

    void addressChange_repeatsBurstAndResetFrame() {
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        // With bidirectional mode off, the requests succeed although no answers are queued.
        r.link.state().setBidirectional(false);
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        r.setup.moduleAddressSpinnerChanged(4);  // base 1: module 3
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        const auto& w = r.port().writes();
        QCOMPARE(w.size(), std::size_t(3));
        // The new address makes the link start over: twelve bytes of burst and reset frame for
        // module 3, then the request from index 12. Its first byte combines 0x40, the sequence
        // value after a reset, with the address times four: 0x40 + 12 + 3 = 0x4F.
        QCOMPARE(hex(Bytes(w[2].begin(), w[2].begin() + 12)), hex(syncAndReset(3)));
        QCOMPARE(int(w[2][12]), 0x40 + 3 * 4 + 3);
    }

    void burstAndResetFrame_followEachResynchronisingEvent_data() {
        QTest::addColumn<int>("event");
        QTest::newRow("port chosen again") << 0;
        QTest::newRow("bit rate changed") << 1;
        QTest::newRow("module address typed") << 2;
    }
    void burstAndResetFrame_followEachResynchronisingEvent() {
        QFETCH(int, event);
        SetupRig r;
        QVERIFY(r.setup.choosePort(0));
        r.link.state().setBidirectional(false);
        // Two requests take the link past the burst that follows opening, so a burst in the last
        // write must come from the event.
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        if (event == 0) QVERIFY(r.setup.choosePort(0));
        if (event == 1) r.setup.chooseBitRate(2);
        if (event == 2) r.setup.commitModuleAddressField(1);  // same value: still unsynchronised
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        // A bit-rate change opens a new ScriptedPort, so port() has to be called after the event
        // to find the right writes.
        const Bytes last = r.port().writes().back();
        QCOMPARE(hex(last), hex(concat({syncAndReset(0), directRequestFrame(0x40, 0, false, false, 0,
                                                                             std::vector<int>{96, 1})})));
    }

    // The return value is the state the tick box should show, not success: false after Cancel and
    // also after unticking. Only ticking asks the question, and its answer has to be queued before
    // the call.
    void extendedAddressing_questionCancelUnticks_okShowsChannelNumber() {
        SetupRig r;
        r.prompts.answers.push_back(PromptAnswer::Cancel);
        QVERIFY(!r.setup.setExtendedAddressing(true));
        QCOMPARE(r.prompts.entries.at(0).text, std::string("eXtended Addressing is intended for\r\nexperienced users only!"));
        QVERIFY(r.prompts.entries.at(0).question);
        QCOMPARE(r.prompts.entries.at(0).icon, PromptIcon::Exclamation);
        QVERIFY(!r.link.state().extendedAddressing());
        QCOMPARE(QString::fromStdString(r.setup.addressCaption()), QString("Module Address"));
        QVERIFY(!r.setup.extendedAddressVisible());

        r.prompts.answers.push_back(PromptAnswer::Ok);
        QVERIFY(r.setup.setExtendedAddressing(true));
        QCOMPARE(QString::fromStdString(r.setup.addressCaption()), QString("Channel Number"));
        QVERIFY(r.setup.extendedAddressVisible());
        QVERIFY(!r.setup.setExtendedAddressing(false));
        QCOMPARE(r.prompts.entries.size(), std::size_t(2));  // unticking asks nothing
        QCOMPARE(r.refreshes, 3);
    }

    void tunnellingOn_withoutPort_unticksWithMessage() {
        SetupRig r;
        QVERIFY(!r.setup.setTunnelling(true));
        QVERIFY(!r.link.state().tunnelling());
        QCOMPARE(r.shown(), QStringList{"Select communications port"});
        QCOMPARE(r.prompts.entries[0].icon, PromptIcon::Exclamation);
    }

    // Switching on takes three frames: an empty poll, the version query 1, 2 and a closing poll.
    // The limit is 3200, and 3177 is the version right below it, because the digits are octal:
    // 0x19 0x3F is followed by 0x1A 0x00.
    void tunnellingOn_versionCheck_data() {
        QTest::addColumn<std::vector<Bytes>>("answers");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("framesWritten");
        QTest::newRow("3200 accepted") << std::vector<Bytes>{kAck, versionAnswer(0x1A, 0x00), kAck} << true
                                       << QStringList() << 3;
        QTest::newRow("3177 refused") << std::vector<Bytes>{kAck, versionAnswer(0x19, 0x3F), kAck} << false
                                      << QStringList{"Your system does not support this function\r\nProtocol = 3.177"}
                                      << 3;
        QTest::newRow("wrong shape") << std::vector<Bytes>{kAck, interfaceAnswer({1, 3, 0x1A, 0}), kAck} << false
                                     << QStringList{"Your system does not support this function"} << 3;
        // Silence at the first poll ends the procedure after one frame. Silence at the query
        // doesn't, and the closing poll is still sent.
        QTest::newRow("no answer to the poll") << std::vector<Bytes>{} << false
                                               << QStringList{"No answer from Corvan"} << 1;
        // The empty Bytes keeps the query's place in the queue, so that kAck goes to the third
        // frame and not to the second.
        QTest::newRow("no answer to the version query")
            << std::vector<Bytes>{kAck, Bytes{}, kAck} << false << QStringList{"No answer from Corvan"} << 3;
    }
    void tunnellingOn_versionCheck() {
        QFETCH(std::vector<Bytes>, answers);
        QFETCH(bool, ticked);
        QFETCH(QStringList, messages);
        QFETCH(int, framesWritten);
        SetupRig r;
        r.openWithAnswers(answers);
        // Starting from 0, a first frame of 68 98 shows that the procedure sets the toggle itself.
        // The three frames then carry 1, 0 and 1.
        r.link.state().interfaceToggle = 0;
        QCOMPARE(r.setup.setTunnelling(true), ticked);
        QCOMPARE(r.link.state().tunnelling(), ticked);
        QCOMPARE(r.shown(), messages);
        const auto& w = r.port().writes();
        QCOMPARE(int(w.size()), framesWritten);
        QCOMPARE(hex(w[0]), QString("68 98"));  // toggle set to 1 first
        if (framesWritten == 3) {
            QCOMPARE(hex(w[1]), hex(interfaceFrame(std::vector<int>{1, 2}, 0)));
            QCOMPARE(hex(w[2]), QString("68 98"));
        }
        // The display follows the result: tunnelling hides the Transparent Mode button and widens
        // the address field from 16 to 32. A refusal leaves both as they were.
        QCOMPARE(r.setup.transparentModeButtonVisible(), !ticked);
        QCOMPARE(r.setup.moduleAddressMax(), ticked ? 32 : 16);
    }

    // Field value 21 is module 20, which is valid only while tunnelling. Switching off moves it
    // down to 16, module 15, the highest address left. The link is marked unsynchronised too,
    // since requests go out directly again.
    void tunnellingOff_pullsAddressBack_showsButton_unsynchronises() {
        SetupRig r;
        r.openWithAnswers({kAck, versionAnswer(0x1A, 0x00), kAck});
        QVERIFY(r.setup.setTunnelling(true));
        QCOMPARE(r.setup.commitModuleAddressField(21), 21);  // base 1: module 20
        r.link.state().linkSequence = 0x40;
        QVERIFY(!r.setup.setTunnelling(false));
        QCOMPARE(r.setup.moduleAddressField(), 16);
        QCOMPARE(int(r.store.moduleAddress), 15);
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
        QVERIFY(r.setup.transparentModeButtonVisible());
        QCOMPARE(r.setup.moduleAddressMax(), 16);
    }

    // 0x19 is octal 31 and 0x3F is octal 77, which makes 3177. The text splits off the thousands
    // and prints the rest without leading zeros, so 3005 becomes 3.5 and not 3.005.
    void versionArithmetic() {
        QCOMPARE(octalDigitsVersion(0x1A, 0x00), 3200);
        QCOMPARE(octalDigitsVersion(0x19, 0x3F), 3177);
        QCOMPARE(QString::fromStdString(versionText(3177)), QString("3.177"));
        QCOMPARE(QString::fromStdString(versionText(3105)), QString("3.105"));
        QCOMPARE(QString::fromStdString(versionText(3005)), QString("3.5"));
    }

    // Type 2 needs version 1020, type 10 needs 1030, and type 3 is switched even at version 0. In
    // octal, 1017 comes right before 1020 and 1027 right before 1030, so the rows pin down each
    // limit exactly.
    void transparentMode_perInterfaceType_data() {
        QTest::addColumn<Bytes>("typeReply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("switched");
        // versions: 1020 = 0x08 0x10, 1017 = 0x08 0x0F, 1030 = 0x08 0x18, 1027 = 0x08 0x17
        QTest::newRow("KV-1 1020") << typeAnswer(2, 0x08, 0x10) << "Your KV-1 has been put in Transparent Mode" << true;
        QTest::newRow("KV-1 1017") << typeAnswer(2, 0x08, 0x0F) << "Your KV-1 does not support this function" << false;
        QTest::newRow("KV-2 any") << typeAnswer(3, 0x00, 0x00) << "Your KV-2 has been put in Transparent Mode" << true;
        QTest::newRow("Brenn 1030") << typeAnswer(10, 0x08, 0x18) << "Your Brenn has been put in Transparent Mode"
                                    << true;
        QTest::newRow("Brenn 1027") << typeAnswer(10, 0x08, 0x17) << "Your Brenn does not support this function"
                                    << false;
        QTest::newRow("other type") << typeAnswer(5, 0x20, 0x00) << "Your system does not support this function"
                                    << false;
        // Four values arrive where a type answer has five. The type 2 in it is not used, so the
        // general message appears and not the one naming the KV-1.
        QTest::newRow("wrong shape") << interfaceAnswer({1, 10, 2, 8}) << "Your system does not support this function"
                                     << false;
    }
    void transparentMode_perInterfaceType() {
        QFETCH(Bytes, typeReply);
        QFETCH(QString, message);
        QFETCH(bool, switched);
        SetupRig r;
        // protocol 3177: below 3200, so no question
        r.openWithAnswers({kAck, versionAnswer(0x19, 0x3F), typeReply, kAck});
        // A fixed start, because the comparisons below expect toggle 0 in the third frame and
        // toggle 1 in the fourth.
        r.link.state().interfaceToggle = 0;
        r.setup.activateTransparentMode();
        QCOMPARE(r.shown(), QStringList{message});
        QCOMPARE(r.prompts.entries[0].icon, switched ? PromptIcon::Information : PromptIcon::Exclamation);
        const auto& w = r.port().writes();
        QCOMPARE(w.size(), std::size_t(4));
        QCOMPARE(hex(w[2]), hex(interfaceFrame(std::vector<int>{1, 10}, 0)));
        // The last frame is either the switching command 1, 5, 16 or an empty poll, so both
        // outcomes take four frames.
        QCOMPARE(hex(w[3]), switched ? hex(interfaceFrame(std::vector<int>{1, 5, 16}, 1)) : QString("68 98"));
        QVERIFY(!r.link.state().tunnelling());
    }

    // 0x1A 0x01 reads as 3201, which is not below 3200, so an empty poll and then the question
    // follow the version query. No ends it after these three frames and leaves the type answer
    // unused. Yes adds the type query and the switching command, five frames in all.
    void transparentMode_tunnellingCapableSystem_asksFirst() {
        for (PromptAnswer a : {PromptAnswer::No, PromptAnswer::Yes}) {
            SetupRig r;
            r.openWithAnswers({kAck, versionAnswer(0x1A, 0x01), kAck, typeAnswer(3, 0, 0), kAck});
            r.prompts.answers.push_back(a);
            r.setup.activateTransparentMode();
            QVERIFY(r.prompts.entries.at(0).question);
            QCOMPARE(r.prompts.entries.at(0).text,
                     std::string("Your Corvan system supports Tarvex Tunneling\r\nWe recommend to use the Corvan "
                                 "Tunneling option instead\r\nDo you still want to activate Transparant Mode?"));
            if (a == PromptAnswer::No) {
                QCOMPARE(r.port().writes().size(), std::size_t(3));
                QCOMPARE(r.prompts.entries.size(), std::size_t(1));
            } else {
                QCOMPARE(r.port().writes().size(), std::size_t(5));
                QCOMPARE(r.prompts.entries.back().text, std::string("Your KV-2 has been put in Transparent Mode"));
            }
        }
    }

    // The port goes away mid-procedure: one message, and nothing more is sent
    // or asked.
    void portLostDuringTheChecks_reportedOnce_procedureStops_data() {
        QTest::addColumn<bool>("transparentMode");
        QTest::addColumn<std::vector<Bytes>>("answers");
        QTest::addColumn<int>("framesWritten");
        QTest::newRow("tunnelling, at the version query") << false << std::vector<Bytes>{kAck} << 2;
        QTest::newRow("Transparent Mode, at the poll before the question")
            << true << std::vector<Bytes>{kAck, versionAnswer(0x1A, 0x00)} << 3;
    }
    void portLostDuringTheChecks_reportedOnce_procedureStops() {
        QFETCH(bool, transparentMode);
        QFETCH(std::vector<Bytes>, answers);
        QFETCH(int, framesWritten);
        SetupRig r;
        r.openWithAnswers(answers);
        // The prepared answers are used up first, and the frame after them loses the port. With
        // one answer that is the second frame, with two it is the third.
        r.port().vanishOnWait();  // the first answer that has to be waited for never comes
        if (transparentMode)
            r.setup.activateTransparentMode();
        else
            QVERIFY(!r.setup.setTunnelling(true));
        // The steps after the loss must stop without adding a prompt of their own, such as the one
        // for no answer or for an unsupported system.
        QCOMPARE(r.shown(),
                 QStringList{"The communications port is no longer available\r\nThe device was removed"});
        QCOMPARE(int(r.port().writes().size()), framesWritten);
        QVERIFY(!r.link.state().tunnelling());
        QVERIFY(!r.link.portOpen());
    }

    void transparentMode_withoutPort_orSilentInterface() {
        SetupRig r;
        r.setup.activateTransparentMode();
        QCOMPARE(r.shown(), QStringList{"Select communications port"});
        // Clears the first half's prompt, so that the comparison below sees only what the silent
        // interface causes.
        r.prompts.clear();
        r.openWithAnswers({});
        r.setup.activateTransparentMode();
        QCOMPARE(r.shown(), QStringList{"No answer from Corvan"});
        // One frame only: an interface that doesn't answer the poll isn't asked for its version or
        // type.
        QCOMPARE(r.port().writes().size(), std::size_t(1));
    }
};

TARVEX_LINK_SUITE(TestLinkSetup);
#include "tst_LinkSetup.moc"
