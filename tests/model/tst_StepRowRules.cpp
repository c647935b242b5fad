/*
 * Checks how one aspect step and its row on screen stay in agreement when an instruction is
 * chosen, a field is edited or a help tool returns a value. Each case builds an AspectStep, passes
 * it to a rule function that changes it in place, and then compares both the stored bytes and the
 * returned StepRowView. The two can differ on purpose, since a row may show an offset or signed
 * number while the step holds a raw byte. The cases share no state, so they can run in any order.
 */
#include "InstructionTable.h"
#include "StepRowRules.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

namespace {
constexpr int kWait = 102;
constexpr int kSetServo = 39;
constexpr int kMultibit3 = 13;
constexpr int kEventInput = 16;
constexpr int kSetLevelAndWait = 96;
}  // namespace

// Q_OBJECT sits in a .cpp file, so the generated .moc must be included at the bottom, or the slots
// cannot be found and linking fails.
class TestStepRowRules : public QObject {
    Q_OBJECT
private slots:
    // Changing the instruction resets the old operands along with the opcode. The servo's fade,
    // offset 3 and stored 84 must not survive, because Wait would carry values its row cannot
    // edit.
    void choosingWaitOverSetServo_clearsGreysAndHidesFade() {
        AspectStep step{kSetServo, 1, 3, 84, 0, 0};  // position 20 on pin 3 + 3
        const StepRowView v = chooseRowInstruction(step, kWait, 5, 1);
        QCOMPARE(step, (AspectStep{kWait, 0, 0, 0, 0, 0}));
        QCOMPARE(v.texts[0], std::string("0"));
        QCOMPARE(v.texts[1], std::string("0"));
        // The used flags follow the order offset, Par1, Par2, Par3. Wait takes its time from Par2
        // and its base from Par3, so the first two boxes are greyed.
        QVERIFY(!v.used[0]);
        QVERIFY(!v.used[1]);
        QVERIFY(v.used[2] && v.used[3]);
        QVERIFY(!v.fadeAllowed);
        QVERIFY(!v.fadeChecked);
        QCOMPARE(v.fadeHeader, std::string());
        QCOMPARE(v.headers[2], std::string("Time"));
        QCOMPARE(v.headers[3], std::string("Base"));
        QCOMPARE(v.listIndex, instructionListIndex(kWait));
    }

    // A refresh also writes to the step: the 9 and 2 in the operands that Set Servo lacks become
    // 0, while the fade flag stays because this instruction allows it.
    void refreshRow_headersAndFadeFollowTheInstruction() {
        AspectStep step{kSetServo, 1, 0, 84, 9, 2};  // Par2, Par3 unused by Set Servo
        const StepRowView v = refreshRow(step, 0, 1);
        QCOMPARE(step.par2, uint8_t(0));
        QCOMPARE(step.par3, uint8_t(0));
        QCOMPARE(step.fade, uint8_t(1));
        QCOMPARE(v.fadeHeader, std::string("Fade"));
        QCOMPARE(v.headers[0], std::string("P.O."));
        QCOMPARE(v.headers[1], std::string("Pos."));
        // A servo position is stored with 64 added, so the stored 84 reads 84 - 64 = 20.
        QCOMPARE(v.texts[1], std::string("20"));
        QCOMPARE(v.duration, std::string("00:00.00"));
    }

    // Each row commits one entry to a zeroed step. The field numbers 0 to 3 mean offset, Par1,
    // Par2 and Par3, and limits depend on the opcode: 99 in Par2 becomes 8, 31 or 63, or stays.
    void commitField_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("Jump Par2 99 -> 8") << 1 << 2 << 0 << 99 << "8" << 8;
        QTest::newRow("SendSerial 2 Par2 99 stays") << 5 << 2 << 0 << 99 << "99" << 99;
        QTest::newRow("MXpulse Par2 99 -> 31") << 18 << 2 << 0 << 99 << "31" << 31;
        QTest::newRow("Wait Par2 99 -> 63") << kWait << 2 << 0 << 99 << "63" << 63;
        QTest::newRow("Par2 -4 -> 0") << kWait << 2 << 0 << -4 << "0" << 0;
        QTest::newRow("Base 4 -> 3") << kWait << 3 << 0 << 4 << "3" << 3;
        QTest::newRow("P.O. on pin 0, -1 -> 0") << 8 << 0 << 0 << -1 << "0" << 0;
        // Negative offsets wrap at 32, so -2 is stored as 30. It is allowed here because 5 - 2 is
        // still a pin, while -1 on pin 0 is raised to 0.
        QTest::newRow("P.O. on pin 5, -2 stored 30") << 8 << 0 << 5 << -2 << "-2" << 30;
        QTest::newRow("MXpin 0 -> 1 (base 1)") << 18 << 0 << 5 << 0 << "1" << 0;
        // Signed operands wrap at 128: -1 is stored as 127, and -5 further down as 123.
        QTest::newRow("Accel -1 stored 127") << kSetLevelAndWait << 0 << 5 << -1 << "-1" << 127;
        QTest::newRow("Set Servo -64 stored 0") << kSetServo << 1 << 5 << -70 << "-64" << 0;
        QTest::newRow("Clone 40 -> 32 (base 1)") << 7 << 1 << 5 << 40 << "32" << 31;
        QTest::newRow("If Equal -5") << 104 << 1 << 5 << -5 << "-5" << 123;
        QTest::newRow("unused P.O. of Wait stays 0") << kWait << 0 << 5 << 7 << "0" << 0;
        QTest::newRow("unused Par1 of Wait stays 0") << kWait << 1 << 5 << 7 << "0" << 0;
    }
    void commitField() {
        QFETCH(int, opcode);
        QFETCH(int, field);
        QFETCH(int, pin);
        QFETCH(int, entry);
        QFETCH(int, stored);
        AspectStep step{uint8_t(opcode), 0, 0, 0, 0, 0};
        // The namespace is spelled out because this slot has the same name and would hide the
        // function under test.
        const StepRowView v = tarvex::commitField(step, static_cast<StepField>(field), entry, pin, 1);
        QTEST(QString::fromStdString(v.texts[field]), "shown");
        const uint8_t fields[] = {step.offset, step.par1, step.par2, step.par3};
        QCOMPARE(int(fields[field]), stored);
    }

    // The output count is nonzero just for the pattern instructions, where it matches the number
    // in the row's name.
    void helpTools_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("par1Tool");
        QTest::addColumn<int>("timeTool");
        QTest::addColumn<int>("outputs");
        QTest::newRow("Wait") << kWait << int(HelpTool::None) << int(HelpTool::Time) << 0;
        QTest::newRow("Multibit 3") << kMultibit3 << int(HelpTool::Pattern) << int(HelpTool::None) << 3;
        QTest::newRow("Multibit 7 ND") << 37 << int(HelpTool::Pattern) << int(HelpTool::None) << 7;
        QTest::newRow("Event Input") << kEventInput << int(HelpTool::EventMap) << int(HelpTool::None) << 0;
        QTest::newRow("Set Servo") << kSetServo << int(HelpTool::None) << int(HelpTool::None) << 0;
    }
    void helpTools() {
        QFETCH(int, opcode);
        QTEST(int(par1HelpTool(opcode)), "par1Tool");
        QTEST(int(timeHelpTool(opcode)), "timeTool");
        QTEST(patternOutputCount(opcode), "outputs");
    }

    // The tool's pair replaces the old 10 and 1. The duration is 645.12 seconds, which makes one
    // count at base 3 worth 645.12 / 63 = 10.24 seconds.
    void timeToolResult_showsItsDuration() {
        AspectStep step{kWait, 0, 0, 0, 10, 1};
        const StepRowView v = takeTimeFromTool(step, 63, 3, 0, 1);
        QCOMPARE(int(step.par2), 63);
        QCOMPARE(int(step.par3), 3);
        QCOMPARE(v.duration, std::string("10:45.12"));
        QCOMPARE(v.texts[2], std::string("63"));
        QCOMPARE(v.texts[3], std::string("3"));
    }

    // A pattern has no display offset, so 37 is both stored and shown, unlike a servo position.
    void par1ToolResult_isStoredAsShown() {
        AspectStep step{kMultibit3, 0, 0, 5, 0, 0};
        const StepRowView v = takePar1FromTool(step, 37, 0, 1);
        QCOMPARE(int(step.par1), 37);
        QCOMPARE(v.texts[1], std::string("37"));
    }
};

// The result is the number of failed tests, so zero means success.
int runStepRowRulesTests(int argc, char** argv) {
    TestStepRowRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_StepRowRules.moc"
