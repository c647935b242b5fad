/*
 * Checks how text becomes numbers at two levels of strictness, and how fractions become ints.
 * numericValue() is lenient: it reads as far as a plain decimal number goes and drops the rest,
 * while strictInteger() takes the whole text or nothing. integerValue() joins lenient reading with
 * half-even rounding. QTest calls a _data slot first and then runs the slot of the same name once
 * per row.
 */
#include "NumericValue.h"
#include "TestRunners.h"

#include <QtTest>

#include <climits>

using namespace tarvex;

class TestNumericValue : public QObject {
    Q_OBJECT
private slots:
    // Leading blanks are skipped, but a blank after the sign or the digits ends the number. Text
    // without a digit gives 0, so a caller can't tell "abc" from "0" by the result.
    void numericValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("leading spaces") << "   12" << 12.0;
        QTest::newRow("leading tab") << "\t7" << 7.0;
        QTest::newRow("negative fraction") << "-3.5" << -3.5;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("trailing garbage") << "12abc" << 12.0;
        QTest::newRow("trailing space and digits") << "12 3" << 12.0;
        QTest::newRow("garbage") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("fraction only") << ".5" << 0.5;
        QTest::newRow("negative fraction only") << "-.25" << -0.25;
        QTest::newRow("point at end") << "3." << 3.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("space after sign") << "- 5" << 0.0;
        // Reading stops at the e, just as "0x10" stops at the x and leaves 0.
        QTest::newRow("no exponent") << "1e3" << 1.0;
        QTest::newRow("no hex") << "0x10" << 0.0;
        QTest::newRow("comma is not a point") << "2,5" << 2.0;
    }

    void numericValue() {
        QFETCH(QString, text);
        // The tarvex:: prefix is needed because the slot of the same name hides the function
        // inside this class.
        QTEST(tarvex::numericValue(text.toStdString()), "value");
    }

    // A tie goes to the even neighbour: 0.5 and 2.5 go down to 0 and 2, 1.5 and 3.5 go up to 2 and
    // 4. Negative values mirror this.
    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-3.5") << -3.5 << -4;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("2.4") << 2.4 << 2;
        QTest::newRow("2.6") << 2.6 << 3;
        QTest::newRow("-2.6") << -2.6 << -3;
        QTest::newRow("whole") << 7.0 << 7;
        // 1e20 doesn't fit an int, and converting such a double directly is undefined in C++, so
        // the result has to stop at the int limits.
        QTest::newRow("huge") << 1e20 << INT_MAX;
        QTest::newRow("huge negative") << -1e20 << INT_MIN;
    }

    void roundHalfEven() {
        QFETCH(double, value);
        QTEST(tarvex::roundHalfEven(value), "rounded");
    }

    // Only an optional minus and digits pass. A plus, a blank, a letter or a point rejects the
    // whole text.
    void strictInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "19200" << true << 19200;
        QTest::newRow("negative") << "-5" << true << -5;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("plus sign") << "+5" << false << 0;
        QTest::newRow("leading space") << " 5" << false << 0;
        QTest::newRow("trailing letters") << "5x" << false << 0;
        QTest::newRow("fraction") << "5.0" << false << 0;
        // One more than INT_MAX is rejected, not cut back to the limit as the rounding does.
        QTest::newRow("beyond int") << "2147483648" << false << 0;
        QTest::newRow("int max") << "2147483647" << true << INT_MAX;
    }
    void strictInteger() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        const auto n = tarvex::strictInteger(text.toStdString());
        QCOMPARE(n.has_value(), accepted);
        // The value column is a mere filler in rejected rows, and reading an empty optional would
        // be undefined.
        if (accepted) QCOMPARE(*n, value);
    }

    void integerValue_combinesBoth() {
        QCOMPARE(integerValue("2.5"), 2);
        QCOMPARE(integerValue(" 3.5kg"), 4);
        QCOMPARE(integerValue("x"), 0);
        // 400 nines exceed the largest double, about 1.8e308, so even a number that a double can't
        // hold must end at the int limit with the right sign.
        QCOMPARE(integerValue(std::string(400, '9')), INT_MAX);
        QCOMPARE(integerValue(std::string("-").append(400, '9')), INT_MIN);
    }
};

int runNumericValueTests(int argc, char** argv) {
    TestNumericValue t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_NumericValue.moc"
