/*
 * Exercises the table behind the general settings page. A control name leads through
 * generalPageField to a GeneralFieldRow, whose functions give the allowed range, write a value to
 * the store and read back the text or value to show. The commit tests start from given settings,
 * call the row once and compare the whole GeneralSettings, so a commit that also touches a
 * neighbouring setting fails. Further tests check what a row hides, what it asks to confirm and
 * what is redrawn afterwards.
 */
#include "GeneralPageFields.h"
#include "TestRunners.h"

#include <QtTest>

#include <functional>

using namespace tarvex;

// Makes the type usable as a column in addColumn and QFETCH, which carry values by their meta
// type. The macro has to stand at global scope, outside the unnamed namespace below, which is why
// the type name is written in full.
Q_DECLARE_METATYPE(tarvex::GeneralSettings)
Q_DECLARE_METATYPE(tarvex::RefreshList)

namespace {

// The start-up settings, changed by edit.
GeneralSettings with(const std::function<void(GeneralSettings&)>& edit) {
    // Built by its default constructor and not by initialiseStore, so the expected settings in the
    // tables rest on the default values of the members.
    GeneralSettings g;
    edit(g);
    return g;
}

// A name missing from the table ends the whole test program through qFatal, with the name in the
// message, instead of using a null pointer. The reference points to the table's own row, so its
// address can be compared.
const GeneralFieldRow& row(const char* name) {
    const GeneralFieldRow* r = generalPageField(name);
    if (!r) qFatal("no row %s", name);
    return *r;
}

// Only the settings and the numbering base are set; the rest keeps its member defaults. The base
// matters because the Pellam and module addresses and the pin ranges in tooltips are shown
// relative to it.
ConfigurationStore storeWith(const GeneralSettings& g, int base) {
    ConfigurationStore s;
    s.general = g;
    s.numberingBase = static_cast<uint8_t>(base);
    return s;
}

}  // namespace

class TestGeneralPageFields : public QObject {
    Q_OBJECT
private slots:
    // Every control of the page finds its row by its objectName; a name past
    // a group's end or an option id the group lacks finds none.
    void names_data() {
        // Several names may lead to one row: a text field and its spinner, or the numbered
        // controls of a group. The number in brackets is an option id and not a position, so
        // parity has 0, 2 and 3 but no 1. An empty second column means that no row is found.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row");
        QTest::newRow("id string") << "TextGenIDString" << "TextGenIDString";
        QTest::newRow("dcc spinner") << "UpDownGenDCCAddress" << "TextGenDCCAddress";
        QTest::newRow("xdcc") << "TextGenXDCCAddress" << "TextGenXDCCAddress";
        QTest::newRow("retention 3") << "OptGenDCC_PRP(3)" << "OptGenDCC_PRP";
        QTest::newRow("retention 4") << "OptGenDCC_PRP(4)" << "";
        QTest::newRow("pellam spinner") << "UpDownGenPellamaddr" << "TextGenPellamaddr";
        QTest::newRow("module spinner") << "UpDownGenXaddr" << "TextGenXaddr";
        QTest::newRow("mask 15") << "CheckGenXGM(15)" << "CheckGenXGM";
        QTest::newRow("mask 16") << "CheckGenXGM(16)" << "";
        QTest::newRow("mask as a group") << "CheckGenXGM" << "CheckGenXGM";
        QTest::newRow("green 7") << "CheckLCGreen(7)" << "CheckLCGreen";
        QTest::newRow("orange 0") << "CheckLCOrange(0)" << "CheckLCOrange";
        QTest::newRow("source 3") << "ChkGenHWCSource(3)" << "ChkGenHWCSource";
        QTest::newRow("sink 4") << "ChkGenHWCSink(4)" << "";
        QTest::newRow("parity odd") << "OptionGenSerialParity(3)" << "OptionGenSerialParity";
        QTest::newRow("parity 1 is no option") << "OptionGenSerialParity(1)" << "";
        QTest::newRow("stop 2 is no option") << "OptionGenSerialStop(2)" << "";
        QTest::newRow("baud") << "ComboGenBaud" << "ComboGenBaud";
        QTest::newRow("a button is no field") << "CommandGenDCCWrite" << "";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, row);
        const GeneralFieldRow* r = generalPageField(name.toStdString());
        // A missing row becomes an empty QString, which compares equal to the empty text in the
        // table.
        QCOMPARE(r ? QString::fromLatin1(r->name) : QString(), row);
    }

    // Each row's controls are named as the page shows them, and each name
    // leads back to its own row (no two rows share a control).
    void everyControlNameLeadsToItsRow() {
        for (const GeneralFieldRow& r : generalPageFields()) {
            // An option group must list exactly as many options as its count says, because the
            // loop below builds names for index 0 up to count - 1 and each index needs an option
            // id.
            const int controls = r.control == GeneralControl::Options ? int(r.options.size()) : r.count;
            QCOMPARE(controls, r.count);
            for (int i = 0; i < r.count; ++i)
                QCOMPARE(generalPageField(generalControlName(r, i)), &r);
        }
        // Index 1 is the second option, whose id is 2, so the name ends in (2). A control that is
        // not part of a group gets no brackets, as the next check shows.
        QCOMPARE(generalControlName(row("OptionGenSerialParity"), 1), std::string("OptionGenSerialParity(2)"));
        QCOMPARE(generalControlName(row("ChkGenDCC_BPSI"), 0), std::string("ChkGenDCC_BPSI"));
    }

    void ranges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("base");
        QTest::addColumn<bool>("allow0");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // The decoder addresses start at 1, or at 0 once address 0 is allowed, and do not move
        // with the numbering base: XDCC at base 0 still starts at 1. Pellam and module addresses
        // do move with it. Pellam runs from base to base + 127 * 4, thus 1..509 or 0..508, and the
        // module address from base to base + 95.
        QTest::newRow("dcc") << "TextGenDCCAddress" << 1 << false << 1 << 510;
        QTest::newRow("dcc, address 0 allowed") << "TextGenDCCAddress" << 1 << true << 0 << 510;
        QTest::newRow("xdcc") << "TextGenXDCCAddress" << 0 << false << 1 << 2046;
        QTest::newRow("xdcc, address 0 allowed") << "TextGenXDCCAddress" << 0 << true << 0 << 2046;
        QTest::newRow("pellam from 1") << "TextGenPellamaddr" << 1 << false << 1 << 509;
        QTest::newRow("pellam from 0") << "TextGenPellamaddr" << 0 << true << 0 << 508;
        QTest::newRow("module from 1") << "TextGenXaddr" << 1 << false << 1 << 96;
        QTest::newRow("module from 0") << "TextGenXaddr" << 0 << false << 0 << 95;
    }
    void ranges() {
        QFETCH(QString, name);
        QFETCH(int, base);
        QFETCH(bool, allow0);
        QFETCH(int, min);
        QFETCH(int, max);
        const GeneralFieldRow& r = row(qPrintable(name));
        const ConfigurationStore s = storeWith(with([&](GeneralSettings& g) { g.dccAllowAddress0 = allow0; }), base);
        QCOMPARE(r.typedRange(s), (FieldRange{min, max}));
        // Typing and the spinner must share their limits, or one of them could reach a value that
        // the other refuses.
        QCOMPARE(r.spinnerRange(s), (FieldRange{min, max}));
    }

    // A number commit and the text the field shows afterwards. The page
    // limits a typed value first; the commit limits again, so a value from
    // elsewhere cannot pass either.
    void numberCommit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("base");
        QTest::addColumn<GeneralSettings>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<GeneralSettings>("after");
        QTest::addColumn<QString>("shown");
        const GeneralSettings start;
        QTest::newRow("dcc 0 without address 0") << "TextGenDCCAddress" << 1 << start << 0
                                                 << with([](auto& g) { g.dccAddress = "1"; }) << "1";
        QTest::newRow("dcc 0 with address 0")
            << "TextGenDCCAddress" << 1 << with([](auto& g) { g.dccAllowAddress0 = 1; }) << 0
            << with([](auto& g) { g.dccAllowAddress0 = 1, g.dccAddress = "0"; }) << "0";
        QTest::newRow("dcc 600") << "TextGenDCCAddress" << 1 << start << 600
                                 << with([](auto& g) { g.dccAddress = "510"; }) << "510";
        QTest::newRow("xdcc 3000") << "TextGenXDCCAddress" << 1 << start << 3000
                                   << with([](auto& g) { g.xdccAddress = "2046"; }) << "2046";
        QTest::newRow("xdcc 77") << "TextGenXDCCAddress" << 1 << start << 77
                                 << with([](auto& g) { g.xdccAddress = "77"; }) << "77";
        // Pellam addresses are stored as a group of four. 10 from base 1 gives (10 - 1) / 4 = 2,
        // and group 2 shows its first address, 2 * 4 + 1 = 9. The typed number is therefore not
        // always the one shown afterwards. 600 is first limited to 509, which is group 127.
        QTest::newRow("pellam 10 from 1") << "TextGenPellamaddr" << 1 << start << 10
                                          << with([](auto& g) { g.pellamAddress = 2; }) << "9";
        QTest::newRow("pellam 600 from 1") << "TextGenPellamaddr" << 1 << start << 600
                                           << with([](auto& g) { g.pellamAddress = 127; }) << "509";
        QTest::newRow("pellam 11 from 0") << "TextGenPellamaddr" << 0 << start << 11
                                          << with([](auto& g) { g.pellamAddress = 2; }) << "8";
        // The module address is stored from 0 and shown from the base, so 1 at base 1 is stored as
        // 0.
        QTest::newRow("module 1 from 1") << "TextGenXaddr" << 1 << start << 1
                                         << with([](auto& g) { g.moduleExtendedAddress = 0; }) << "1";
        QTest::newRow("module 200 from 0") << "TextGenXaddr" << 0 << start << 200
                                           << with([](auto& g) { g.moduleExtendedAddress = 95; }) << "95";
        // Starts from 9 so that the stored 0 is seen to come from the commit: 0 is below the
        // minimum 1, is raised to it and stored as 1 - 1 = 0.
        QTest::newRow("module 0 from 1") << "TextGenXaddr" << 1 << with([](auto& g) { g.moduleExtendedAddress = 9; })
                                         << 0 << start << "1";
    }
    void numberCommit() {
        QFETCH(QString, name);
        QFETCH(int, base);
        QFETCH(GeneralSettings, before);
        QFETCH(int, value);
        QFETCH(GeneralSettings, after);
        const GeneralFieldRow& r = row(qPrintable(name));
        ConfigurationStore s = storeWith(before, base);
        // Index 0, since each number field is a single control; only grouped controls use the
        // index.
        r.commit(s, 0, value);
        QVERIFY(s.general == after);
        QTEST(QString::fromStdString(r.text(s)), "shown");
    }

    // The Pellam spinner moves the stored group, never past 0 or 127.
    void pellamSpinner_data() {
        QTest::addColumn<int>("pellamAddress");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("shown");
        // One step moves the stored group by 1 and the shown address by 4: group 5 shows 21, group
        // 6 shows 6 * 4 + 1 = 25. At 127 and at 0 the group stays put, which also keeps the small
        // unsigned field from wrapping round.
        QTest::newRow("up") << 5 << 1 << 6 << "25";
        QTest::newRow("down") << 5 << -1 << 4 << "17";
        QTest::newRow("up at the top") << 127 << 1 << 127 << "509";
        QTest::newRow("down at the bottom") << 0 << -1 << 0 << "1";
    }
    void pellamSpinner() {
        QFETCH(int, pellamAddress);
        QFETCH(int, delta);
        const GeneralFieldRow& r = row("TextGenPellamaddr");
        ConfigurationStore s = storeWith(with([&](auto& g) { g.pellamAddress = uint8_t(pellamAddress); }), 1);
        r.step(s, delta);
        QTEST(int(s.general.pellamAddress), "after");
        QTEST(QString::fromStdString(r.text(s)), "shown");
    }

    // A click on a box, an option or a list entry: what it writes and what
    // the control then shows. Nothing else of the settings changes.
    void controlCommit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<GeneralSettings>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<GeneralSettings>("after");
        QTest::addColumn<int>("shown");
        const GeneralSettings start;
        QTest::newRow("retention 62.5ms") << "OptGenDCC_PRP" << 0 << start << 0
                                          << with([](auto& g) { g.dccPacketRetention = 0; }) << 0;
        QTest::newRow("state invert") << "ChkGenDCC_BPSI" << 0 << start << 1
                                      << with([](auto& g) { g.dccBasicPacketStateInvert = 1; }) << 1;
        // With the permission gone, 0 is out of range for both decoder addresses, so this one
        // commit changes three settings. The stored addresses would otherwise lie below the
        // minimum that their own fields accept.
        QTest::newRow("address 0 off raises both addresses")
            << "ChkGenDCCAllow0" << 0
            << with([](auto& g) { g.dccAllowAddress0 = 1, g.dccAddress = "0", g.xdccAddress = "0"; }) << 0
            << with([](auto& g) { g.dccAddress = "1", g.xdccAddress = "1"; }) << 0;
        QTest::newRow("address 0 on keeps 1") << "ChkGenDCCAllow0" << 0 << start << 1
                                              << with([](auto& g) { g.dccAllowAddress0 = 1; }) << 1;
        // Each address is limited on its own: 0 rises to 1, while 2000 lies within 1..2046 and
        // stays as it is.
        QTest::newRow("address 0 off limits only what is out of range")
            << "ChkGenDCCAllow0" << 0
            << with([](auto& g) { g.dccAllowAddress0 = 1, g.dccAddress = "0", g.xdccAddress = "2000"; }) << 0
            << with([](auto& g) { g.dccAddress = "1", g.xdccAddress = "2000"; }) << 0;
        QTest::newRow("native mode") << "CheckGenTarvexNative" << 0 << start << 1
                                     << with([](auto& g) { g.nativeMode = 1; }) << 1;
        QTest::newRow("flex addressing off") << "CheckGenPellamaddr" << 0
                                             << with([](auto& g) { g.pellamFlexAddressing = 1; }) << 0 << start << 0;
        // The index is the bit number: bit 15 adds 0x8000 to 0x0001. The bits of the other boxes
        // must survive, as the next row shows for clearing bit 0.
        QTest::newRow("mask bit 15 on") << "CheckGenXGM" << 15 << with([](auto& g) { g.extGroupMask = 0x0001; }) << 1
                                        << with([](auto& g) { g.extGroupMask = 0x8001; }) << 1;
        QTest::newRow("mask bit 0 off") << "CheckGenXGM" << 0 << with([](auto& g) { g.extGroupMask = 0xFFFF; }) << 0
                                        << with([](auto& g) { g.extGroupMask = 0xFFFE; }) << 0;
        // Sink and source of a group share one number, sink as bit 1 and source as bit 2. Ticking
        // sink on a stored 2 gives 3, and clearing source on a stored 3 leaves 1. Writing the
        // number as a whole would lose the other box.
        QTest::newRow("sink keeps source") << "ChkGenHWCSink" << 2 << with([](auto& g) { g.hardwareConfig[2] = 2; })
                                           << 1 << with([](auto& g) { g.hardwareConfig[2] = 3; }) << 1;
        QTest::newRow("source off keeps sink") << "ChkGenHWCSource" << 3
                                               << with([](auto& g) { g.hardwareConfig[3] = 3; }) << 0
                                               << with([](auto& g) { g.hardwareConfig[3] = 1; }) << 0;
        // Afterwards bit 0 is set along with bit 3 of the clicked box, 1 + 8 = 9, so the result is
        // not just the clicked bit.
        QTest::newRow("green function 3") << "CheckLCGreen" << 3 << start << 0b1001
                                          << with([](auto& g) { g.greenLedFunctions = 0b1001; }) << 1;
        // Index 7 is the default box and not a function bit. Committing it drops the function bits
        // held in 0x41 and returns to the start value.
        QTest::newRow("orange back to default") << "CheckLCOrange" << 7
                                                << with([](auto& g) { g.orangeLedFunctions = 0x41; }) << 0 << start << 0;
        QTest::newRow("serial enable") << "CheckGenSerialEnable" << 0 << start << 1
                                       << with([](auto& g) { g.serialEnable = 1; }) << 1;
        // The value is a position in the list while the store keeps the rate as text. The list
        // ends at position 7; -1, which a combo box reports when nothing is selected, and 8 name
        // no entry, so they write nothing and entry 0 stays selected.
        QTest::newRow("baud 115200") << "ComboGenBaud" << 0 << start << 7
                                     << with([](auto& g) { g.serialBaudRate = "115200"; }) << 7;
        QTest::newRow("no baud entry") << "ComboGenBaud" << 0 << start << -1 << start << 0;
        QTest::newRow("baud past the list") << "ComboGenBaud" << 0 << start << 8 << start << 0;
        // The value is the option id and not the number of bits: 0 stands for 7 and 1 for 8. Stop
        // bits work alike, with 1 for two stop bits, whereas the parity id is stored unchanged.
        QTest::newRow("8 data bits") << "OptionGenSerialDatabits" << 0 << start << 1
                                     << with([](auto& g) { g.serialDataBits = 8; }) << 1;
        QTest::newRow("7 data bits") << "OptionGenSerialDatabits" << 0 << with([](auto& g) { g.serialDataBits = 8; })
                                     << 0 << start << 0;
        QTest::newRow("even parity") << "OptionGenSerialParity" << 0 << start << 2
                                     << with([](auto& g) { g.serialParity = 2; }) << 2;
        QTest::newRow("odd parity") << "OptionGenSerialParity" << 0 << start << 3
                                    << with([](auto& g) { g.serialParity = 3; }) << 3;
        QTest::newRow("2 stop bits") << "OptionGenSerialStop" << 0 << start << 1
                                     << with([](auto& g) { g.serialStopBits = 2; }) << 1;
        QTest::newRow("1 stop bit") << "OptionGenSerialStop" << 0 << with([](auto& g) { g.serialStopBits = 2; }) << 0
                                    << start << 0;
    }
    void controlCommit() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(GeneralSettings, before);
        QFETCH(int, value);
        QFETCH(GeneralSettings, after);
        const GeneralFieldRow& r = row(qPrintable(name));
        ConfigurationStore s = storeWith(before, 1);
        r.commit(s, index, value);
        QVERIFY(s.general == after);
        // Reading through the row after the commit proves that value undoes the mapping of commit,
        // for instance 115200 back to position 7.
        QTEST(r.value(s, index), "shown");
    }

    // What a control shows for stored values a commit would not write: the
    // board or a file may deliver them.
    void shownFromStore_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<GeneralSettings>("settings");
        QTest::addColumn<int>("shown");
        // A stored value without an option falls back to a fixed one, so that the group still has
        // a selection: retention 6 to option 2, parity 1 to 0, 9 data bits and 3 stop bits to
        // option 0.
        QTest::newRow("retention 6 shows 250ms") << "OptGenDCC_PRP" << 0
                                                 << with([](auto& g) { g.dccPacketRetention = 6; }) << 2;
        QTest::newRow("parity 1 shows none") << "OptionGenSerialParity" << 0
                                             << with([](auto& g) { g.serialParity = 1; }) << 0;
        QTest::newRow("9 data bits show 7") << "OptionGenSerialDatabits" << 0
                                            << with([](auto& g) { g.serialDataBits = 9; }) << 0;
        QTest::newRow("3 stop bits show 1") << "OptionGenSerialStop" << 0
                                            << with([](auto& g) { g.serialStopBits = 3; }) << 0;
        // A list can be shown without a selection, so an unknown rate gives -1 and does not
        // pretend to be one of the entries.
        QTest::newRow("unknown baud selects no entry") << "ComboGenBaud" << 0
                                                       << with([](auto& g) { g.serialBaudRate = "1200"; }) << -1;
        QTest::newRow("baud 38400") << "ComboGenBaud" << 0 << with([](auto& g) { g.serialBaudRate = "38400"; }) << 4;
        // A flag counts as set for any value other than 0, and the box gets exactly 1.
        QTest::newRow("state invert 5 is ticked") << "ChkGenDCC_BPSI" << 0
                                                  << with([](auto& g) { g.dccBasicPacketStateInvert = 5; }) << 1;
        // Even with all eight bits set, index 7 reads as 0. Treating it as bit 7 of the mask would
        // tick the default box next to the functions.
        QTest::newRow("green default box is no bit") << "CheckLCGreen" << 7
                                                     << with([](auto& g) { g.greenLedFunctions = 0xFF; }) << 0;
        QTest::newRow("green bit 6") << "CheckLCGreen" << 6 << with([](auto& g) { g.greenLedFunctions = 0x40; }) << 1;
        QTest::newRow("mask bit 9") << "CheckGenXGM" << 9 << with([](auto& g) { g.extGroupMask = 0x0200; }) << 1;
        // A stored 1 is the sink bit alone, so the source box of the same group stays unticked.
        QTest::newRow("source bit of group 1") << "ChkGenHWCSource" << 1
                                               << with([](auto& g) { g.hardwareConfig[1] = 1; }) << 0;
    }
    void shownFromStore() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(GeneralSettings, settings);
        QTEST(row(qPrintable(name)).value(storeWith(settings, 1), index), "shown");
    }

    // Native mode and flex addressing hide each other; the flex address
    // field shows only with flex addressing.
    void visibility_data() {
        QTest::addColumn<int>("native");
        QTest::addColumn<int>("flex");
        QTest::addColumn<bool>("nativeBox");
        QTest::addColumn<bool>("flexBox");
        QTest::addColumn<bool>("flexField");
        // Each box depends on the setting of the other one, not on its own, so the ticked box
        // stays in view and can be unticked. The address field depends on flex addressing alone.
        // With both set, neither box shows but the field still does.
        QTest::newRow("neither") << 0 << 0 << true << true << false;
        QTest::newRow("native") << 1 << 0 << true << false << false;
        QTest::newRow("flex") << 0 << 1 << false << true << true;
        QTest::newRow("both, from a file") << 1 << 1 << false << false << true;
    }
    void visibility() {
        QFETCH(int, native);
        QFETCH(int, flex);
        const ConfigurationStore s = storeWith(with([&](auto& g) {
                                                   g.nativeMode = uint8_t(native);
                                                   g.pellamFlexAddressing = uint8_t(flex);
                                               }),
                                               1);
        QTEST(row("CheckGenTarvexNative").visible(s), "nativeBox");
        QTEST(row("CheckGenPellamaddr").visible(s), "flexBox");
        QTEST(row("TextGenPellamaddr").visible(s), "flexField");
    }

    // Ticking flex addressing is confirmed, except while a read sets it.
    void flexAddressingAsksUnlessSuppressed() {
        ConfigurationStore s;
        const GeneralFieldRow& flex = row("CheckGenPellamaddr");
        // confirmTick may be empty, so it is tested before it is called; the && keeps an empty one
        // from being called.
        QVERIFY(flex.confirmTick && flex.confirmTick(s));
        s.suppressChangeEvents = true;
        // The answer is taken from the store at the time of the call, so the same row stops asking
        // as soon as suppressChangeEvents is set.
        QVERIFY(!flex.confirmTick(s));
        // Rows are told apart by address. Any other row with a confirmTick fails here, with its
        // name in the message.
        for (const GeneralFieldRow& r : generalPageFields())
            if (&r != &flex) QVERIFY2(!r.confirmTick, r.name);
    }

    void hardwareTooltips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("tooltip");
        // A group covers eight pins, from index * 8 + base to seven further: index 3 gives 25..32
        // at base 1 and 24..31 at base 0.
        QTest::newRow("sink 0 from 1") << "ChkGenHWCSink" << 0 << 1 << "Pins 1..8";
        QTest::newRow("source 3 from 1") << "ChkGenHWCSource" << 3 << 1 << "Pins 25..32";
        QTest::newRow("sink 3 from 0") << "ChkGenHWCSink" << 3 << 0 << "Pins 24..31";
        QTest::newRow("source 1 from 0") << "ChkGenHWCSource" << 1 << 0 << "Pins 8..15";
    }
    void hardwareTooltips() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, base);
        QTEST(QString::fromStdString(row(qPrintable(name)).tooltip(storeWith({}, base), index)), "tooltip");
    }

    // What is redrawn after a commit: the address displays follow the
    // decoder and flex addresses, the aspects follow the addressing modes,
    // the pin configuration follows the fitted drivers.
    void redrawsAfterCommit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RefreshList>("after");
        // Shared by the native mode and flex addressing rows, which must redraw the same parts.
        const RefreshList aspects{Refresh::AspectGrid, Refresh::AspectDetails, Refresh::AddressDisplays};
        QTest::newRow("dcc") << "TextGenDCCAddress" << RefreshList{Refresh::AddressDisplays};
        QTest::newRow("address 0") << "ChkGenDCCAllow0" << RefreshList{Refresh::AddressDisplays};
        QTest::newRow("pellam") << "TextGenPellamaddr" << RefreshList{Refresh::AddressDisplays};
        QTest::newRow("native") << "CheckGenTarvexNative" << aspects;
        QTest::newRow("flex") << "CheckGenPellamaddr" << aspects;
        QTest::newRow("sink") << "ChkGenHWCSink" << RefreshList{Refresh::PinConfigPage};
        // An empty list is the expected result here: no other display depends on the module
        // address or the group mask.
        QTest::newRow("module address") << "TextGenXaddr" << RefreshList{};
        QTest::newRow("mask") << "CheckGenXGM" << RefreshList{};
    }
    void redrawsAfterCommit() {
        QFETCH(QString, name);
        QFETCH(RefreshList, after);
        QVERIFY(row(qPrintable(name)).after == after);
    }

    void allowAddress0RedrawsBothAddresses() {
        const std::vector<const char*>& r = row("ChkGenDCCAllow0").redraws;
        // Checked before the entries are used. A failed QCOMPARE leaves the test function, so r[0]
        // and r[1] are not reached with a shorter list.
        QCOMPARE(r.size(), std::size_t(2));
        // The entries are names, looked up again to reach the rows. A misspelt name would give a
        // null pointer and fail the comparison.
        QCOMPARE(generalPageField(r[0]), &row("TextGenDCCAddress"));
        QCOMPARE(generalPageField(r[1]), &row("TextGenXDCCAddress"));
    }

    void ledDefaultOnRedraw_data() {
        QTest::addColumn<int>("functions");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("shown");
        // Any function bit hides the default tick, even if it was shown before. With no bits set
        // the tick shows once settings have arrived; until then the box keeps its earlier state,
        // since a 0 that nobody delivered says nothing about the board.
        QTest::newRow("function bits hide it") << 0x10 << true << true << false;
        QTest::newRow("no bits, settings arrived") << 0 << false << true << true;
        QTest::newRow("no bits before anything arrived keeps unticked") << 0 << false << false << false;
        QTest::newRow("no bits before anything arrived keeps grey") << 0 << true << false << true;
    }
    void ledDefaultOnRedraw() {
        QFETCH(int, functions);
        QFETCH(bool, before);
        QFETCH(bool, arrived);
        QTEST(ledDefaultShownOnRedraw(uint8_t(functions), before, arrived), "shown");
    }
};

int runGeneralPageFieldsTests(int argc, char** argv) {
    TestGeneralPageFields t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_GeneralPageFields.moc"
