/*
 * Checks saving and loading of configuration files by comparing exact bytes, store fields and the
 * messages that RecordingPrompts collects. Most tests build a store or the text of a file and pass
 * it through saveBytes or loadBytes, which work on real files in a temporary folder. A slot ending
 * in _data fills a table, and Qt Test runs the slot of the same name once per row. The tests share
 * only that folder and its file counter, so each makes its own stores. The moc include at the end
 * is needed because the Q_OBJECT class is defined in a source file.
 */
#include "AddressAllocation.h"
#include "ConfigurationFile.h"
#include "FileMessages.h"
#include "FileTestSupport.h"
#include "ItemReader.h"
#include "RecordingPrompts.h"
#include "tst_files_Runners.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

const std::string kHeader = "\"TarvexConfiguration 3100\"";

// General and event records of a fresh store, as the full and compact forms
// both write them.
std::string freshGeneralAndEvents() {
    // These are the start values: DCC address 1, extended DCC address 1, and 2 for packet
    // retention with the invert and address 0 flags off. A change to the start values or to the
    // record order has to be repeated here.
    std::string out = records({kHeader, "\"ID$\",\"\"", "\"DCC\",1,1,2", "\"XAD\",0,0,0,0,0,0,0",
                               "\"HWC\",0,0,0,0", "\"LED\",0,0", "\"SPC\",0,\"9600\",7,0,1"});
    // Zeros stand for no action, which the store holds as -1. The "Eon" records of all pins come
    // before the first "Eof" record.
    for (int p = 0; p < 32; ++p) out += records({"\"Eon\"," + std::to_string(p) + ",0,0,0,0"});
    for (int p = 0; p < 32; ++p) out += records({"\"Eof\"," + std::to_string(p) + ",0,0,0,0"});
    return out;
}

// Puts only the header in front. The body must bring its own "End" record, because some tests
// leave it out on purpose. The version is four digits, with leading zeros for old ones.
std::string fileOf(std::initializer_list<std::string> body, const std::string& version = "3100") {
    std::string out = records({"\"TarvexConfiguration " + version + "\""});
    out += records(body);
    return out;
}

std::vector<std::string> filesIn(const QString& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.toStdString()))
        names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to compare with a list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class TestConfigurationFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up for each path handed out, so no test meets a file left by an earlier one.
    int m_fileNo = 0;

    // Only makes up a name, f1.dat being the first; nothing is created. The missing file test
    // relies on that.
    std::string newPath(const char* ext = ".dat") {
        return (m_dir.path() + "/f" + QString::number(++m_fileNo) + ext).toStdString();
    }

    // The bytes go to disk as they are, so malformed content reaches the reader unchanged. The
    // messages and the result are left for the caller to check.
    LoadResult loadBytes(ConfigurationStore& store, const std::string& bytes, RecordingPrompts& prompts) {
        const std::string path = newPath();
        writeBytes(path, bytes);
        return readConfigurationFile(store, path, prompts);
    }

    // Save into a file and return its bytes.
    std::string saveBytes(ConfigurationStore& store, SaveForm form, RecordingPrompts& prompts) {
        // The store is not const because saving may reduce servo flags in it. A failed save
        // returns an empty string, which then fails the caller's comparison.
        const std::string path = newPath();
        if (!writeConfigurationFile(store, path, form, prompts)) return {};
        return readBytes(path);
    }

private slots:
    // Qt Test calls this before the other slots and skips them if it fails, so they can rely on
    // the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fullSave_ofFreshStore_isTheDocumentedLayout() {
        ConfigurationStore s = freshStore();
        // Aspect configuration 3 means 4 aspects of 9 steps, so pin 0 gets 36 "Ins" records,
        // although only one step holds an instruction.
        s.pins[0].aspectConfig = 3;
        s.pins[0].initAspect = 1;
        s.pins[0].aspects[0].steps[0].opcode = 1;
        RecordingPrompts prompts;
        const std::string bytes = saveBytes(s, SaveForm::Full, prompts);

        std::string expected = freshGeneralAndEvents();
        // A "Pin" record holds the number, the aspect configuration, the initial aspect and the
        // description. "PAM" holds the extended DCC, DCC and Pellam address counts.
        expected += records({"\"Pin\",0,3,1,\"\"", "  \"Dev\",0,\"\"", "  \"Cfg\",0", "  \"PAM\",1,1,1"});
        for (int a = 0; a < 4; ++a) {
            expected += records({"  \"Asp\"," + std::to_string(a) + ",\"\""});
            for (int st = 0; st < 9; ++st) {
                const std::string opcode = (a == 0 && st == 0) ? "1" : "0";
                expected += records({"    \"Ins\"," + std::to_string(st) + "," + opcode + ",0,0,0,0"});
            }
        }
        // The other pins have aspect configuration 0, so no "Asp" or "Ins" record follows their
        // "PAM".
        for (int p = 1; p < 32; ++p) {
            expected += records({"\"Pin\"," + std::to_string(p) + ",0,0,\"\"", "  \"Dev\",0,\"\"", "  \"Cfg\",0",
                                 "  \"PAM\",1,1,1"});
        }
        expected += records({"\"End\""});
        QCOMPARE(bytes, expected);
        QVERIFY(prompts.entries.empty());
    }

    void compactSave_writesOnlyDescribedPinsAspectsAndSteps() {
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        // No pin of a fresh store has a description, so the compact form goes straight from the
        // events to "End".
        QCOMPARE(saveBytes(s, SaveForm::Compact, prompts), freshGeneralAndEvents() + records({"\"End\""}));

        PinRecord& pin = s.pins[4];
        pin.description = "Signal, left";
        // Aspect configuration 2 means 12 aspects of 3 steps. Aspect 5 is therefore inside the
        // shape, while aspect 12 and step 5 are outside it and must not appear.
        pin.aspectConfig = 2;
        pin.aspects[0].description = "Stop";
        pin.aspects[0].steps[0] = {9, 0, 1, 0, 0, 0};
        // Fade adds 16 to the instruction code, so 8 with fade is written as 24. Step 1 stays
        // empty and gets no record, which is why the numbers in the file jump from 0 to 2.
        pin.aspects[0].steps[2] = {8, 1, 0, 0, 0, 0};
        pin.aspects[1].steps[0] = {9, 0, 0, 0, 0, 0};  // steps, but no description
        // A description without steps is enough for an "Asp" record.
        pin.aspects[2].description = "Clear";
        pin.aspects[5].description = "Beyond 4 aspects is fine for 12";
        pin.aspects[12].description = "never written";
        pin.aspects[0].steps[5] = {9, 0, 0, 0, 0, 0};  // outside 3 steps
        const std::string bytes = saveBytes(s, SaveForm::Compact, prompts);
        QCOMPARE(bytes, freshGeneralAndEvents() +
                            records({"\"Pin\",4,2,0,\"Signal, left\"", "  \"Dev\",0,\"\"", "  \"Cfg\",0",
                                     "  \"PAM\",1,1,1", "  \"Asp\",0,\"Stop\"", "    \"Ins\",0,9,1,0,0,0",
                                     "    \"Ins\",2,24,0,0,0,0", "  \"Asp\",2,\"Clear\"",
                                     "  \"Asp\",5,\"Beyond 4 aspects is fine for 12\"", "\"End\""}));

        // Reading it back: the aspect without description comes back empty,
        // because the "Pin" record clears the pin's aspects first.
        ConfigurationStore loaded = s;
        // The target is a copy of the saved store and still holds the step of aspect 1. A loader
        // that only overwrote what the file names would leave it there.
        QVERIFY(loadBytes(loaded, bytes, prompts).loaded);
        QCOMPARE(loaded.pins[4].aspects[1].steps[0], AspectStep{});
        QCOMPARE(loaded.pins[4].aspects[0].steps[2], (AspectStep{8, 1, 0, 0, 0, 0}));
        QCOMPARE(loaded.pins[4].aspects[0].description, std::string("Stop"));
        // The notice about left-out settings concerns whole pins. Pin 4 is described, so the
        // aspect dropped from it causes no message.
        QVERIFY(prompts.entries.empty());
    }

    void compactLoad_leavesPinsTheFileDoesNotName() {
        RandomStores random(7);
        ConfigurationStore source = random.store();
        // Random descriptions could bring other pins into the compact file, so all but pins 4 and
        // 9 lose theirs. These two are set below, because a random text may be empty.
        for (int p = 0; p < kPinCount; ++p) {
            if (p != 4 && p != 9) source.pins[p].description.clear();
        }
        source.pins[4].description = "four";
        source.pins[9].description = "nine";
        RecordingPrompts prompts;
        const std::string bytes = saveBytes(source, SaveForm::Compact, prompts);

        // Drawn from the same generator after the source, so the two stores hold different values
        // and an overwritten pin shows up.
        const ConfigurationStore before = random.store();
        ConfigurationStore target = before;
        QVERIFY(loadBytes(target, bytes, prompts).loaded);
        // Runs to kPinEntries, so the spare entry is checked as well.
        for (int p = 0; p < kPinEntries; ++p) {
            if (p == 4 || p == 9) continue;
            QVERIFY2(target.pins[p] == before.pins[p], qPrintable(QString("pin %1 changed").arg(p)));
        }
        QCOMPARE(target.pins[4].description, std::string("four"));
        // Compares only the type, since loading an input type keeps the target's elements 5 to 11.
        QCOMPARE(target.pins[9].pinConfig[0], source.pins[9].pinConfig[0]);
        QCOMPARE(target.pins[9].dccAddressCount, source.pins[9].dccAddressCount);
        // The compact form shortens only the pins. General and event records are written in full
        // and replace those of the target.
        for (int p = 0; p < kPinCount; ++p) QVERIFY(target.eventControl[p] == source.eventControl[p]);
        QCOMPARE(target.general.extGroupMask, source.general.extGroupMask);
    }

    void save_reducesServoFlagsInFileAndStore() {
        ConfigurationStore s = freshStore();
        // Type 1 is a servo. Its flags in element 2 lose the 64, so 70 becomes 6. The record ends
        // with element 11, and the last value, 5, is not written.
        s.pins[2].pinConfig = {1, 64, 70, 64, 127, 58, 127, 127, 64, 0, 64, 0, 5};
        s.pins[3].pinConfig = {2, 1, 70, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // PWM: not a servo, not reduced
        RecordingPrompts prompts;
        const std::string bytes = saveBytes(s, SaveForm::Full, prompts);
        QVERIFY(bytes.find(records({"  \"Cfg\",1,64,6,64,127,58,127,127,64,0,64,0"})) != std::string::npos);
        QVERIFY(bytes.find(records({"  \"Cfg\",2,1,70,3,4,5"})) != std::string::npos);
        // Saving changes the store too, so it matches the file afterwards.
        QCOMPARE(int(s.pins[2].pinConfig[2]), 6);
        QCOMPARE(int(s.pins[3].pinConfig[2]), 70);
    }

    void insFadeSplit_data() {
        // Two values give two records for the same step, which shows whether the second keeps the
        // fade set by the first.
        QTest::addColumn<QString>("values");  // first numbers of "Ins" records for step 0, in order
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("fade");
        // Taking 16 off gives the code: 51 becomes 35 with fade, 19 becomes 3 and 63 becomes 47.
        // The range alone does not decide, since 35 also lies within it but stays 35 without fade.
        QTest::newRow("51 carries fade") << "51" << 35 << 1;
        QTest::newRow("35 without fade") << "35" << 35 << 0;
        QTest::newRow("22 is Blink alt with fade") << "22" << 6 << 1;
        QTest::newRow("19 lower bound") << "19" << 3 << 1;
        QTest::newRow("63 upper bound") << "63" << 47 << 1;
        QTest::newRow("17 after Pin keeps fade 0") << "17" << 17 << 0;
        // 17 and 64 lie just outside the split and do not touch the fade flag, so the 1 set by 51
        // or 22 remains.
        QTest::newRow("17 keeps an earlier fade") << "51 17" << 17 << 1;
        QTest::newRow("64 keeps an earlier fade") << "22 64" << 64 << 1;
        QTest::newRow("200 outside the split") << "200" << 200 << 0;
    }
    void insFadeSplit() {
        QFETCH(QString, values);
        QFETCH(int, opcode);
        QFETCH(int, fade);
        // "Pin" clears the steps, so fade starts at 0, and "Asp" selects the aspect that the
        // following "Ins" records fill.
        std::string body = records({"\"Pin\",0,3,0,\"\"", "\"Asp\",1,\"\""});
        for (const QString& v : values.split(' ')) body += records({"\"Ins\",0," + v.toStdString() + ",1,2,3,4"});
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(loadBytes(s, records({kHeader}) + body + records({"\"End\""}), prompts).loaded);
        QCOMPARE(s.pins[0].aspects[1].steps[0], (AspectStep{uint8_t(opcode), uint8_t(fade), 1, 2, 3, 4}));
    }

    void cfgRules_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("record");  // the "Cfg" record followed by a "PAM" record
        QTest::addColumn<QString>("elements");  // expected elements 0..12 (the pin had 9 everywhere)
        QTest::addColumn<int>("active1");
        // A servo record fills elements 1 to 11. Element 12 is not part of any record and keeps
        // its 9 in every row.
        QTest::newRow("servo") << "3100" << "1,70,26,64,127,58,127,127,64,0,64,0"
                               << "1 70 26 64 127 58 127 127 64 0 64 0 9" << 70;
        // Old flags are converted while loading: 16 becomes 41, and 80, which is 16 with 64 added,
        // becomes 45. 24 and 15 are kept, so a changed condition shows on either side.
        QTest::newRow("servo old flags 80") << "3100" << "1,64,80,64,1,2,3,4,5,6,7,8"
                                            << "1 64 45 64 1 2 3 4 5 6 7 8 9" << 64;
        QTest::newRow("servo old flags 16") << "3100" << "1,64,16,64,1,2,3,4,5,6,7,8"
                                            << "1 64 41 64 1 2 3 4 5 6 7 8 9" << 64;
        QTest::newRow("servo present flags 24") << "3100" << "1,64,24,64,1,2,3,4,5,6,7,8"
                                                << "1 64 24 64 1 2 3 4 5 6 7 8 9" << 64;
        QTest::newRow("servo small flags 15") << "3100" << "1,64,15,64,1,2,3,4,5,6,7,8"
                                              << "1 64 15 64 1 2 3 4 5 6 7 8 9" << 64;
        QTest::newRow("pwm") << "3100" << "2,5,1,28,3,30" << "2 5 1 28 3 30 0 0 0 0 0 0 9" << 5;
        QTest::newRow("pwm inverted v20") << "0020" << "3,5,1,28,3,30" << "3 5 1 28 3 30 0 0 0 0 0 0 9" << 5;
        // Before version 20 the record stops after element 3, and the loader supplies 0 and 31 for
        // the two levels. Elements 6 to 11 are cleared for PWM types in each version.
        QTest::newRow("pwm v19 has no levels") << "0019" << "2,5,1,28" << "2 5 1 28 0 31 0 0 0 0 0 0 9" << 5;
        // An input type takes four parameters and leaves elements 5 to 11 alone, unlike the PWM
        // types.
        QTest::newRow("input keeps 5..11") << "3100" << "5,0,0,4,6" << "5 0 0 4 6 9 9 9 9 9 9 9 9" << 0;
        QTest::newRow("not configured clears") << "3100" << "0" << "0 0 0 0 0 0 0 0 0 0 0 0 9" << 0;
        // An unknown type is stored as 0 and reads no parameters, so it ends like a pin that is
        // not configured.
        QTest::newRow("unknown type clears") << "3100" << "6" << "0 0 0 0 0 0 0 0 0 0 0 0 9" << 0;
    }
    void cfgRules() {
        QFETCH(QString, version);
        QFETCH(QString, record);
        QFETCH(QString, elements);
        QFETCH(int, active1);
        ConfigurationStore s = freshStore();
        // Filling with 9 beforehand separates elements that are cleared from those left alone.
        s.pins[6].pinConfig.fill(9);
        s.pins[6].pinConfigActive1 = 9;
        // The "ID$" record follows at once. Reading one item too many for a type would take its
        // keyword for a number and make the load fail.
        const std::string bytes = fileOf({"\"Pin\",6,0,0,\"\"", "  \"Cfg\"," + record.toStdString(),
                                          "\"ID$\",\"after\"", "\"End\""},
                                         version.toStdString());
        RecordingPrompts prompts;
        QVERIFY(loadBytes(s, bytes, prompts).loaded);
        QStringList got;
        for (uint8_t e : s.pins[6].pinConfig) got << QString::number(e);
        QCOMPARE(got.join(' '), elements);
        QCOMPARE(int(s.pins[6].pinConfigActive1), active1);
        QCOMPARE(s.general.idString, std::string("after"));  // the next keyword was still found
    }

    void olderVersions_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("dcc");  // items after "DCC"
        QTest::addColumn<QString>("pam");  // items after "PAM"
        QTest::addColumn<QString>("general");  // dcc xdcc retention invert allow0 native
        QTest::addColumn<QString>("counts");   // xdcc dcc pellam of pin 1
        // The store starts with xdcc "1", retention 2, invert 0, allow 0, and counts 1 after "Pin".
        QTest::newRow("19") << 19 << "5" << "3,2" << "5 1 2 0 0 0" << "1 3 2";
        QTest::newRow("22") << 22 << "5" << "3,2" << "5 1 2 0 0 0" << "1 3 2";
        QTest::newRow("31") << 31 << "5,6" << "3,2" << "5 1 2 1 0 0" << "1 3 2";
        QTest::newRow("32") << 32 << "5,7,9" << "0,3,2" << "5 7 1 0 1 0" << "0 3 2";
        QTest::newRow("3100") << 3100 << "5,7,13" << "0,3,2" << "5 7 1 1 1 1" << "0 3 2";
    }
    void olderVersions() {
        QFETCH(int, version);
        QFETCH(QString, dcc);
        QFETCH(QString, pam);
        QFETCH(QString, general);
        QFETCH(QString, counts);
        const std::string v = QString("%1").arg(version, 4, 10, QChar('0')).toStdString();
        const std::string bytes = fileOf({"\"DCC\"," + dcc.toStdString(), "\"XAD\",64,0,0,0,0,0,0",
                                          "\"Pin\",1,0,0,\"\"", "\"PAM\"," + pam.toStdString(), "\"End\""},
                                         v);
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(loadBytes(s, bytes, prompts).loaded);
        const GeneralSettings& g = s.general;
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6")
                     .arg(QString::fromStdString(g.dccAddress), QString::fromStdString(g.xdccAddress))
                     .arg(g.dccPacketRetention)
                     .arg(g.dccBasicPacketStateInvert)
                     .arg(g.dccAllowAddress0)
                     .arg(g.nativeMode),
                 general);
        const PinRecord& p = s.pins[1];
        QCOMPARE(QString("%1 %2 %3").arg(p.xdccAddressCount).arg(p.dccAddressCount).arg(p.pellamAddressCount),
                 counts);
        if (version < 3100) {
            QCOMPARE(prompts.texts(), std::vector<std::string>{"Data File Version = " + std::to_string(version)});
            QCOMPARE(prompts.entries[0].icon, PromptIcon::Information);
        } else {
            QVERIFY(prompts.entries.empty());
        }
    }

    void xad_flexAddressing() {
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(loadBytes(s, fileOf({"\"XAD\",77,1,5,1,2,4,8", "\"End\""}), prompts).loaded);
        QCOMPARE(int(s.general.pellamFlexAddressing), 1);
        QCOMPARE(int(s.general.pellamAddress), 77);
        QCOMPARE(int(s.general.nativeMode), 0);
        QCOMPARE(int(s.general.moduleExtendedAddress), 5);
        QCOMPARE(int(s.general.extGroupMask), 0x8421);
        std::string bytes = formatConfigurationFile(s, SaveForm::Compact);
        QVERIFY(bytes.find(records({"\"XAD\",77,1,5,1,2,4,8"})) != std::string::npos);
    }

    void eventActions_noActionIsWrittenAsZero() {
        ConfigurationStore s = freshStore();
        s.eventControl[3].eventOn = {-1, 0, 11, 4, 0};
        s.eventControl[3].eventOff = {5, -1, -1, 2, 0};
        const std::string bytes = formatConfigurationFile(s, SaveForm::Compact);
        QVERIFY(bytes.find(records({"\"Eon\",3,0,1,12,5"})) != std::string::npos);
        QVERIFY(bytes.find(records({"\"Eof\",3,6,0,0,3"})) != std::string::npos);

        ConfigurationStore t = freshStore();
        RecordingPrompts prompts;
        QVERIFY(loadBytes(t, bytes, prompts).loaded);
        QVERIFY(t.eventControl[3] == s.eventControl[3]);
        // "Evt" is the older name of "Eon"; the spare entry 32 is accepted.
        QVERIFY(loadBytes(t, fileOf({"\"Evt\",32,2,0,0,1", "\"End\""}), prompts).loaded);
        QCOMPARE(t.eventControl[32].eventOn, (std::array<int16_t, 5>{1, -1, -1, 0, 0}));
    }

    void texts_keepCommasAndEightBitBytes() {
        ConfigurationStore s = freshStore();
        s.general.idString = "Yard, \xE9st";
        s.pins[7].description = "Gr\xFCn, links \x80";
        s.pins[7].aspects[0].description = " lead space";
        s.pins[7].aspectConfig = 2;
        RecordingPrompts prompts;
        const std::string bytes = saveBytes(s, SaveForm::Compact, prompts);
        QVERIFY(bytes.find("\"ID$\",\"Yard, \xE9st\"\r\n") != std::string::npos);
        QVERIFY(bytes.find("\"Pin\",7,2,0,\"Gr\xFCn, links \x80\"\r\n") != std::string::npos);
        QCOMPARE(bytes.substr(0, kHeader.size() + 2), kHeader + "\r\n");
        ConfigurationStore t = freshStore();
        QVERIFY(loadBytes(t, bytes, prompts).loaded);
        QCOMPARE(t.general.idString, s.general.idString);
        QCOMPARE(t.pins[7].description, s.pins[7].description);
        QCOMPARE(t.pins[7].aspects[0].description, s.pins[7].aspects[0].description);
        QVERIFY(prompts.entries.empty());
    }

    void texts_withQuotesOrLineBreaks_areReplacedOnceAndReadBack() {
        ConfigurationStore s = freshStore();
        s.general.idString = "say \"hi\"";
        s.pins[1].description = "two\r\nlines";
        s.pins[2].description = "\"quoted\"";
        const ConfigurationStore before = s;
        RecordingPrompts prompts;
        const std::string bytes = saveBytes(s, SaveForm::Compact, prompts);
        QCOMPARE(prompts.texts(), std::vector<std::string>{kReplacedCharacters});
        QVERIFY(bytes.find("\"ID$\",\"say 'hi'\"\r\n") != std::string::npos);
        QVERIFY(bytes.find("\"Pin\",1,0,0,\"two  lines\"\r\n") != std::string::npos);
        QVERIFY(s == before);  // only the file has the replacement

        ConfigurationStore t = freshStore();
        prompts.clear();
        QVERIFY(loadBytes(t, bytes, prompts).loaded);
        QCOMPARE(t.pins[2].description, std::string("'quoted'"));
        QCOMPARE(t.pins[3].description, std::string());
    }

    void unknownKeywords_areSkippedItemByItem() {
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        const std::string bytes = fileOf({"\"Foo\",1,2,\"bar\"", "\"ID$\",\"board\"", "\"Xyz\"",
                                          "  \"Pin\",2,2,1,\"p2\"", "\"New\",7,\"text, with comma\"",
                                          "\"PAM\",1,4,1", "\"Later\",\"ID$\",\"taken\"", "\"End\"",
                                          "\"Pin\",3,0,0,\"after\""});
        QVERIFY(loadBytes(s, bytes, prompts).loaded);
        QCOMPARE(s.pins[2].description, std::string("p2"));
        QCOMPARE(int(s.pins[2].dccAddressCount), 4);
        // A known keyword among a newer record's items is read as one.
        QCOMPARE(s.general.idString, std::string("taken"));
        QCOMPARE(s.pins[3].description, std::string());  // after "End" nothing is read
    }

    void readerAcceptsWhatTheWriterLeavesOpen() {
        // Indentation, a lone LF, spaces before items and blank lines.
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        const std::string bytes = "\"TarvexConfiguration 3100\"\n\n   \"Pin\", 5 ,2,  0 , \"five\"\r\n"
                                  "\t\"Dev\",-3,\"\"\r\"End\"";
        QVERIFY(loadBytes(s, bytes, prompts).loaded);
        QCOMPARE(s.pins[5].description, std::string("five"));
        QCOMPARE(int(s.pins[5].devicePointer), -3);
    }

    void successfulLoad_reportsRefreshesInOrder() {
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        const LoadResult r = loadBytes(s, fileOf({"\"Pin\",0,0,0,\"\"", "\"PAM\",1,5,1", "\"End\""}), prompts);
        QVERIFY(r.loaded);
        QCOMPARE(r.refreshes.items(), (std::vector<Refresh>{Refresh::GeneralPage, Refresh::AspectGrid,
                                                    Refresh::PinConfigPage, Refresh::AspectDetails,
                                                    Refresh::EventControlPage, Refresh::AddressDisplays}));
        QCOMPARE(int(s.dccAddressIndex[1]), 5);  // indexes recomputed
    }

    void randomStores_roundTripByteForByte() {
        RandomStores random(20240611);
        for (int i = 0; i < 40; ++i) {
            const SaveForm form = i % 2 ? SaveForm::Compact : SaveForm::Full;
            ConfigurationStore original = random.store();
            RecordingPrompts prompts;
            const std::string first = saveBytes(original, form, prompts);
            ConfigurationStore loaded = freshStore();
            QVERIFY(loadBytes(loaded, first, prompts).loaded);
            const std::string second = saveBytes(loaded, form, prompts);
            QVERIFY2(first == second, qPrintable(QString("store %1 differs after a round trip").arg(i)));
            // The compact form names once what it left out of the original;
            // the pins it left out are start values after loading it.
            std::vector<std::string> notices;
            std::vector<int> leftOut;
            for (int p : pinsLeftOutOfCompactForm(original)) leftOut.push_back(p + original.numberingBase);
            if (form == SaveForm::Compact && !leftOut.empty()) notices.push_back(compactFormLeftOutMessage(leftOut));
            QCOMPARE(prompts.texts(), notices);
            for (int p = 0; p < kPinCount; ++p) QVERIFY(loaded.eventControl[p] == original.eventControl[p]);
        }
    }

    void malformedFile_leavesStoreUnchanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const std::string& bytes, int line, const std::string& problem) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes)
                                << QString::fromStdString(configurationNotLoadedMessage(line, problem));
        };
        // The second line names the file (<file> here) and the reason.
        const auto header = [](const char* name, const std::string& bytes, const std::string& problem) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes)
                                << QString::fromStdString(invalidConfigurationMessage("<file>", problem));
        };
        const std::string expected = "expected \"TarvexConfiguration 3100\" or another version";
        row("no End", fileOf({"\"ID$\",\"x\"", "\"Pin\",3,2,0,\"p\""}), 3, kProblemEndsBeforeEnd);
        row("ends inside a record", fileOf({"\"ID$\",\"x\"", "\"Pin\",3,2"}), 3, kProblemEndsBeforeEnd);
        row("unterminated text", fileOf({"\"ID$\",\"abc", "\"End\""}), 2, kProblemUnterminatedText);
        row("text running to the end", records({kHeader}) + "\"Pin\",1,0,0,\"abc", 2, kProblemUnterminatedText);
        row("byte too large", fileOf({"\"Pin\",3,300,0,\"\"", "\"End\""}), 2,
            "the aspect configuration 300 is outside 0..255");
        row("negative count", fileOf({"\"PAM\",-1,1,1", "\"End\""}), 2,
            "the extended DCC address count -1 is outside 0..1");
        // Counts and actions that would spill into a neighbouring field on the wire.
        row("extended DCC count 2", fileOf({"\"Pin\",0,0,0,\"\"", "\"PAM\",2,1,1", "\"End\""}), 3,
            "the extended DCC address count 2 is outside 0..1");
        row("DCC count 8", fileOf({"\"Pin\",0,0,0,\"\"", "\"PAM\",1,8,1", "\"End\""}), 3,
            "the DCC address count 8 is outside 0..7");
        row("Pellam count 8", fileOf({"\"Pin\",0,0,0,\"\"", "\"PAM\",1,1,8", "\"End\""}), 3,
            "the Pellam address count 8 is outside 0..7");
        row("word too large", fileOf({"\"Dev\",40000,\"\"", "\"End\""}), 2,
            "the device pointer 40000 is outside -32768..32767");
        row("huge number", fileOf({"\"Ins\",0,99999999999999999999999,0,0,0,0", "\"End\""}), 2,
            "the instruction code 99999999999999999999999 is outside 0..255");
        row("event value too large", fileOf({"\"Eon\",0,16,0,0,0", "\"End\""}), 2,
            "the event value 16 is outside 0..15");
        row("negative event value", fileOf({"\"Eof\",0,0,-1,0,0", "\"End\""}), 2,
            "the event value -1 is outside 0..15");
        row("pin out of range", fileOf({"\"ID$\",\"a\"", "\"Pin\",33,0,0,\"\"", "\"End\""}), 3,
            "the pin number 33 is outside 0..32");
        row("event pin out of range", fileOf({"\"Eof\",40,0,0,0,0", "\"End\""}), 2,
            "the pin number 40 is outside 0..32");
        row("aspect out of range", fileOf({"\"Pin\",1,2,0,\"\"", "\"Asp\",13,\"\"", "\"End\""}), 3,
            "the aspect number 13 is outside 0..12");
        row("step out of range", fileOf({"\"Pin\",1,2,0,\"\"", "\"Ins\",10,1,0,0,0,0", "\"End\""}), 3,
            "the step number 10 is outside 0..9");
        row("text for a number", fileOf({"\"Pin\",\"x\",0,0,\"\"", "\"End\""}), 2,
            "the pin number \"x\" is not a whole number");
        row("fraction for a number", fileOf({"\"HWC\",1.5,0,0,0", "\"End\""}), 2,
            "the driver value \"1.5\" is not a whole number");
        row("empty item for a number", fileOf({"\"Pin\",,0,0,\"\"", "\"End\""}), 2,
            "a number is missing for the pin number");
        row("record cut short", fileOf({"\"Pin\",1,2", "\"Dev\",0,\"\"", "\"End\""}), 3,
            "the initial aspect \"Dev\" is not a whole number");
        header("empty file", "", "the file is empty");
        header("other keyword", records({"\"TarvexDeviceDefinitions 3100\"", "\"End\""}),
               "line 1 begins with \"TarvexDeviceDefinitions 3100\", " + expected);
        header("version too long", records({"\"TarvexConfiguration 31000\"", "\"End\""}),
               "line 1 begins with \"TarvexConfiguration 31000\", " + expected);
        header("version too short", records({"\"TarvexConfiguration 310\"", "\"End\""}),
               "line 1 begins with \"TarvexConfiguration 310\", " + expected);
        header("unterminated header", "\"TarvexConfiguration 3100", "line 1: " + std::string(kProblemUnterminatedText) + ", " + expected);
        header("binary", std::string("\x00\x01\x02\xFF", 4), "line 1 begins with \"????\", " + expected);
    }
    void malformedFile_leavesStoreUnchanged() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        RandomStores random(99);
        ConfigurationStore s = random.store();
        recomputeAddressIndexes(s);
        const ConfigurationStore before = s;
        RecordingPrompts prompts;
        const LoadResult r = loadBytes(s, bytes.toStdString(), prompts);
        QVERIFY(!r.loaded);
        QVERIFY(r.refreshes.empty());
        QVERIFY(s == before);
        QCOMPARE(prompts.texts().size(), std::size_t(1));
        QString said = QString::fromStdString(prompts.texts()[0]);
        if (message.contains("\r\n<file>: ")) {
            // The file's own name, whatever the fixture called it.
            const QRegularExpression name("\r\n([^/:]+): ");
            said.replace(name.match(said).captured(1), "<file>");
        }
        QCOMPARE(said, message);
        QCOMPARE(prompts.entries[0].icon, PromptIcon::Exclamation);
    }

    void missingFile_isReported() {
        ConfigurationStore s = freshStore();
        const ConfigurationStore before = s;
        RecordingPrompts prompts;
        const std::string path = newPath();
        QVERIFY(!readConfigurationFile(s, path, prompts).loaded);
        QVERIFY(s == before);
        QCOMPARE(prompts.texts(), std::vector<std::string>{cannotOpenFileMessage(path, "No such file or directory")});
    }

    void cancelledDialogs_changeNothing() {
        ConfigurationStore s = freshStore();
        const ConfigurationStore before = s;
        RecordingPrompts prompts;
        prompts.paths = {"", ""};  // both dialogs cancelled
        QVERIFY(!saveConfigurationFile(s, prompts, SaveForm::Full));
        QVERIFY(!loadConfigurationFile(s, prompts).loaded);
        QVERIFY(s == before);
        QVERIFY(prompts.entries.empty());
        QCOMPARE(prompts.dialogs, (std::vector<std::string>{"save Tarvex Config Data (*.dat) ",
                                                            "open Tarvex Config Data (*.dat) "}));
    }

    void dialogs_saveAndLoadThroughTheChosenPath() {
        ConfigurationStore s = freshStore();
        s.pins[3].description = "via dialog";
        const std::string path = newPath();
        RecordingPrompts prompts;
        prompts.paths = {path, path};
        QVERIFY(saveConfigurationFile(s, prompts, SaveForm::Compact));
        ConfigurationStore t = freshStore();
        QVERIFY(loadConfigurationFile(t, prompts).loaded);
        QCOMPARE(t.pins[3].description, std::string("via dialog"));
    }

    void failedSave_parentIsAFile() {
        const std::string parent = newPath(".txt");
        writeBytes(parent, "not a folder");
        const std::string path = parent + "/board.dat";
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(!writeConfigurationFile(s, path, SaveForm::Full, prompts));
        QCOMPARE(prompts.texts(), std::vector<std::string>{fileNotSavedMessage(path, "Not a directory")});
        QCOMPARE(prompts.entries[0].icon, PromptIcon::Exclamation);
        QCOMPARE(readBytes(parent), std::string("not a folder"));
    }

    void failedSave_folderInPlaceOfTheTarget() {
        QTemporaryDir dir;
        const std::string target = (dir.path() + "/board.dat").toStdString();
        std::filesystem::create_directory(target);
        writeBytes(target + "/inside", "kept");
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(!writeConfigurationFile(s, target, SaveForm::Full, prompts));
        QCOMPARE(prompts.texts().size(), std::size_t(1));
        QVERIFY(std::filesystem::is_directory(target));
        QCOMPARE(readBytes(target + "/inside"), std::string("kept"));
        QCOMPARE(filesIn(dir.path()), std::vector<std::string>{"board.dat"});
    }

    void failedSave_diskFull_keepsTheOldFile() {
        // A file size limit makes the write fail part-way, like a full disk.
        QTemporaryDir dir;
        const std::string target = (dir.path() + "/board.dat").toStdString();
        writeBytes(target, "old contents");
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 100;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        const bool written = writeConfigurationFile(s, target, SaveForm::Full, prompts);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!written);
        QCOMPARE(prompts.texts(), std::vector<std::string>{fileNotSavedMessage(target, "File too large")});
        QCOMPARE(readBytes(target), std::string("old contents"));
        QCOMPARE(filesIn(dir.path()), std::vector<std::string>{"board.dat"});
    }

    void save_replacesAnExistingFileAndLeavesNoTemporary() {
        QTemporaryDir dir;
        const std::string target = (dir.path() + "/board.dat").toStdString();
        writeBytes(target, std::string(100000, 'x'));
        ConfigurationStore s = freshStore();
        RecordingPrompts prompts;
        QVERIFY(writeConfigurationFile(s, target, SaveForm::Compact, prompts));
        QCOMPARE(readBytes(target), formatConfigurationFile(s, SaveForm::Compact));
        QCOMPARE(filesIn(dir.path()), std::vector<std::string>{"board.dat"});
    }

    void saveForm_followsButtonAndModifiers_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("form");  // -1 nothing, 0 full, 1 compact
        QTest::newRow("left") << true << false << false << false << 0;
        QTest::newRow("shift+left") << true << true << false << false << 1;
        QTest::newRow("ctrl+left") << true << false << true << false << -1;
        QTest::newRow("shift+alt+left") << true << true << false << true << -1;
        QTest::newRow("right") << false << false << false << false << -1;
    }
    void saveForm_followsButtonAndModifiers() {
        QFETCH(bool, left);
        QFETCH(bool, shift);
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        QFETCH(int, form);
        const auto got = saveFormForMouseDown(left, shift, ctrl, alt);
        QCOMPARE(got ? int(*got) : -1, form);
    }

    void compactSave_namesThePinsItLeavesOut_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<std::vector<int>>("leftOut");  // 0-based
        QTest::newRow("start values") << 0 << std::vector<int>{};
        QTest::newRow("a step without description") << 1 << std::vector<int>{4};
        QTest::newRow("the same pin described") << 2 << std::vector<int>{};
        QTest::newRow("only a step outside the shape") << 3 << std::vector<int>{};
        QTest::newRow("address counts and a device") << 4 << std::vector<int>{0, 30, 31};
    }
    void compactSave_namesThePinsItLeavesOut() {
        QFETCH(int, change);
        QFETCH(std::vector<int>, leftOut);
        ConfigurationStore s = freshStore();
        PinRecord& four = s.pins[4];
        if (change == 1 || change == 2) {
            four.aspectConfig = 3;
            four.aspects[2].steps[0].opcode = 9;
        }
        if (change == 2) four.description = "signal";
        if (change == 3) four.aspects[5].steps[0].opcode = 9;  // no shape: never written
        if (change == 4) {
            s.pins[0].xdccAddressCount = 0;
            s.pins[31].devicePointer = -1;
            s.pins[30].deviceDescription = "crossing";
        }
        QCOMPARE(pinsLeftOutOfCompactForm(s), leftOut);

        RecordingPrompts prompts;
        QVERIFY(writeConfigurationFile(s, newPath(), SaveForm::Compact, prompts));
        std::vector<std::string> expected;
        std::vector<int> shown;
        for (int p : leftOut) shown.push_back(p + 1);
        if (!leftOut.empty()) expected.push_back(compactFormLeftOutMessage(shown));
        QCOMPARE(prompts.texts(), expected);
        // The full form keeps them and says nothing.
        RecordingPrompts full;
        QVERIFY(writeConfigurationFile(s, newPath(), SaveForm::Full, full));
        QVERIFY(full.texts().empty());
    }

    void compactFormLeftOutMessage_joinsRuns() {
        QCOMPARE(compactFormLeftOutMessage({5}),
                 std::string("The compact form keeps only pins with a description, so this file leaves out pin 5, "
                             "which holds settings other than the start values. The full form keeps it."));
        const std::string many = compactFormLeftOutMessage({1, 2, 3, 4, 7, 9, 10});
        QVERIFY2(many.find("leaves out pins 1-4, 7, 9-10, which") != std::string::npos, many.c_str());
    }
};

int runConfigurationFileTests(int argc, char** argv) {
    TestConfigurationFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ConfigurationFile.moc"
