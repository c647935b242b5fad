/*
 * Tests how a device, meaning a head pin plus the pins that point to it, is saved to a definition
 * file, listed, loaded back, dissolved and shown in the device group. A typical test builds its
 * own ConfigurationStore, writes file bytes into a shared temporary directory, hands the path to
 * RecordingPrompts as the answer to a file dialog, and then checks the store, the device list and
 * the recorded messages. Reading the list comes before loading, because loadDevice needs a list
 * entry and then reads the file again. Refused operations are checked by comparing the whole
 * store, and sometimes the list, with a copy taken beforehand.
 */
#include "AddressAllocation.h"
#include "DeviceDefinitionsFile.h"
#include "DeviceGroup.h"
#include "FileMessages.h"
#include "FileTestSupport.h"
#include "ItemReader.h"
#include "RecordingPrompts.h"
#include "tst_files_Runners.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Makes pins head..members a device: members point to head.
void makeDevice(ConfigurationStore& s, int head, std::initializer_list<int> members, const std::string& name) {
    // A pointer is the distance from a pin to its head, so 0 marks the head itself. With head 5,
    // member 8 gets 5 - 8 = -3; with head 30, member 1 gets 29.
    s.pins[head].devicePointer = 0;
    s.pins[head].deviceDescription = name;
    for (int m : members) s.pins[m].devicePointer = int16_t(head - m);
}

// Puts a space before the label only when there is one. An unlabelled header therefore has no
// trailing space here, unlike the one saveDevice writes for an unnamed device.
std::string deviceFile(const std::string& label, std::initializer_list<std::string> body) {
    return records({"\"TarvexDeviceDefinitions" + (label.empty() ? std::string() : " " + label) + "\""}) +
           records(body) + records({"\"End\""});
}

}  // namespace

// Holds the temporary directory and file counter that all tests share; stores, lists and prompts
// are local to each test, so the tests do not depend on their order. Slots ending in _data supply
// the rows for the slot of the same name.
class TestDeviceDefinitions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up for the life of the object, so no test overwrites a file that another test's list
    // still refers to.
    int m_fileNo = 0;

    // Only makes up a name and creates nothing. Some tests rely on that and use the result as the
    // path of a file that does not exist.
    std::string newPath() { return (m_dir.path() + "/d" + QString::number(++m_fileNo) + ".def").toStdString(); }

    std::string fileWith(const std::string& bytes) {
        const std::string path = newPath();
        writeBytes(path, bytes);
        return path;
    }

    // A list that holds the devices of bytes, read as "Reload DD" would.
    DeviceList listOf(ConfigurationStore& s, const std::string& bytes) {
        // Reading the list also records the file in the store, so later loads should use the same
        // store that was passed here.
        DeviceList list;
        RecordingPrompts prompts;
        prompts.paths = {fileWith(bytes)};
        // QVERIFY returns without a value when it fails, so it cannot be used in a function that
        // returns a list. A failed read only warns here and shows up later, when the device is not
        // found.
        if (!reloadDeviceDefinitions(s, list, prompts, false)) qWarning("list not read");
        return list;
    }

    // Turns a name into the index that loadDevice expects beside it. A name that is not in the
    // list gives -1, the value for typed text that matches no entry; of equal names the first one
    // counts.
    LoadResult load(ConfigurationStore& s, const DeviceList& list, const std::string& name, RecordingPrompts& prompts) {
        const auto it = std::find(list.names.begin(), list.names.end(), name);
        return loadDevice(s, list, name, it == list.names.end() ? -1 : int(it - list.names.begin()), prompts);
    }

    // Saves the device of CurrentPin and returns the file's bytes.
    std::string saved(ConfigurationStore& s, RecordingPrompts& prompts) {
        // Each save gets a new path as the answer to the dialog. A refused save returns an empty
        // string, which then fails the caller's comparison with the expected bytes.
        const std::string path = newPath();
        prompts.paths = {path};
        if (!saveDevice(s, prompts)) return {};
        return readBytes(path);
    }

private slots:
    // Runs before the other slots. If it fails, Qt Test skips them, so no test runs without a
    // usable directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Sets up two devices, 5 with 6 and 8, and 10 with 9, plus pin 7, which points to a member.
    // Only dissolving the head 5 may change anything, and the neighbouring device must stay whole.
    void dissolveDevice_freesHeadAndMembersOnly() {
        ConfigurationStore s = freshStore();
        makeDevice(s, 5, {6, 8}, "Signal");
        makeDevice(s, 10, {9}, "Other");
        // A member can hold leftover text of its own. Dissolving has to empty it as well as the
        // head's name, which the loop over 5, 6 and 8 checks.
        s.pins[6].deviceDescription = "stale";
        s.pins[7].devicePointer = -1;  // a referral to the member 6
        dissolveDevice(s, 6);          // a member dissolves nothing
        QCOMPARE(int(s.pins[6].devicePointer), -1);
        QCOMPARE(int(s.pins[7].devicePointer), -1);
        dissolveDevice(s, 5);
        for (int p : {5, 6, 8}) {
            QCOMPARE(int(s.pins[p].devicePointer), 0);
            QVERIFY(s.pins[p].deviceDescription.empty());
        }
        // Pin 9 still points to 10, since 10 - 9 = 1.
        QCOMPARE(int(s.pins[9].devicePointer), 1);
        QCOMPARE(s.pins[10].deviceDescription, std::string("Other"));
    }

    void saveDevice_writesTheDocumentedLayout() {
        ConfigurationStore s = freshStore();
        s.pins[0].aspectConfig = 3;
        s.pins[0].initAspect = 1;
        s.pins[0].aspects[0].steps[0].opcode = 9;  // no description: not written
        makeDevice(s, 0, {1}, "");
        s.currentPin = 1;  // from a member: the whole device of its head
        RecordingPrompts prompts;
        // The records carry offsets from the head, 0 and 1, although CurrentPin is the member. The
        // empty name still leaves a space after the header word, and the step set in aspect 0
        // produces no record.
        QCOMPARE(saved(s, prompts), records({"\"TarvexDeviceDefinitions \"", "\"Dev\",\"\"", "  \"Pin\",0,3,1,\"\"",
                                             "    \"Cfg\",0", "    \"PAM\",1,1,1", "  \"Pin\",1,0,0,\"\"",
                                             "    \"Cfg\",0", "    \"PAM\",1,1,1", "\"End\""}));
        QCOMPARE(prompts.dialogs, std::vector<std::string>{"save Tarvex Device Definitions (*.def) "});
        QVERIFY(prompts.entries.empty());
    }

    // Covers what is written and what is left out. Aspect 0 has a description and is written;
    // aspect 1 has a step but no description and is not. The empty step 1 is skipped while step 2
    // keeps its number, so step numbers in a file may have gaps.
    void saveDevice_writesDescribedAspectsAndNonEmptySteps() {
        ConfigurationStore s = freshStore();
        PinRecord& head = s.pins[12];
        head.description = "Servo";
        head.aspectConfig = 2;
        // Element 2 is 90 and is written as 90 mod 64 = 26. Of the thirteen elements, the "Cfg"
        // record carries the first twelve.
        head.pinConfig = {1, 64, 90, 64, 127, 58, 127, 127, 64, 0, 64, 0, 0};
        head.aspects[0].description = "Left";
        // The second field is folded into the opcode as 16, so 39 with 1 is written as 39 + 16 =
        // 55. The step below has 0 there and keeps its 102.
        head.aspects[0].steps[0] = {39, 1, 0, 34, 0, 0};
        head.aspects[0].steps[2] = {102, 0, 0, 0, 20, 1};
        head.aspects[1].steps[0] = {39, 0, 0, 94, 0, 0};  // no description
        // Double quotes delimit text in the file, so those inside the name are written as single
        // quotes. The name appears in both the header and the "Dev" record, yet the user is told
        // only once.
        makeDevice(s, 12, {}, "Servo \"big\"");
        s.currentPin = 12;
        RecordingPrompts prompts;
        QCOMPARE(saved(s, prompts),
                 records({"\"TarvexDeviceDefinitions Servo 'big'\"", "\"Dev\",\"Servo 'big'\"",
                          "  \"Pin\",0,2,0,\"Servo\"", "    \"Cfg\",1,64,26,64,127,58,127,127,64,0,64,0",
                          "    \"PAM\",1,1,1", "    \"Asp\",0,\"Left\"", "      \"Ins\",0,55,0,34,0,0",
                          "      \"Ins\",2,102,0,0,20,1", "\"End\""}));
        QCOMPARE(int(head.pinConfig[2]), 26);  // reduced mod 64 in the store as well
        QCOMPARE(prompts.texts(), std::vector<std::string>{kReplacedCharacters});
    }

    void saveDevice_refusesAReferralToAMember() {
        ConfigurationStore s = freshStore();
        makeDevice(s, 5, {6}, "Signal");
        s.pins[7].devicePointer = -1;  // points to 6, itself a member
        s.currentPin = 7;
        RecordingPrompts prompts;
        // A path is ready, but the check further down that no dialog was recorded shows that the
        // refusal comes before the user is asked for a file.
        prompts.paths = {newPath()};
        QVERIFY(!saveDevice(s, prompts));
        QCOMPARE(prompts.texts(), std::vector<std::string>{kReferralIsNotADevice});
        QCOMPARE(prompts.entries[0].icon, PromptIcon::Exclamation);
        QVERIFY(prompts.dialogs.empty());
        // 7 + 200 = 207 is beyond pin 31. The target must be checked against the board before its
        // own pointer is read, and this gets the same refusal with a second message.
        s.pins[7].devicePointer = 200;  // outside the board
        QVERIFY(!saveDevice(s, prompts));
        QCOMPARE(prompts.texts().size(), std::size_t(2));
    }

    // The saved device has head 30 and member 1, which is offset (1 - 30) mod 32 = 3. Loading adds
    // that to CurrentPin and wraps at 32: 10 gives 13, 30 gives 33 and so 1, and 0 gives 3.
    void loadDevice_placesMembersRelativeToCurrentPin_data() {
        QTest::addColumn<int>("currentPin");
        QTest::addColumn<int>("member");
        QTest::newRow("at 10") << 10 << 13;
        QTest::newRow("at 30, wrapping") << 30 << 1;
        QTest::newRow("at 0") << 0 << 3;
    }
    void loadDevice_placesMembersRelativeToCurrentPin() {
        QFETCH(int, currentPin);
        QFETCH(int, member);
        ConfigurationStore source = freshStore();
        makeDevice(source, 30, {1}, "Wrap");
        source.pins[1].pinConfig = {4, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
        // A fresh pin has a count of 1, as the expected "PAM" records show, so finding 0 after the
        // load proves that the count came from the file.
        source.pins[1].dccAddressCount = 0;
        source.currentPin = 30;
        RecordingPrompts prompts;
        const std::string bytes = saved(source, prompts);
        // Checks that the file holds the wrapped offset 3 and not -29, since a load accepts
        // offsets of 0..31 only.
        QVERIFY(bytes.find("  \"Pin\",3,0,0,\"\"\r\n") != std::string::npos);

        ConfigurationStore s = freshStore();
        const DeviceList list = listOf(s, bytes);
        s.currentPin = uint8_t(currentPin);
        const LoadResult r = load(s, list, "Wrap", prompts);
        QVERIFY(r.loaded);
        // The comparison covers the order too: the same four refreshes must come in this sequence.
        QCOMPARE(r.refreshes.items(), (std::vector<Refresh>{Refresh::AddressDisplays, Refresh::AspectGrid,
                                                    Refresh::PinConfigPage, Refresh::AspectDetails}));
        QCOMPARE(deviceHead(s, member), currentPin);
        QCOMPARE(s.pins[currentPin].deviceDescription, std::string("Wrap"));
        QCOMPARE(int(s.pins[member].pinConfig[0]), 4);
        QCOMPARE(int(s.pins[member].pinConfig[3]), 7);
        QCOMPARE(int(s.pins[member].dccAddressCount), 0);
        // Address indexes follow the loaded counts.
        ConfigurationStore expected = s;
        // Recomputing on a copy must change nothing, which shows that loadDevice had already
        // brought the indexes up to date.
        recomputeAddressIndexes(expected);
        QVERIFY(s.dccAddressIndex == expected.dccAddressIndex);
        QVERIFY(prompts.entries.empty());
    }

    // The three pins land on 3, 4 and 5. Pins 3 and 5 had descriptions and are named in the
    // message; pin 4 had none and is not.
    void loadDevice_listsPinsThatHadDescriptions() {
        ConfigurationStore s = freshStore();
        const DeviceList list = listOf(
            s, deviceFile("", {"\"Dev\",\"Three\"", "\"Pin\",0,0,0,\"a\"", "\"Pin\",1,0,0,\"b\"",
                               "\"Pin\",2,0,0,\"c\""}));
        s.pins[3].description = "old three";
        s.pins[5].description = "old five";
        s.currentPin = 3;
        RecordingPrompts prompts;
        // The pages are redrawn with the loaded pins before the message shows.
        std::vector<Refresh> redrawn;
        // 99 is a starting value the callback cannot produce here. If the callback never ran, the
        // check for 0 below would fail rather than pass by chance.
        std::size_t messagesBeforeRedraw = 99;
        // The callback gets the refreshes while loadDevice is still running. It records how many
        // messages exist at that moment and checks that the pins already hold their new contents.
        const auto redraw = [&](const RefreshList& refreshes) {
            redrawn = refreshes.items();
            messagesBeforeRedraw = prompts.entries.size();
            QCOMPARE(s.pins[4].description, std::string("b"));
        };
        QVERIFY(loadDevice(s, list, "Three", 0, prompts, redraw).loaded);
        QCOMPARE(redrawn, (std::vector<Refresh>{Refresh::AddressDisplays, Refresh::AspectGrid,
                                                Refresh::PinConfigPage, Refresh::AspectDetails}));
        QCOMPARE(messagesBeforeRedraw, std::size_t(0));
        QCOMPARE(prompts.texts(),
                 std::vector<std::string>{"The following Pin numbers were already used: \r\n 3, 5"});
        QCOMPARE(prompts.entries[0].icon, PromptIcon::Exclamation);
        QCOMPARE(s.pins[4].description, std::string("b"));
        QCOMPARE(s.pins[5].description, std::string("c"));
    }

    // "Pair" covers pins 11 and 12, and 12 is the head of another device. Overwriting 12 alone
    // would leave 13 and 14 pointing to a pin that is now a member, so the whole old device must
    // be dissolved first, including 14, which the new one never touches.
    void loadDevice_dissolvesTheDeviceItLandsOn() {
        ConfigurationStore s = freshStore();
        const DeviceList list =
            listOf(s, deviceFile("", {"\"Dev\",\"Pair\"", "\"Pin\",0,0,0,\"\"", "\"Pin\",1,0,0,\"\""}));
        makeDevice(s, 12, {13, 14}, "Old");
        s.currentPin = 11;
        RecordingPrompts prompts;
        QVERIFY(load(s, list, "Pair", prompts).loaded);
        // Pin 12 is now a member of 11: 11 - 12 = -1.
        QCOMPARE(int(s.pins[12].devicePointer), -1);
        QVERIFY(s.pins[12].deviceDescription.empty());
        QCOMPARE(int(s.pins[13].devicePointer), 0);
        QCOMPARE(int(s.pins[14].devicePointer), 0);
        QCOMPARE(s.pins[11].deviceDescription, std::string("Pair"));
    }

    // The new device has one pin and the old one had three. Pins 3 and 4 get no record from the
    // file, so they are free afterwards only if the old device was dissolved.
    void loadDevice_replacesTheDeviceAtCurrentPin() {
        ConfigurationStore s = freshStore();
        const DeviceList list = listOf(s, deviceFile("", {"\"Dev\",\"Single\"", "\"Pin\",0,0,0,\"\""}));
        makeDevice(s, 2, {3, 4}, "Old");
        s.currentPin = 2;
        RecordingPrompts prompts;
        QVERIFY(load(s, list, "Single", prompts).loaded);
        QCOMPARE(int(s.pins[3].devicePointer), 0);
        QCOMPARE(int(s.pins[4].devicePointer), 0);
        QCOMPARE(s.pins[2].deviceDescription, std::string("Single"));
    }

    // Each type sets its own range of elements, and the 9 filled in beforehand shows which ones a
    // load leaves alone. Element 12 stays 9 in every row, and the active value expected is the
    // same as element 1.
    void loadDevice_configRecords_data() {
        QTest::addColumn<QString>("cfg");       // items after "Cfg"
        QTest::addColumn<QString>("elements");  // elements 0..12 after loading (the pin had 9 everywhere)
        QTest::addColumn<int>("active1");
        // Without elements 4 and 5 the pin keeps the two it held.
        QTest::newRow("pwm with three parameters") << "2,5,1,28" << "2 5 1 28 9 9 0 0 0 0 0 0 9" << 5;
        QTest::newRow("pwm with five") << "2,5,1,28,3,30" << "2 5 1 28 3 30 0 0 0 0 0 0 9" << 5;
        QTest::newRow("pwm inverted") << "3,5,1,28,3,30" << "3 5 1 28 3 30 0 0 0 0 0 0 9" << 5;
        // This type sets elements 0..4 only and keeps the rest, whereas the two types above also
        // set 6..11 to 0.
        QTest::newRow("input") << "4,0,0,6,7" << "4 0 0 6 7 9 9 9 9 9 9 9 9" << 0;
        // The item 16 comes back as 41 in element 2, so this element is converted on loading while
        // the other items are stored as written.
        QTest::newRow("servo old flags") << "1,64,16,64,1,2,3,4,5,6,7,8" << "1 64 41 64 1 2 3 4 5 6 7 8 9" << 64;
        // Type 0 needs no further items and sets elements 0..11 to 0.
        QTest::newRow("not configured") << "0" << "0 0 0 0 0 0 0 0 0 0 0 0 9" << 0;
    }
    void loadDevice_configRecords() {
        QFETCH(QString, cfg);
        QFETCH(QString, elements);
        QFETCH(int, active1);
        ConfigurationStore s = freshStore();
        const DeviceList list = listOf(s, deviceFile("", {"\"Dev\",\"D\"", "  \"Pin\",0,0,0,\"\"",
                                                          "    \"Cfg\"," + cfg.toStdString(), "    \"PAM\",0,3,0"}));
        s.currentPin = 6;
        s.pins[6].pinConfig.fill(9);
        RecordingPrompts prompts;
        QVERIFY(load(s, list, "D", prompts).loaded);
        QStringList got;
        for (uint8_t e : s.pins[6].pinConfig) got << QString::number(e);
        QCOMPARE(got.join(' '), elements);
        QCOMPARE(int(s.pins[6].pinConfigActive1), active1);
        QCOMPARE(int(s.pins[6].dccAddressCount), 3);  // the keyword after "Cfg" was still found
    }

    // "Pab" names a pin by its number on the board, not by its offset. With CurrentPin 3 it still
    // fills pin 20, which then points back to 3.
    void loadDevice_absolutePinsAndClearedAspects() {
        ConfigurationStore s = freshStore();
        const DeviceList list = listOf(s, deviceFile("", {"\"Dev\",\"Abs\"", "\"Pin\",0,2,1,\"head\"",
                                                          "\"Asp\",1,\"One\"", "\"Ins\",0,25,0,3,0,0",
                                                          "\"Pab\",20,0,0,\"fixed\"", "\"Dev\",\"Next\""}));
        s.pins[3].aspects[0].description = "old";
        s.pins[3].aspects[0].steps[1] = {9, 0, 0, 0, 0, 0};
        s.currentPin = 3;
        RecordingPrompts prompts;
        QVERIFY(load(s, list, "Abs", prompts).loaded);
        QVERIFY(s.pins[3].aspects[0] == Aspect{});  // not in the file: comes back empty
        // 25 is split into 16 + 9: the opcode is 9 and the second field 1, the reverse of the
        // folding done when saving.
        QCOMPARE(s.pins[3].aspects[1].steps[0], (AspectStep{9, 1, 0, 3, 0, 0}));
        QCOMPARE(deviceHead(s, 20), 3);
        QCOMPARE(s.pins[20].description, std::string("fixed"));
        QCOMPARE(list.names, (std::vector<std::string>{"Abs", "Next"}));
    }

    void randomDevice_roundTripsByteForByte() {
        // The fixed seed produces the same twenty stores on every run, so a failing device number
        // can be reproduced.
        RandomStores random(4242);
        for (int i = 0; i < 20; ++i) {
            ConfigurationStore s = random.store();
            const int head = random.between(0, 31);
            // Clears the random pointers first, so that only the members chosen below belong to a
            // device and the head is a real one.
            for (auto& pin : s.pins) pin.devicePointer = 0;
            // Picks up to four members. A pin drawn twice just gets the same pointer again, and
            // the head is skipped, so a device may end up smaller than the number drawn.
            for (int k = random.between(0, 4); k > 0; --k) {
                const int m = random.between(0, 31);
                if (m != head) s.pins[m].devicePointer = int16_t(head - m);
            }
            s.pins[head].deviceDescription = "Device " + random.text(20);
            s.currentPin = uint8_t(head);
            RecordingPrompts prompts;
            const std::string first = saved(s, prompts);
            ConfigurationStore t = freshStore();
            const DeviceList list = listOf(t, first);
            QCOMPARE(list.names, std::vector<std::string>{s.pins[head].deviceDescription});
            t.currentPin = uint8_t(head);
            QVERIFY(load(t, list, list.names[0], prompts).loaded);
            // Compares file bytes and not stores, because saving leaves out aspects without a
            // description and empty steps; the two stores may differ there although nothing in the
            // file was lost.
            QVERIFY2(saved(t, prompts) == first, qPrintable(QString("device %1 differs after a round trip").arg(i)));
            QVERIFY(prompts.entries.empty());
        }
    }

    void reload_joinsLabels_data() {
        QTest::addColumn<QStringList>("labels");  // headers' labels; "-" = no label
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("fileLabel");
        QTest::newRow("replace") << QStringList{"A"} << "A" << "A";
        QTest::newRow("three appended") << QStringList{"First", "Second", "Third"} << "First + Second + Third"
                                        << "Third";
        // The joined text has 20 + 3 + 15 + 3 + 28 = 69 characters. It is cut to two dots and the
        // last 48, so 50 in all. After the second file it had 38 and was still left whole.
        QTest::newRow("cut once past 50")
            << QStringList{"Standard set 2024-06", "Extra signals 3", "Crossings of the branch line"}
            << ".." + QString("Standard set 2024-06 + Extra signals 3 + Crossings of the branch line").right(48)
            << "Crossings of the branch line";
        // The second file has no label, so the store's label stays "Mine", and that is what gets
        // joined to the text.
        QTest::newRow("no label keeps the last") << QStringList{"Mine", "-"} << "Mine + Mine" << "Mine";
        QTest::newRow("first without label") << QStringList{"-"} << "Unknown" << "Unknown";
    }
    void reload_joinsLabels() {
        QFETCH(QStringList, labels);
        QFETCH(QString, versionText);
        QFETCH(QString, fileLabel);
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        std::vector<std::string> names;
        for (int i = 0; i < labels.size(); ++i) {
            const std::string label = labels[i] == "-" ? "" : labels[i].toStdString();
            const std::string name = "Device " + std::to_string(i);
            prompts.paths = {fileWith(deviceFile(label, {"\"Dev\",\"" + name + "\""}))};
            // The last argument asks for appending. The first file replaces the list, which starts
            // the text without a joining plus sign, and the later ones add to it.
            QVERIFY(reloadDeviceDefinitions(s, list, prompts, i > 0));
            names.push_back(name);
        }
        QCOMPARE(QString::fromStdString(list.versionText), versionText);
        QCOMPARE(QString::fromStdString(s.deviceFileLabel), fileLabel);
        QCOMPARE(list.names, names);
        QCOMPARE(s.deviceSourceFiles.size(), names.size());
        QVERIFY(prompts.entries.empty());
    }

    void reload_replacingStartsANewList() {
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        const std::string a = fileWith(deviceFile("A", {"\"Dev\",\"a1\"", "\"Dev\",\"a2\""}));
        const std::string b = fileWith(deviceFile("B", {"\"Dev\",\"b1\""}));
        prompts.paths = {a, b};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, false));
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, true));
        QCOMPARE(s.deviceSourceFiles, (std::vector<std::string>{a, a, b}));
        QCOMPARE(s.deviceFilePath, b);
        // Replacing must drop what the two earlier reads gathered: only b1 remains, and the text
        // is plain "B", with nothing joined in front.
        prompts.paths = {b};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, false));
        QCOMPARE(list.names, std::vector<std::string>{"b1"});
        QCOMPARE(s.deviceSourceFiles, std::vector<std::string>{b});
        QCOMPARE(list.versionText, std::string("B"));
        QCOMPARE(prompts.dialogs.back(), std::string("open Tarvex Device Definitions (*.def) "));
    }

    void reload_appendingBeforeAnyFile_joinsToTheInitialLabel() {
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        prompts.paths = {fileWith(deviceFile("Mine", {"\"Dev\",\"m\""}))};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, true));
        // A list that has read no file starts with the text "None". Appending treats it like any
        // earlier label, so it stays in front.
        QCOMPARE(list.versionText, std::string("None + Mine"));
    }

    void deviceNames_arePassedOverInDescriptions() {
        // A pin or aspect described "Dev" or "End" is no keyword.
        ConfigurationStore s = freshStore();
        // Descriptions here equal the words that structure the file. A search for the words alone
        // would stop at pin 0's "End" and miss "Two", or take the item after a "Dev" description
        // for a device name.
        const DeviceList list = listOf(s, deviceFile("", {"\"Dev\",\"One\"", "\"Pin\",0,2,0,\"End\"",
                                                          "\"Asp\",0,\"Dev\"", "\"Pin\",1,0,0,\"Dev\"",
                                                          "\"Dev\",\"Two\"", "\"Pin\",0,0,0,\"\""}));
        QCOMPARE(list.names, (std::vector<std::string>{"One", "Two"}));
        s.currentPin = 0;
        RecordingPrompts prompts;
        QVERIFY(load(s, list, "Two", prompts).loaded);
        QCOMPARE(s.pins[0].deviceDescription, std::string("Two"));
    }

    void loadDeviceList_messages() {
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        // The standard file is missing and the user cancels the dialog.
        prompts.paths = {""};
        // The last argument is the standard file's path, and nothing was written there. An empty
        // answer counts as cancelling, so the call fails with two messages: first that the file is
        // missing, then that no devices are available.
        QVERIFY(!loadDeviceList(s, list, prompts, newPath()));
        QCOMPARE(prompts.texts(), (std::vector<std::string>{kCannotFindStandardDeviceFile,
                                                            kNoDeviceConfigurationAvailable}));
        QCOMPARE(prompts.dialogs, std::vector<std::string>{"open Tarvex Device Definitions (*.def) TarvexDevices.def"});
        // The user picks one instead.
        prompts.clear();
        const std::string chosen = fileWith(deviceFile("Chosen", {"\"Dev\",\"x\""}));
        prompts.paths = {chosen};
        QVERIFY(loadDeviceList(s, list, prompts, newPath()));
        // The missing file is still reported, but the chosen file is accepted without a further
        // message.
        QCOMPARE(prompts.texts(), std::vector<std::string>{kCannotFindStandardDeviceFile});
        QCOMPARE(list.names, std::vector<std::string>{"x"});
        QCOMPARE(list.versionText, std::string("Chosen"));
        QCOMPARE(s.deviceFilePath, chosen);
    }

    // The first two rows fail on the header and give a general message. The other two have a good
    // header and name a line: 3, where the text runs out before "End", and 2, where the open quote
    // stands.
    void refusedFiles_leaveListAndStore_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");  // "%1" stands for the path
        QTest::newRow("empty") << QByteArray() << kInvalidDefinitionFile;
        QTest::newRow("other header") << QByteArray("\"TarvexConfiguration 3100\"\r\n\"End\"\r\n")
                                      << kInvalidDefinitionFile;
        QTest::newRow("no End")
            << QByteArray("\"TarvexDeviceDefinitions L\"\r\n\"Dev\",\"a\"\r\n\"Pin\",0,0,0,\"\"\r\n")
                                << QString::fromStdString(deviceFileNotReadMessage("%1", 3, kProblemEndsBeforeEnd));
        QTest::newRow("unterminated name") << QByteArray("\"TarvexDeviceDefinitions L\"\r\n\"Dev\",\"a\r\n\"End\"\r\n")
                                           << QString::fromStdString(
                                                  deviceFileNotReadMessage("%1", 2, kProblemUnterminatedText));
    }
    void refusedFiles_leaveListAndStore() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        prompts.paths = {fileWith(deviceFile("Before", {"\"Dev\",\"kept\""}))};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, false));
        const ConfigurationStore storeBefore = s;
        const DeviceList listBefore = list;
        const std::string path = fileWith(bytes.toStdString());
        prompts.paths = {path};
        // Appends on purpose: the list already holds "kept", so anything taken over from the file
        // before the problem was found would show in the comparisons below.
        QVERIFY(!reloadDeviceDefinitions(s, list, prompts, true));
        QVERIFY(s == storeBefore);
        QVERIFY(list == listBefore);
        QCOMPARE(QString::fromStdString(prompts.texts().back()), message.replace("%1", QString::fromStdString(path)));
        QCOMPARE(prompts.entries.back().icon, PromptIcon::Exclamation);
        // A cancelled dialog.
        prompts.paths = {""};
        QVERIFY(!reloadDeviceDefinitions(s, list, prompts, false));
        QCOMPARE(prompts.texts().back(), std::string(kNoDeviceFileSelected));
        QVERIFY(list == listBefore);
    }

    void loadDevice_refusals() {
        ConfigurationStore s = freshStore();
        const std::string path = fileWith(deviceFile("", {"\"Dev\",\"Known\"", "\"Pin\",0,0,0,\"\""}));
        DeviceList list;
        RecordingPrompts prompts;
        prompts.paths = {path};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, false));
        const ConfigurationStore before = s;

        // The empty name is refused although index 0 is a valid entry.
        QVERIFY(!loadDevice(s, list, "", 0, prompts).loaded);
        QCOMPARE(prompts.texts().back(), std::string(kSelectDeviceName));
        QCOMPARE(prompts.entries.back().icon, PromptIcon::None);

        QVERIFY(!loadDevice(s, list, "Typed", -1, prompts).loaded);
        QCOMPARE(prompts.texts().back(), deviceNotInListMessage("Typed"));

        // The file changed since the list was read.
        writeBytes(path, deviceFile("", {"\"Dev\",\"Other\"", "\"Pin\",0,0,0,\"\""}));
        // Index 0 still fits the list, but the name is looked up again in the file as it is now,
        // and "Known" is no longer there.
        QVERIFY(!loadDevice(s, list, "Known", 0, prompts).loaded);
        QCOMPARE(prompts.texts().back(), std::string(kNoMatchFound));
        QCOMPARE(prompts.entries.back().icon, PromptIcon::None);

        // The device's own records are complete and only "End" is missing. The load is refused all
        // the same, with the last line, 3, in the message.
        writeBytes(path, records({"\"TarvexDeviceDefinitions\"", "\"Dev\",\"Known\"", "\"Pin\",0,0,0,\"\""}));
        QVERIFY(!loadDevice(s, list, "Known", 0, prompts).loaded);
        QCOMPARE(prompts.texts().back(), deviceNotLoadedMessage(3, kProblemEndsBeforeEnd));

        std::filesystem::remove(path);
        QVERIFY(!loadDevice(s, list, "Known", 0, prompts).loaded);
        QCOMPARE(prompts.texts().back(), cannotOpenFileMessage(path, "No such file or directory"));
        // One comparison covers all five refusals above, since any change made by one of them
        // would still be visible here.
        QVERIFY(s == before);
    }

    void malformedDevice_leavesStoreUnchanged_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("problem");
        QTest::newRow("pin offset") << "\"Pin\",32,0,0,\"\"" << 4 << "the pin offset 32 is outside 0..31";
        QTest::newRow("absolute pin") << "\"Pab\",-1,0,0,\"\"" << 4 << "the pin number -1 is outside 0..31";
        QTest::newRow("aspect") << "\"Asp\",13,\"\"" << 4 << "the aspect number 13 is outside 0..12";
        QTest::newRow("step") << "\"Ins\",10,0,0,0,0,0" << 4 << "the step number 10 is outside 0..9";
        QTest::newRow("count") << "\"PAM\",1,8,1" << 4 << "the DCC address count 8 is outside 0..7";
        QTest::newRow("text for a number") << "\"Cfg\",\"servo\"" << 4
                                           << "the configuration type \"servo\" is not a whole number";
        QTest::newRow("unterminated") << "\"Asp\",0,\"open" << 4 << kProblemUnterminatedText;
    }
    void malformedDevice_leavesStoreUnchanged() {
        QFETCH(QString, record);
        QFETCH(int, line);
        QFETCH(QString, problem);
        RandomStores random(5);
        // A random store has varied contents in its pins, so a value overwritten or cleared by
        // mistake is likely to show in the comparison.
        ConfigurationStore s = random.store();
        recomputeAddressIndexes(s);
        s.currentPin = 7;
        // The list comes from a good file; the bad one replaces it afterwards.
        const std::string path = fileWith(deviceFile("", {"\"Dev\",\"Bad\"", "\"Pin\",0,2,0,\"\""}));
        DeviceList list;
        RecordingPrompts prompts;
        prompts.paths = {path};
        QVERIFY(reloadDeviceDefinitions(s, list, prompts, false));
        // The bad record sits between two good pins. By the time it is reached, the first pin has
        // already been read, so nothing may go into the store until the whole device has proved
        // readable.
        writeBytes(path, deviceFile("", {"\"Dev\",\"Bad\"", "\"Pin\",0,2,0,\"\"", record.toStdString(),
                                         "\"Pin\",1,0,0,\"\""}));
        const ConfigurationStore before = s;
        QVERIFY(!loadDevice(s, list, "Bad", 0, prompts).loaded);
        QVERIFY(s == before);
        QCOMPARE(prompts.texts().back(), deviceNotLoadedMessage(line, problem.toStdString()));
        QCOMPARE(prompts.entries.back().icon, PromptIcon::Exclamation);
    }

    // The text shown is the pin pointed to plus the numbering base. Pin 8 leads to 5, shown as 5
    // with base 0; pin 9 leads to 6, shown as 7 with base 1; pin 21 leads to 21 + 30 = 51, shown
    // as 52. The description is editable only where the pointer is 0.
    void deviceGroup_showsHeadAndName_data() {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("pinText");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("editable");
        QTest::newRow("head") << 5 << 1 << "6" << "Signal" << true;
        QTest::newRow("member") << 6 << 1 << "6" << "Signal" << false;
        QTest::newRow("member, base 0") << 8 << 0 << "5" << "Signal" << false;
        QTest::newRow("referral to a member") << 9 << 1 << "7" << kReferralIsNoDevice << false;
        QTest::newRow("single") << 20 << 1 << "21" << "" << true;
        QTest::newRow("pointer off the board") << 21 << 1 << "52" << kReferralIsNoDevice << false;
    }
    void deviceGroup_showsHeadAndName() {
        QFETCH(int, pin);
        QFETCH(int, base);
        QFETCH(QString, pinText);
        QFETCH(QString, description);
        QFETCH(bool, editable);
        ConfigurationStore s = freshStore();
        makeDevice(s, 5, {6, 8}, "Signal");
        s.pins[6].deviceDescription = "own text";
        s.pins[9].devicePointer = -3;  // to 6, a member
        s.pins[21].devicePointer = 30;
        s.currentPin = uint8_t(pin);
        s.numberingBase = uint8_t(base);
        const DeviceGroupView view = showDeviceGroup(s);
        QCOMPARE(QString::fromStdString(view.pinText), pinText);
        QCOMPARE(QString::fromStdString(view.descriptionText), description);
        QCOMPARE(view.descriptionEditable, editable);
        QCOMPARE(s.pins[6].deviceDescription, std::string("own text"));  // showing empties nothing
        // Refreshing returns the same view as showing but may change the store, so it must come
        // after the check that the member's own text survived.
        QVERIFY(refreshDeviceGroup(s) == view);
        if (pin == 6) QVERIFY(s.pins[6].deviceDescription.empty());  // a refresh empties a member's own name
    }

    // The pointer is the typed number minus the base and the pin. For pin 4 with base 1, "10"
    // gives 10 - 1 - 4 = 5 and "32" gives 27. Numbers outside 1..32 and text that is no number
    // leave the pointer at 0.
    void deviceGroup_typing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointer");  // of pin 4 afterwards (before: 0), base 1
        QTest::newRow("head 10") << "10" << 5;
        QTest::newRow("itself") << "5" << 0;
        QTest::newRow("lowest") << "1" << -4;
        QTest::newRow("highest") << "32" << 27;
        QTest::newRow("below") << "0" << 0;
        QTest::newRow("above") << "33" << 0;
        QTest::newRow("spaces") << " 7 " << 2;
        // The pointer is the difference, rounded half to even as it is stored.
        QTest::newRow("fraction rounding to 0") << "4.5" << 0;
        // 6.5 - 5 = 1.5 rounds to 2, while 4.5 - 5 = -0.5 in the row above rounds to 0 and so
        // leaves the pin on its own.
        QTest::newRow("fraction rounding up") << "6.5" << 2;
        QTest::newRow("not a number") << "7a" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void deviceGroup_typing() {
        QFETCH(QString, text);
        QFETCH(int, pointer);
        ConfigurationStore s = freshStore();
        s.currentPin = 4;
        enterDevicePin(s, text.toStdString());
        QCOMPARE(int(s.pins[4].devicePointer), pointer);
        // A name is accepted only while the pin points to itself. Once it points to another pin,
        // the call returns false and the description stays empty.
        QCOMPARE(enterDeviceDescription(s, "Name"), pointer == 0);
        QCOMPARE(s.pins[4].deviceDescription, std::string(pointer == 0 ? "Name" : ""));
    }
};

// Returns what qExec returns: 0 when all tests passed, otherwise normally the number of failures.
// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
int runDeviceDefinitionsTests(int argc, char** argv) {
    TestDeviceDefinitions t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_DeviceDefinitions.moc"
