/*
 * Pins down the instruction table, in which an opcode selects a name, a group, field labels, a
 * Par1 range and a help tool. Some slots loop over the whole table and check rules that tie the
 * fields of one entry together, while spotCheck compares the defined entries with literal rows.
 * The last slots check the list derived for choosing an instruction and the lookup from an opcode
 * back to a position in it. A new or changed instruction therefore usually touches several places
 * here: the undefined set, a data row and the expected list.
 */
#include "InstructionTable.h"
#include "TestRunners.h"

#include <QtTest>

#include <set>

using namespace tarvex;

namespace {

// Opcodes that have no instruction.
std::set<int> undefinedOpcodes() {
    // With the ranges added below, 72 of the 129 opcodes are undefined. The remaining 57 include
    // opcode 0, the "-" entry, which counts as defined. Giving one of these numbers an instruction
    // means removing it from this set.
    std::set<int> u{2, 40, 41, 124, 125, 126, 128};
    for (int o = 19; o <= 31; ++o) u.insert(o);
    for (int o = 48; o <= 95; ++o) u.insert(o);
    for (int o = 108; o <= 111; ++o) u.insert(o);
    return u;
}

}  // namespace

class TestInstructionTable : public QObject {
    Q_OBJECT
private slots:
    // A label and its uses flag must agree in both directions: a used field without a label fails,
    // and so does a label on an unused field.
    void everyEntry_labelIsSetExactlyWhenFieldIsUsed() {
        const auto& entries = instructionTable().entries();
        // QCOMPARE leaves the slot on a mismatch, so a table of the wrong size is reported before
        // the loop indexes into it.
        QCOMPARE(int(entries.size()), 129);
        for (int op = 0; op < kOpcodeEntries; ++op) {
            const InstructionInfo& i = entries[op];
            // The loop has no data row to identify a failure, so the message carries the opcode.
            const QByteArray where = "opcode " + QByteArray::number(op);
            QVERIFY2(i.usesOffset == !i.offsetLabel.empty(), where);
            QVERIFY2(i.usesPar1 == !i.par1Label.empty(), where);
            QVERIFY2(i.usesPar2 == !i.par2Label.empty(), where);
            QVERIFY2(i.usesPar3 == !i.par3Label.empty(), where);
            // Equal limits are allowed, since an unused Par1 has the range 0..0.
            QVERIFY2(i.par1Min <= i.par1Max, where);
            QVERIFY2(i.group >= 0 && i.group <= 5, where);
            // An unused Par1 has no range to enter.
            if (!i.usesPar1) QVERIFY2(i.par1Min == 0 && i.par1Max == 0, where);
            // The time tool belongs exactly to the "Time"/"Base" instructions.
            QVERIFY2((i.helpTool == kHelpToolTime) == (i.usesPar2 && i.par2Label == "Time" && i.usesPar3),
                     where);
        }
    }

    // The pattern tool covers as many outputs as the instruction drives.
    void helpTools_matchTheParameterTheyHelpWith() {
        for (int op = 0; op < kOpcodeEntries; ++op) {
            const InstructionInfo& i = instructionInfo(op);
            const QByteArray where = "opcode " + QByteArray::number(op);
            // The label decides in both directions: "Patt." requires a tool from 2 to 7, and any
            // other label rules those tools out.
            const bool pattern = i.par1Label == "Patt.";
            QVERIFY2(pattern == (i.helpTool >= 2 && i.helpTool <= 7), where);
            if (pattern) {
                // rfind with position 0 is a prefix test. It has to come first, because it ensures
                // the name is long enough for the index below.
                QVERIFY2(i.name.rfind("Multibit ", 0) == 0, where);
                // "Multibit " is nine characters long, so name[9] is the output count. For
                // "Multibit 6 AD" it is '6', and '6' - '0' gives tool 6. This reads a single digit
                // only.
                QVERIFY2(i.helpTool == i.name[9] - '0', where);
            }
            // The event map tool and the "ETImap" label must occur together; the Event Input row
            // in spotCheck_data expects both.
            QVERIFY2((i.par1Label == "ETImap") == (i.helpTool == kHelpToolEventMap), where);
        }
    }

    // Compares defined() with the hand-written set for each opcode, so both an instruction that
    // has vanished and one added unannounced make it fail.
    void definedOpcodes_areExactlyTheCatalogue() {
        const auto undefined = undefinedOpcodes();
        for (int op = 0; op < kOpcodeEntries; ++op) {
            const InstructionInfo& i = instructionInfo(op);
            const QByteArray where = "opcode " + QByteArray::number(op);
            if (undefined.count(op)) {
                QVERIFY2(!i.defined(), where);
                // An undefined entry must also be blank, so that code reading it without asking
                // defined() finds no field in use. Its Par1 range is covered by the first slot,
                // which requires 0..0 wherever Par1 is unused.
                QVERIFY2(i.group == 0 && !i.fadeAllowed && !i.usesOffset && !i.usesPar1 && !i.usesPar2 &&
                             !i.usesPar3 && i.helpTool == 0 && i.par1DisplayOffset == 0,
                         where);
            } else {
                QVERIFY2(i.defined(), where);
            }
        }
    }

    void opcodeOutsideTable_readsAsUndefined() {
        // -1 and 129 lie just outside the two ends, as the last entry is 128. The lookup must
        // answer for such numbers with an undefined entry rather than index the table.
        for (int op : {-1, 129, 200, 255}) {
            QVERIFY(!instructionInfo(op).defined());
            QVERIFY(!instructionInfo(op).usesPar1);
        }
    }

    void displayOffset_onlyOnServoPositions() {
        for (int op = 0; op < kOpcodeEntries; ++op) {
            const InstructionInfo& i = instructionInfo(op);
            // Set Servo and the two SetServo instructions. Suspend Servo, opcode 127, is not among
            // them because it has no Par1.
            const bool servoPosition = op == 39 || op == 100 || op == 101;
            QCOMPARE(int(i.par1DisplayOffset), servoPosition ? -64 : 0);
            if (servoPosition) {
                // The range stays at 0..127 in spite of the offset of -64. The If instructions
                // work the other way round: their range itself runs from -64 to 63 and their
                // offset is 0.
                QCOMPARE(int(i.par1Min), 0);
                QCOMPARE(int(i.par1Max), 127);
            }
        }
    }

    // Every defined entry, row by row.
    void spotCheck_data() {
        // Each row must stream eleven values in the order and with the types of these columns. The
        // text columns are QString because Qt Test turns a streamed string literal into one.
        QTest::addColumn<int>("opcode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("par1");
        QTest::addColumn<QString>("par2");
        QTest::addColumn<QString>("par3");
        QTest::addColumn<int>("par1Min");
        QTest::addColumn<int>("par1Max");
        QTest::addColumn<int>("helpTool");

        // Opcode 0 is a real entry with every field unused, not a gap in the table.
        QTest::newRow("empty") << 0 << "-" << 0 << false << "" << "" << "" << "" << 0 << 0 << 0;
        // The limits 0 and 11 belong to Par1 alone; no column here gives a range for Par2 or Par3.
        QTest::newRow("Jump") << 1 << "Jump" << 3 << false << "P.O." << "Asp#" << "Ins#" << "" << 0 << 11 << 0;
        QTest::newRow("NS") << 3 << "NS G->Y->R" << 4 << true << "P.O." << "Type" << "" << "" << 0 << 1 << 0;
        // The full byte range. Together with the -64 of the If rows, it means the limits cannot be
        // held in one 8-bit type.
        QTest::newRow("SendSerial 1") << 4 << "SendSerial 1" << 5 << false << "" << "Byte" << "" << "" << 0 << 255 << 0;
        QTest::newRow("SendSerial 2") << 5 << "SendSerial 2" << 5 << false << "" << "Byte1" << "Byte2" << "" << 0 << 255 << 0;
        QTest::newRow("Clone") << 7 << "Clone" << 4 << true << "P.O." << "Source" << "" << "" << 0 << 31 << 0;
        QTest::newRow("Random") << 11 << "Random" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multibit 2") << 12 << "Multibit 2" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 2;
        QTest::newRow("Multibit 5") << 15 << "Multibit 5" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 5;
        QTest::newRow("Event Input") << 16 << "Event Input" << 3 << false << "" << "ETImap" << "" << "" << 0 << 127 << 16;
        QTest::newRow("Feedback") << 17 << "Feedback" << 5 << false << "P.O." << "Aspect" << "" << "" << 0 << 11 << 0;
        // Par2 is in use, yet no time tool is expected, because its label is "Level" and Par3 is
        // unused.
        QTest::newRow("MXpulse") << 18 << "MXpulse" << 5 << false << "MXpin" << "T(/60)" << "Level" << "" << 0 << 127 << 0;
        // The plain Multibit opcodes are not contiguous: 2 to 5 outputs use 12 to 15, while 6 and
        // 7 use 32 and 33. The tool number follows the output count, not the opcode.
        QTest::newRow("Multibit 6") << 32 << "Multibit 6" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 6;
        QTest::newRow("Multibit 7 ND") << 37 << "Multibit 7 ND" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 7;
        QTest::newRow("Set Level") << 38 << "Set Level" << 1 << true << "P.O." << "Level" << "" << "" << 0 << 31 << 0;
        // The label here is "Pos." with a full stop, while opcodes 100 and 101 use "Pos". The
        // comparison is exact, so the difference matters.
        QTest::newRow("Set Servo") << 39 << "Set Servo" << 2 << true << "P.O." << "Pos." << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multiblink 7") << 47 << "Multiblink 7" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        // The "Time" and "Base" pair brings help tool 9. In these rows the offset field carries
        // "Accel" instead of "P.O.", and fading is not allowed.
        QTest::newRow("SetLevel & Wait") << 96 << "SetLevel & Wait" << 1 << false << "Accel" << "Level" << "Time" << "Base" << 0 << 31 << 9;
        QTest::newRow("SetRnd & WtRnd") << 99 << "SetRnd & WtRnd" << 1 << false << "Accel" << "Chance" << "Time" << "Base" << 0 << 31 << 9;
        QTest::newRow("SetServo & Wait") << 100 << "SetServo & Wait" << 2 << false << "" << "Pos" << "Time" << "Base" << 0 << 127 << 9;
        // With no Par1 label the limits must be 0 and 0, though Par2 and Par3 are in use.
        QTest::newRow("Wait") << 102 << "Wait" << 3 << false << "" << "" << "Time" << "Base" << 0 << 0 << 9;
        // A signed range: the four If instructions are the only ones with a minimum below 0.
        QTest::newRow("If Equal") << 104 << "If Equal" << 5 << false << "P.O." << "Value" << "" << "" << -64 << 63 << 0;
        QTest::newRow("If Not Less") << 107 << "If Not Less" << 5 << false << "P.O." << "Value" << "" << "" << -64 << 63 << 0;
        // SetAspect n has opcode 112 + n, so SetAspect 11 is 123. The numbers 124 to 126 after it
        // are undefined.
        QTest::newRow("SetAspect 0") << 112 << "SetAspect 0" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 11") << 123 << "SetAspect 11" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("Blink alt") << 6 << "Blink alt" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Off") << 8 << "Off" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("On") << 9 << "On" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Invert") << 10 << "Invert" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multibit 3") << 13 << "Multibit 3" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 3;
        QTest::newRow("Multibit 4") << 14 << "Multibit 4" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 4;
        QTest::newRow("Multibit 7") << 33 << "Multibit 7" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 7;
        // The AD and ND forms keep the tool of their output count, so this one expects 6 just like
        // opcode 32.
        QTest::newRow("Multibit 6 AD") << 34 << "Multibit 6 AD" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 6;
        QTest::newRow("Multibit 7 AD") << 35 << "Multibit 7 AD" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 7;
        QTest::newRow("Multibit 6 ND") << 36 << "Multibit 6 ND" << 0 << true << "P.O." << "Patt." << "" << "" << 0 << 127 << 6;
        QTest::newRow("Multiblink 2") << 42 << "Multiblink 2" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multiblink 3") << 43 << "Multiblink 3" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multiblink 4") << 44 << "Multiblink 4" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multiblink 5") << 45 << "Multiblink 5" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("Multiblink 6") << 46 << "Multiblink 6" << 0 << true << "P.O." << "T(/60)" << "" << "" << 0 << 127 << 0;
        QTest::newRow("SetLevel & WtRnd") << 97 << "SetLevel & WtRnd" << 1 << false << "Accel" << "Level" << "Time" << "Base" << 0 << 31 << 9;
        QTest::newRow("SetRnd & Wait") << 98 << "SetRnd & Wait" << 1 << false << "Accel" << "Chance" << "Time" << "Base" << 0 << 31 << 9;
        QTest::newRow("SetServo & WtRnd") << 101 << "SetServo & WtRnd" << 2 << false << "" << "Pos" << "Time" << "Base" << 0 << 127 << 9;
        QTest::newRow("Wait Random") << 103 << "Wait Random" << 3 << false << "" << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("If Less") << 105 << "If Less" << 5 << false << "P.O." << "Value" << "" << "" << -64 << 63 << 0;
        QTest::newRow("If Not Equal") << 106 << "If Not Equal" << 5 << false << "P.O." << "Value" << "" << "" << -64 << 63 << 0;
        QTest::newRow("SetAspect 1") << 113 << "SetAspect 1" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 2") << 114 << "SetAspect 2" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 3") << 115 << "SetAspect 3" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 4") << 116 << "SetAspect 4" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 5") << 117 << "SetAspect 5" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 6") << 118 << "SetAspect 6" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 7") << 119 << "SetAspect 7" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 8") << 120 << "SetAspect 8" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 9") << 121 << "SetAspect 9" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        QTest::newRow("SetAspect 10") << 122 << "SetAspect 10" << 3 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
        // Belongs to the servo group by its group number 2, although its opcode lies far from the
        // others and it takes no position.
        QTest::newRow("Suspend Servo") << 127 << "Suspend Servo" << 2 << false << "P.O." << "" << "Time" << "Base" << 0 << 0 << 9;
    }

    void spotCheck() {
        QFETCH(int, opcode);
        const InstructionInfo& i = instructionInfo(opcode);
        // The std::string is converted because QTEST needs the same type as the column, which is
        // QString. The numeric fields are cast to int below for the same reason.
        QTEST(QString::fromStdString(i.name), "name");
        QTEST(int(i.group), "group");
        QTEST(i.fadeAllowed, "fade");
        QTEST(QString::fromStdString(i.offsetLabel), "offset");
        QTEST(QString::fromStdString(i.par1Label), "par1");
        QTEST(QString::fromStdString(i.par2Label), "par2");
        QTEST(QString::fromStdString(i.par3Label), "par3");
        QTEST(int(i.par1Min), "par1Min");
        QTEST(int(i.par1Max), "par1Max");
        QTEST(int(i.helpTool), "helpTool");
    }

    // Groups run from 0 to 5, and within a group the opcodes rise. Group 2, for example, reads 39,
    // 100, 101, 127. Sorting by opcode alone would put Jump, opcode 1, second instead of after the
    // servo entries.
    void instructionList_isInGroupOrder() {
        const std::vector<std::pair<std::string, int>> expected = {
            {"-", 0}, {"Blink alt", 6}, {"Off", 8}, {"On", 9}, {"Invert", 10}, {"Random", 11},
            {"Multibit 2", 12}, {"Multibit 3", 13}, {"Multibit 4", 14}, {"Multibit 5", 15},
            {"Multibit 6", 32}, {"Multibit 7", 33}, {"Multibit 6 AD", 34}, {"Multibit 7 AD", 35},
            {"Multibit 6 ND", 36}, {"Multibit 7 ND", 37},
            {"Multiblink 2", 42}, {"Multiblink 3", 43}, {"Multiblink 4", 44}, {"Multiblink 5", 45},
            {"Multiblink 6", 46}, {"Multiblink 7", 47},
            {"Set Level", 38}, {"SetLevel & Wait", 96}, {"SetLevel & WtRnd", 97}, {"SetRnd & Wait", 98},
            {"SetRnd & WtRnd", 99},
            {"Set Servo", 39}, {"SetServo & Wait", 100}, {"SetServo & WtRnd", 101}, {"Suspend Servo", 127},
            {"Jump", 1}, {"Event Input", 16}, {"Wait", 102}, {"Wait Random", 103},
            {"SetAspect 0", 112}, {"SetAspect 1", 113}, {"SetAspect 2", 114}, {"SetAspect 3", 115},
            {"SetAspect 4", 116}, {"SetAspect 5", 117}, {"SetAspect 6", 118}, {"SetAspect 7", 119},
            {"SetAspect 8", 120}, {"SetAspect 9", 121}, {"SetAspect 10", 122}, {"SetAspect 11", 123},
            {"NS G->Y->R", 3}, {"Clone", 7},
            {"SendSerial 1", 4}, {"SendSerial 2", 5}, {"Feedback", 17}, {"MXpulse", 18},
            {"If Equal", 104}, {"If Less", 105}, {"If Not Equal", 106}, {"If Not Less", 107},
        };
        const auto& list = instructionList();
        // The sizes must match before the loop, which uses one index for both lists. The expected
        // list has 57 entries, one for each defined opcode.
        QCOMPARE(list.size(), expected.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            QCOMPARE(list[k].name, expected[k].first);
            QCOMPARE(int(list[k].opcode), expected[k].second);
        }
    }

    // For a defined opcode the index must lead back to an entry with that same opcode; anything
    // else must give 0.
    void listIndex_findsEveryDefinedOpcode_andFallsBackToEmpty() {
        const auto& list = instructionList();
        for (int op = 0; op < kOpcodeEntries; ++op) {
            // A result of 0 is ambiguous by itself, since it is also the proper index of opcode 0.
            // Only defined() tells the two cases apart.
            const int k = instructionListIndex(op);
            if (instructionInfo(op).defined())
                QCOMPARE(int(list[static_cast<std::size_t>(k)].opcode), op);
            else
                QCOMPARE(k, 0);
        }
        // 200 is beyond the table, and the fallback has to hold there as well as for gaps inside
        // it.
        QCOMPARE(instructionListIndex(200), 0);
        // The fallback relies on the "-" entry staying first in the list. If another instruction
        // moved there, unknown opcodes would appear under its name.
        QCOMPARE(list[0].name, std::string("-"));
    }
};

// The test object lives on the stack for the whole run, and the value handed back is nonzero if a
// test failed.
int runInstructionTableTests(int argc, char** argv) {
    TestInstructionTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_InstructionTable.moc"
