/*
 * Checks the shipped device definitions file: where it is looked for, that it lists without
 * prompts, and that its devices load, display and save without changing. The rows of the main test
 * come from scanning the file itself, so a device added there is tested without touching this
 * code. For each device a fresh store loads it at pin 4, editorWarnings and powerUpProblems
 * examine the pins it occupies, and the saved text is compared with the shipped section cut out by
 * sectionOf. Both check functions return an empty string when they find nothing.
 */
#include "DeviceDefinitionsFile.h"
#include "DeviceGroup.h"
#include "FileMessages.h"
#include "FileTestSupport.h"
#include "InstructionTable.h"
#include "PinConfiguration.h"
#include "RecordingPrompts.h"
#include "StandardDeviceFile.h"
#include "StepEncoding.h"
#include "tst_files_Runners.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The build copies the shipped file beside every executable, this test's too.
std::string shippedFile() { return standardDeviceFilePath(QCoreApplication::applicationDirPath().toStdString()); }

// A device's records in the shipped file: from its "Dev" up to the next "Dev" or "End".
std::string sectionOf(const std::string& file, const std::string& name) {
    // The closing quote and line end are part of the search, so a name that merely begins another
    // device's name doesn't match it.
    const std::size_t start = file.find("\"Dev\",\"" + name + "\"\r\n");
    if (start == std::string::npos) return {};
    std::size_t end = file.find("\r\n\"Dev\",", start);
    // The last device has no "Dev" after it and runs up to "End".
    if (end == std::string::npos) end = file.find("\r\n\"End\"", start);
    // The 2 keeps the line end of the section's last record.
    return file.substr(start, end + 2 - start);
}

// Everything the editor would complain about or silently change when it
// shows the pin; empty when the pin is clean.
QString editorWarnings(const PinRecord& pin, int p) {
    QStringList out;
    const int type = pin.pinConfig[0];
    if (!isKnownPinType(type)) out << QString("pin %1: unknown configuration %2").arg(p).arg(type);
    if (pin.aspectConfig != normalisedAspectConfig(pin.aspectConfig)) out << QString("pin %1: aspect shape").arg(p);
    // initAspect counts from 1, so a value equal to the number of aspects still names the last
    // one.
    if (pin.initAspect > aspectCount(pin.aspectConfig)) out << QString("pin %1: initial aspect").arg(p);
    if (type == kPinTypeServo && (pin.pinConfig[2] & 8) == 0) out << QString("pin %1: servo flags").arg(p);
    if (const auto page = pageForType(type)) {
        for (const auto& box : pinParameterBoxes()) {
            if (box.page != *page) continue;
            // The limits apply to the value as displayed, which can differ from the stored byte,
            // so it is converted first.
            const int shown = shownParameter(box, pin.pinConfig[box.element]);
            if (shown < box.typedMin || shown > box.typedMax)
                out << QString("pin %1: %2 = %3").arg(p).arg(box.label).arg(shown);
        }
    }
    for (int a = 0; a < aspectCount(pin.aspectConfig); ++a) {
        for (int s = 0; s < stepCount(pin.aspectConfig); ++s) {
            // A copy, because normaliseStep may alter it; asLoaded keeps the original for the
            // comparison below.
            AspectStep step = pin.aspects[a].steps[s];
            const AspectStep asLoaded = step;
            if (step.opcode != 0 && !instructionInfo(step.opcode).defined())
                out << QString("pin %1 aspect %2 step %3: undefined opcode").arg(p).arg(a).arg(s);
            // What the step editor would store on committing each shown value.
            const uint8_t par1 = enterPar1(step.opcode, shownPar1(step.opcode, step.par1, 1), 1).stored;
            // normaliseStep must come first: if it reports no change, the parameters are then
            // compared with what entering them again would store. The last comparison catches a
            // step that was altered without being reported.
            const bool changed = normaliseStep(step) || step.par1 != par1 ||
                                 step.par2 != enterPar2(step.opcode, step.par2).stored ||
                                 step.par3 != enterPar3(step.par3).stored || !(step == asLoaded);
            if (changed)
                out << QString("pin %1 aspect %2 step %3: fields outside the instruction").arg(p).arg(a).arg(s);
        }
    }
    return out.join("; ");
}

// A servo that moves at power-up would leave a turnout half thrown: a servo
// pin with aspects takes its first aspect at power-up and starts where that
// aspect's first servo step puts it.
QString powerUpProblems(const PinRecord& pin, int p) {
    if (pin.pinConfig[0] != kPinTypeServo || aspectCount(pin.aspectConfig) == 0) return {};
    // Checked before the loop, which looks only at aspects[0], the aspect that initial aspect 1
    // selects.
    if (pin.initAspect != 1) return QString("pin %1: no initial aspect").arg(p);
    for (int s = 0; s < stepCount(pin.aspectConfig); ++s) {
        const AspectStep& step = pin.aspects[0].steps[s];
        if (step.opcode != 39 && step.opcode != 100 && step.opcode != 101) continue;
        // The first of these opcodes decides and later steps are not looked at. With a start
        // position of 40 and a first servo step to 60, the result names both numbers; with 40 in
        // both, it is empty.
        if (step.par1 == pin.pinConfig[1]) return {};
        return QString("pin %1: initial position %2, first aspect moves to %3")
            .arg(p)
            .arg(pin.pinConfig[1])
            .arg(step.par1);
    }
    return QString("pin %1: the first aspect sets no servo position").arg(p);
}

}  // namespace

class TestStandardDevices : public QObject {
    Q_OBJECT
private slots:
    // The three lookups build on each other: no file, then one in share, then one in both places,
    // where the copy beside the executable wins.
    void standardFile_isFoundBesideTheExecutableOrInShare() {
        QVERIFY(std::filesystem::is_regular_file(shippedFile()));
        QTemporaryDir dir;
        const std::string bin = (dir.path() + "/bin").toStdString();
        const std::string share = (dir.path() + "/share/tarvexconfig").toStdString();
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(share);
        QCOMPARE(standardDeviceFilePath(bin), bin + "/TarvexDevices.def");  // neither: beside, to be reported
        writeBytes(share + "/TarvexDevices.def", "x");
        QCOMPARE(standardDeviceFilePath(bin), (dir.path() + "/share/tarvexconfig/TarvexDevices.def").toStdString());
        writeBytes(bin + "/TarvexDevices.def", "x");
        QCOMPARE(standardDeviceFilePath(bin), bin + "/TarvexDevices.def");
    }

    void standardFile_listsItsDevicesSilently() {
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        QVERIFY(loadDeviceList(s, list, prompts, shippedFile()));
        QVERIFY(prompts.entries.empty());
        QVERIFY(list.names.size() >= 6);
        QCOMPARE(list.versionText, std::string("Tarvex standard devices 1.0"));
        // Each listed name has its source file at the same position, and here they are all the
        // shipped file.
        QCOMPARE(s.deviceSourceFiles, std::vector<std::string>(list.names.size(), shippedFile()));
    }

    void everyDevice_loadsWithoutWarnings_data() {
        QTest::addColumn<QString>("name");
        const DeviceFileScan scan = scanDeviceFile(readBytes(shippedFile()));
        for (const auto& name : scan.names) QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }
    void everyDevice_loadsWithoutWarnings() {
        QFETCH(QString, name);
        ConfigurationStore s = freshStore();
        DeviceList list;
        RecordingPrompts prompts;
        QVERIFY(loadDeviceList(s, list, prompts, shippedFile()));
        // loadDevice takes the name together with its position in the list, so the position is
        // found from the name.
        const int index = int(std::find(list.names.begin(), list.names.end(), name.toStdString()) - list.names.begin());
        s.currentPin = 4;
        QVERIFY(loadDevice(s, list, name.toStdString(), index, prompts).loaded);
        QVERIFY(prompts.entries.empty());

        int pins = 0;
        for (int p = 0; p < kPinCount; ++p) {
            // A device can occupy several pins; those whose head is pin 4 belong to the one just
            // loaded.
            if (deviceHead(s, p) != 4) continue;
            ++pins;
            QVERIFY(!s.pins[p].description.empty());
            const QString warnings = editorWarnings(s.pins[p], p) + powerUpProblems(s.pins[p], p);
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
        }
        // Without this, a device that claimed no pins would pass, since the loop would have
        // checked nothing.
        QVERIFY(pins >= 1);
        QCOMPARE(s.pins[4].deviceDescription, name.toStdString());

        // The shipped records are exactly what "Save Device" writes for it.
        const std::string path = (QDir::tempPath() + "/tarvex-standard-device.def").toStdString();
        // The path that saveDevice gets when it asks where to save.
        prompts.paths = {path};
        QVERIFY(saveDevice(s, prompts));
        const std::string saved = readBytes(path);
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the file behind.
        std::filesystem::remove(path);
        QCOMPARE(sectionOf(saved, name.toStdString()), sectionOf(readBytes(shippedFile()), name.toStdString()));
        // Two sections that were not found would both be empty and compare equal, so the match
        // above needs this as well.
        QVERIFY(!sectionOf(saved, name.toStdString()).empty());
    }
};

int runStandardDevicesTests(int argc, char** argv) {
    TestStandardDevices t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_StandardDevices.moc"
