/*
 * Checks how the fields of an aspect step are limited, stored in a byte and shown again, depending
 * on the opcode. Each enter function returns a FieldEntry with the number to show and the byte to
 * store, and the matching shown function must lead back from that byte to the same number. Tables
 * cover the limits and special opcodes, and two loops then try whole ranges of entries. The later
 * tests cover what a change of instruction keeps, how a step's time is written, and how an aspect
 * configuration maps to its option.
 */
#include "InstructionTable.h"
#include "StepEncoding.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

namespace {
// Takes ints so that rows and fetched columns need no casts. Each value has to be within 0 to 255,
// since the casts drop higher bits.
AspectStep makeStep(int opcode, int fade, int offset, int par1, int par2, int par3) {
    return AspectStep{uint8_t(opcode), uint8_t(fade), uint8_t(offset), uint8_t(par1), uint8_t(par2), uint8_t(par3)};
}
}  // namespace

namespace tarvex {
// Readable failure messages for QCOMPARE.
char* toString(const AspectStep& s) {
    // QTest finds this overload through the namespace of the argument, so it has to stay in
    // tarvex. QTest frees the returned text, which is why it is allocated by QTest::toString().
    return QTest::toString(QString("{%1,%2,%3,%4,%5,%6}")
                               .arg(s.opcode).arg(s.fade).arg(s.offset).arg(s.par1).arg(s.par2).arg(s.par3));
}
char* toString(const FieldEntry& e) {
    return QTest::toString(QString("shown %1 stored %2").arg(e.shown).arg(e.stored));
}
}  // namespace tarvex

// Needed for AspectStep as a column type; it has to stand outside the namespaces and name the type
// in full.
Q_DECLARE_METATYPE(tarvex::AspectStep)

class TestStepEncoding : public QObject {
    Q_OBJECT
private slots:
    // There are three kinds of offset. Usually it is relative, and pin + offset must stay within 0
    // to 31. For opcode 18 it is a pin number counted from the numbering base, and for 96 to 99 it
    // is a value from -1 to 31.
    void enterOffset_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("pin 0, -1 limited to 0") << 8 << 0 << 1 << -1 << 0 << 0;
        QTest::newRow("pin 31, 5 limited to 0") << 8 << 31 << 1 << 5 << 0 << 0;
        // Negative offsets are stored plus 32: -2 becomes 30, and -31 on pin 31 becomes 1.
        QTest::newRow("pin 5, -2 stored mod 32") << 8 << 5 << 1 << -2 << -2 << 30;
        QTest::newRow("pin 5, -6 limited to -5") << 8 << 5 << 1 << -6 << -5 << 27;
        QTest::newRow("pin 0, 40 limited to 31") << 8 << 0 << 0 << 40 << 31 << 31;
        QTest::newRow("pin 31, -31 reaches pin 0") << 104 << 31 << 1 << -31 << -31 << 1;
        // The limits move with the base: 1 to 32 for base 1, 0 to 31 for base 0. The stored byte
        // is 0 to 31 in both cases.
        QTest::newRow("MXpin base 1, 0 limited to 1") << 18 << 7 << 1 << 0 << 1 << 0;
        QTest::newRow("MXpin base 1, 32 is pin 31") << 18 << 7 << 1 << 32 << 32 << 31;
        QTest::newRow("MXpin base 1, 40 limited to 32") << 18 << 7 << 1 << 40 << 32 << 31;
        QTest::newRow("MXpin base 0, 32 limited to 31") << 18 << 7 << 0 << 32 << 31 << 31;
        QTest::newRow("MXpin ignores the pin") << 18 << 31 << 0 << 3 << 3 << 3;
        // -1 is stored as 127 here, not as 31, because 31 is itself an allowed value.
        QTest::newRow("Accel -1 stored 127") << 96 << 5 << 1 << -1 << -1 << 127;
        QTest::newRow("Accel 32 limited to 31") << 97 << 5 << 1 << 32 << 31 << 31;
        QTest::newRow("Accel -5 limited to -1") << 99 << 5 << 1 << -5 << -1 << 127;
        QTest::newRow("Accel ignores the pin") << 98 << 31 << 1 << 20 << 20 << 20;
    }

    void enterOffset() {
        QFETCH(int, opcode);
        QFETCH(int, pin);
        QFETCH(int, base);
        QFETCH(int, entry);
        const FieldEntry e = tarvex::enterOffset(opcode, pin, entry, base);
        QTEST(e.shown, "shown");
        QTEST(int(e.stored), "stored");
    }

    // The sign isn't stored, so the pin decides it. Stored 30 on pin 5 would reach 35, past the
    // last pin, and is read as 30 - 32 = -2; on pin 1 it reaches 31 and stays 30.
    void shownOffset_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("stored 30 on pin 5") << 8 << 5 << 1 << 30 << -2;
        QTest::newRow("stored 30 on pin 1") << 8 << 1 << 1 << 30 << 30;
        QTest::newRow("stored 1 on pin 31") << 8 << 31 << 1 << 1 << -31;
        // Zero must stay zero on the last pin as well: 31 + 0 is still on the board.
        QTest::newRow("stored 0 on pin 31") << 8 << 31 << 1 << 0 << 0;
        QTest::newRow("Accel 127") << 96 << 0 << 1 << 127 << -1;
        QTest::newRow("Accel 31") << 96 << 0 << 1 << 31 << 31;
        QTest::newRow("MXpin base 1") << 18 << 0 << 1 << 0 << 1;
        QTest::newRow("MXpin base 0") << 18 << 0 << 0 << 31 << 31;
    }

    void shownOffset() {
        QFETCH(int, opcode);
        QFETCH(int, pin);
        QFETCH(int, base);
        QFETCH(int, stored);
        // The prefix picks the function under test instead of this slot, which has the same name.
        QTEST(tarvex::shownOffset(opcode, pin, uint8_t(stored), base), "shown");
    }

    // Every value that may be typed comes back unchanged from its stored form,
    // on every pin and with both numbering bases.
    void offset_roundTripsEveryAllowedEntry() {
        for (int op = 0; op < kOpcodeEntries; ++op) {
            // Opcodes without an offset have nothing to bring back.
            if (!instructionInfo(op).usesOffset) continue;
            for (int base = 0; base <= 1; ++base) {
                for (int pin = 0; pin < kPinCount; ++pin) {
                    // Runs past the limits at both ends, so that cut entries are tested together
                    // with the allowed ones.
                    for (int entry = -40; entry <= 40; ++entry) {
                        const FieldEntry e = tarvex::enterOffset(op, pin, entry, base);
                        const QByteArray where = QByteArray::number(op) + "/" + QByteArray::number(pin) + "/" +
                                                 QByteArray::number(entry);
                        QVERIFY2(tarvex::shownOffset(op, pin, e.stored, base) == e.shown, where);
                        // MXpulse and opcodes 96 to 99 are left out, since their offset isn't
                        // added to the pin.
                        if (op != kOpcodeMxPulse && !(op >= 96 && op <= 99)) {
                            QVERIFY2(pin + e.shown >= 0 && pin + e.shown <= 31, where);
                            QVERIFY2(e.stored <= 31, where);
                        }
                        // Inside the range the entry is kept as typed.
                        if (e.shown != entry) QVERIFY2(tarvex::enterOffset(op, pin, e.shown, base).shown == e.shown, where);
                    }
                }
            }
        }
    }

    // The meaning of Par1 depends on the opcode: a pin number for Clone, a position stored plus 64
    // for Set Servo, a signed value for the If opcodes, and otherwise a plain number with its own
    // upper limit.
    void enterPar1_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("stored");
        // Only Clone follows the numbering base, so shown 1 is stored as 0.
        QTest::newRow("Clone base 1, 1 is pin 0") << 7 << 1 << 1 << 1 << 0;
        QTest::newRow("Clone base 1, 32 is pin 31") << 7 << 1 << 32 << 32 << 31;
        QTest::newRow("Clone base 1, 0 limited to 1") << 7 << 1 << 0 << 1 << 0;
        QTest::newRow("Clone base 1, 33 limited to 32") << 7 << 1 << 33 << 32 << 31;
        QTest::newRow("Clone base 0, 32 limited to 31") << 7 << 0 << 32 << 31 << 31;
        // -64 + 64 = 0 and 63 + 64 = 127, so the whole range of positions fits in seven bits.
        QTest::newRow("Pos. -64 stored 0") << 39 << 1 << -64 << -64 << 0;
        QTest::newRow("Pos. 63 stored 127") << 39 << 1 << 63 << 63 << 127;
        QTest::newRow("Pos. 0 stored 64") << 39 << 1 << 0 << 0 << 64;
        QTest::newRow("Pos. 64 limited") << 39 << 1 << 64 << 63 << 127;
        QTest::newRow("Pos -70 limited") << 100 << 1 << -70 << -64 << 0;
        QTest::newRow("Asp# 12 limited to 11") << 1 << 1 << 12 << 11 << 11;
        QTest::newRow("Type 2 limited to 1") << 3 << 1 << 2 << 1 << 1;
        QTest::newRow("Byte 300 limited to 255") << 4 << 1 << 300 << 255 << 255;
        QTest::newRow("Byte1 -1 limited to 0") << 5 << 1 << -1 << 0 << 0;
        QTest::newRow("Level 40 limited to 31") << 38 << 1 << 40 << 31 << 31;
        QTest::newRow("T(/60) 128 limited") << 6 << 1 << 128 << 127 << 127;
        QTest::newRow("base does not shift others") << 6 << 1 << 5 << 5 << 5;
        // Negative comparison values are 7-bit two's complement.
        QTest::newRow("If -1 stored 127") << 104 << 1 << -1 << -1 << 127;
        // 128 - 64 = 64, the lowest negative value. Stored 0 to 63 mean themselves and 64 to 127
        // are negative, unlike the positions above, where 64 means 0.
        QTest::newRow("If -64 stored 64") << 105 << 1 << -64 << -64 << 64;
        QTest::newRow("If 63 stored 63") << 106 << 1 << 63 << 63 << 63;
        QTest::newRow("If -65 limited") << 107 << 1 << -65 << -64 << 64;
        QTest::newRow("If 100 limited") << 104 << 1 << 100 << 63 << 63;
        // Where the opcode has no Par1, an entry is dropped: 0 is both shown and stored, whatever
        // was typed.
        QTest::newRow("undefined opcode keeps 0") << 2 << 1 << 5 << 0 << 0;
        QTest::newRow("unused Par1 keeps 0") << 102 << 1 << 5 << 0 << 0;
    }

    void enterPar1() {
        QFETCH(int, opcode);
        QFETCH(int, base);
        QFETCH(int, entry);
        const FieldEntry e = tarvex::enterPar1(opcode, entry, base);
        QTEST(e.shown, "shown");
        QTEST(int(e.stored), "stored");
    }

    void shownPar1_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("Clone base 1") << 7 << 1 << 0 << 1;
        QTest::newRow("Clone base 0") << 7 << 0 << 31 << 31;
        QTest::newRow("Set Servo stored 0") << 39 << 1 << 0 << -64;
        QTest::newRow("SetServo & WtRnd stored 127") << 101 << 1 << 127 << 63;
        QTest::newRow("If stored 127") << 104 << 1 << 127 << -1;
        QTest::newRow("If stored 64") << 104 << 1 << 64 << -64;
        QTest::newRow("If stored 63") << 104 << 1 << 63 << 63;
        // 255 without bit 7 is 127, which reads as -1. Such a byte doesn't come from enterPar1(),
        // but it must still be readable.
        QTest::newRow("If bit 7 ignored") << 104 << 1 << 255 << -1;
        QTest::newRow("SendSerial byte") << 4 << 1 << 200 << 200;
    }

    void shownPar1() {
        QFETCH(int, opcode);
        QFETCH(int, base);
        QFETCH(int, stored);
        QTEST(tarvex::shownPar1(opcode, uint8_t(stored), base), "shown");
    }

    // Takes the limits from the instruction table itself, so a changed range is tested without new
    // rows here.
    void par1_roundTripsEveryShownValue() {
        for (int op = 0; op < kOpcodeEntries; ++op) {
            const InstructionInfo& i = instructionInfo(op);
            if (!i.usesPar1) continue;
            for (int base = 0; base <= 1; ++base) {
                // Clone shows pin numbers and is the only opcode that moves with the base.
                const int extra = op == kOpcodeClone ? base : 0;
                for (int v = i.par1Min; v <= i.par1Max; ++v) {
                    // The table limits apply before the display offset, so the entry as a user
                    // would type it is v plus the offsets.
                    const int shown = v + i.par1DisplayOffset + extra;
                    const FieldEntry e = tarvex::enterPar1(op, shown, base);
                    const QByteArray where = QByteArray::number(op) + "/" + QByteArray::number(shown);
                    QVERIFY2(e.shown == shown, where);
                    QVERIFY2(tarvex::shownPar1(op, e.stored, base) == shown, where);
                }
            }
        }
    }

    // The upper limit is 8 for Jump, 31 for MXpulse, 255 for the SendSerial opcodes and 63 for the
    // timed ones. The limit doesn't depend on use: SendSerial 1 still takes 255 here, although
    // choosing that instruction clears Par2.
    void enterPar2_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("shown");
        QTest::newRow("Jump 99 -> 8") << 1 << 99 << 8;
        QTest::newRow("SendSerial 2 99 stays") << 5 << 99 << 99;
        QTest::newRow("SendSerial 2 300 -> 255") << 5 << 300 << 255;
        QTest::newRow("SendSerial 1 300 -> 255") << 4 << 300 << 255;
        QTest::newRow("MXpulse 99 -> 31") << 18 << 99 << 31;
        QTest::newRow("Time 99 -> 63") << 102 << 99 << 63;
        QTest::newRow("Time 63 stays") << 96 << 63 << 63;
        QTest::newRow("below 0 -> 0") << 102 << -5 << 0;
        QTest::newRow("Jump below 0 -> 0") << 1 << -1 << 0;
    }

    void enterPar2() {
        QFETCH(int, opcode);
        QFETCH(int, entry);
        QFETCH(int, shown);
        const FieldEntry e = tarvex::enterPar2(opcode, entry);
        QCOMPARE(e.shown, shown);
        // Par2 has no offset or sign, so the stored byte equals the number shown.
        QCOMPARE(int(e.stored), shown);
        QCOMPARE(shownPar2(e.stored), shown);
    }

    void enterPar3_isLimitedTo0to3() {
        QCOMPARE(tarvex::enterPar3(4), (FieldEntry{3, 3}));
        QCOMPARE(tarvex::enterPar3(-1), (FieldEntry{0, 0}));
        QCOMPARE(tarvex::enterPar3(2), (FieldEntry{2, 2}));
    }

    // Ticking Fade has no effect for opcodes that don't support it: 102 and 0 store 0 even when
    // true is passed.
    void fade_onlyWhereAllowed() {
        QCOMPARE(int(fadeValue(39, true)), 1);
        QCOMPARE(int(fadeValue(39, false)), 0);
        QCOMPARE(int(fadeValue(102, true)), 0);
        QCOMPARE(int(fadeValue(0, true)), 0);
    }

    // Changing the opcode keeps each field the new instruction also uses and sets the others to 0,
    // so no hidden leftovers stay in the step.
    void chooseInstruction_data() {
        QTest::addColumn<AspectStep>("before");
        QTest::addColumn<int>("opcode");
        QTest::addColumn<AspectStep>("after");
        QTest::newRow("Set Servo -> Wait clears P.O., Par1 and Fade")
            << makeStep(39, 1, 3, 84, 0, 0) << 102 << makeStep(102, 0, 0, 0, 0, 0);
        // Both are timed, so 5 and 2 survive. The new offset and Par1 simply start at 0.
        QTest::newRow("Wait -> SetLevel & Wait keeps Time and Base")
            << makeStep(102, 0, 0, 0, 5, 2) << 96 << makeStep(96, 0, 0, 0, 5, 2);
        QTest::newRow("Off -> On keeps Fade, P.O., Par1")
            << makeStep(8, 1, 2, 10, 0, 0) << 9 << makeStep(9, 1, 2, 10, 0, 0);
        // Par1, the first byte, is common to both, while the 17 in Par2 belongs only to the
        // two-byte form.
        QTest::newRow("SendSerial 2 -> SendSerial 1 clears Par2")
            << makeStep(5, 0, 0, 200, 17, 0) << 4 << makeStep(4, 0, 0, 200, 0, 0);
        // An undefined opcode uses no field, so nothing but the opcode itself is left.
        QTest::newRow("undefined opcode clears everything")
            << makeStep(96, 1, 3, 4, 5, 2) << 50 << makeStep(50, 0, 0, 0, 0, 0);
    }

    void chooseInstruction() {
        QFETCH(AspectStep, before);
        QFETCH(int, opcode);
        AspectStep step = before;
        tarvex::chooseInstruction(step, uint8_t(opcode));
        QTEST(step, "after");
    }

    // The result is true only if a field had to be cleared. The same step is used twice: first
    // clean for its opcode, then with a Fade that opcode 102 doesn't have.
    void normaliseStep_reportsWhetherItChanged() {
        AspectStep step = makeStep(102, 0, 0, 0, 5, 2);
        QVERIFY(!normaliseStep(step));
        step.fade = 1;
        QVERIFY(normaliseStep(step));
        QCOMPARE(int(step.fade), 0);
    }

    // A tick is 0.02 s and each Base step multiplies by 8, so the time is Par2 x 8^Base x 0.02 s.
    // For 63 and Base 3 that is 63 x 512 x 0.02 = 645.12 s, written 10:45.12.
    void duration_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("par2");
        QTest::addColumn<int>("par3");
        QTest::addColumn<QString>("text");
        QTest::newRow("63 Base 3") << 102 << 63 << 3 << "10:45.12";
        QTest::newRow("75 ticks") << 103 << 75 << 0 << "00:01.50";
        QTest::newRow("one tick") << 96 << 1 << 0 << "00:00.02";
        QTest::newRow("63 Base 2") << 112 << 63 << 2 << "01:20.64";
        QTest::newRow("zero") << 102 << 0 << 0 << "00:00.00";
        // The opcode decides first: without a time of its own a step shows zero, whatever Par2 and
        // Par3 hold. The rows for 63 and 64 mark the edge of the timed opcodes.
        QTest::newRow("untimed opcode") << 39 << 63 << 3 << "00:00.00";
        QTest::newRow("opcode 63 untimed") << 63 << 10 << 1 << "00:00.00";
        QTest::newRow("opcode 64 timed") << 64 << 50 << 0 << "00:01.00";
        // Base 4 only arrives from a file or the board: computed exactly.
        QTest::newRow("Base 4 from a file") << 102 << 63 << 4 << "86:00.96";
        // The tick count stops at 2^64 - 1 instead of wrapping round; that many ticks of 0.02 s
        // give exactly this text.
        QTest::newRow("absurd Base saturates") << 102 << 255 << 255 << "6148914691236517:12.30";
    }

    void duration() {
        QFETCH(int, opcode);
        QFETCH(int, par2);
        QFETCH(int, par3);
        QTEST(QString::fromStdString(durationText(opcode, par2, par3)), "text");
        // The same numbers packed into a step must give the same text, so the two functions can't
        // drift apart.
        QTEST(QString::fromStdString(stepDurationText(makeStep(opcode, 0, 0, 0, par2, par3))), "text");
    }

    // Base is limited on entry and not in durationText(), which would work out 86:00.96 for 4. The
    // stored 3 therefore has to be the one used for the display.
    void typedBase4_isLimitedTo3_beforeTheDurationIsShown() {
        const FieldEntry base = tarvex::enterPar3(4);
        QCOMPARE(durationText(102, 63, base.stored), std::string("10:45.12"));
    }

    // Options are ordered by the number of aspects, not by the stored value: option 1 is
    // configuration 3 with 4 aspects, option 2 is configuration 2 with 12. Other stored values
    // count as no aspects.
    void aspectShape_data() {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("normalised");
        QTest::addColumn<int>("aspects");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("option");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("1 counts as 0") << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("12 x 3") << 2 << 2 << 12 << 3 << 2;
        QTest::newRow("4 x 9") << 3 << 3 << 4 << 9 << 1;
        QTest::newRow("4 counts as 0") << 4 << 0 << 0 << 0 << 0;
        QTest::newRow("255 counts as 0") << 255 << 0 << 0 << 0 << 0;
    }

    void aspectShape() {
        QFETCH(int, config);
        QFETCH(int, option);
        QTEST(int(normalisedAspectConfig(uint8_t(config))), "normalised");
        QTEST(aspectCount(uint8_t(config)), "aspects");
        QTEST(stepCount(uint8_t(config)), "steps");
        QCOMPARE(optionForAspectConfig(uint8_t(config)), option);
        // Going back from the option gives the normalised value, not the raw one: 255 leads to
        // option 0 and from there to 0.
        QTEST(int(aspectConfigForOption(option)), "normalised");
        // The option caption is the number of aspects.
        QCOMPARE(std::string(aspectOptionCaption(option)), std::to_string(aspectCount(uint8_t(config))));
    }
};

// qExec() returns 0 when no test failed, and the caller gets that result unchanged.
int runStepEncodingTests(int argc, char** argv) {
    TestStepEncoding t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_StepEncoding.moc"
