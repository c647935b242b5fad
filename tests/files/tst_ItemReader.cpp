/*
 * Checks both directions of the record text: ItemReader splitting bytes into comma-separated
 * items, and RecordWriter with decimalText producing them. Most reader cases go through itemsOf,
 * which reads to the end and folds text, quoting and line number into one string, so a single
 * comparison covers all three. The error cases call the reader directly, because they check the
 * line and message carried by FileFormatError. parseWholeNumber is tested apart, on plain strings.
 */
#include "ItemReader.h"
#include "RecordWriter.h"
#include "tst_files_Runners.h"

#include <QtTest>

using namespace tarvex;

namespace {

// Items as "text" or "[text]" for a quoted one, with the line: "2:[a]".
QByteArray itemsOf(const std::string& bytes) {
    ItemReader in(bytes);
    QByteArray out;
    Item item;
    while (in.next(item)) {
        if (!out.isEmpty()) out += ' ';
        const QByteArray text = QByteArray::fromStdString(item.text);
        out += QByteArray::number(item.line) + ':' + (item.quoted ? "[" + text + "]" : text);
    }
    return out;
}

}  // namespace

class TestItemReader : public QObject {
    Q_OBJECT
private slots:
    void items_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("items");
        QTest::newRow("record") << QByteArray("\"Pin\",3,2,0,\"a, b\"\r\n") << QByteArray("1:[Pin] 1:3 1:2 1:0 1:[a, b]");
        QTest::newRow("spaces around items") << QByteArray("  12 , -3 ,\t\"x\"  \r\n") << QByteArray("1:12 1:-3 1:[x]");
        QTest::newRow("empty quoted") << QByteArray("\"\",\"\"\r\n") << QByteArray("1:[] 1:[]");
        QTest::newRow("empty between commas") << QByteArray("1,,2\r\n") << QByteArray("1:1 1: 1:2");
        QTest::newRow("comma at line end") << QByteArray("1,\r\n2\r\n") << QByteArray("1:1 1: 2:2");
        QTest::newRow("comma at file end") << QByteArray("1,") << QByteArray("1:1 1:");
        QTest::newRow("blank lines") << QByteArray("1\r\n\r\n   \r\n2") << QByteArray("1:1 4:2");
        QTest::newRow("LF and CR alone") << QByteArray("1\n2\r3\r\n4") << QByteArray("1:1 2:2 3:3 4:4");
        // Whatever stands between a closing quote and the next comma is dropped.
        QTest::newRow("after the closing quote") << QByteArray("\"a\"xyz,2\r\n") << QByteArray("1:[a] 1:2");
        QTest::newRow("eight-bit bytes") << QByteArray("\"\xE9\x80\xFF\",\xFC\r\n") << QByteArray("1:[\xE9\x80\xFF] 1:\xFC");
        QTest::newRow("quote inside an unquoted item") << QByteArray("ab\"c,1") << QByteArray("1:ab\"c 1:1");
        QTest::newRow("nothing") << QByteArray("") << QByteArray("");
    }
    void items() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, items);
        QCOMPARE(itemsOf(bytes.toStdString()), items);
    }

    void unterminatedText_namesItsLine() {
        const std::string bytes = "\"a\"\r\n\"b\r\n\"c\"";
        ItemReader in(bytes);
        Item item;
        QVERIFY(in.next(item));
        try {
            in.next(item);
            QFAIL("no error");
        } catch (const FileFormatError& e) {
            QCOMPARE(e.line(), 2);
            QCOMPARE(std::string(e.what()), std::string(kProblemUnterminatedText));
        }
    }

    void require_atTheEnd_isEndsBeforeEnd() {
        const std::string bytes = "1\r\n2\r\n";
        ItemReader in(bytes);
        in.require();
        in.require();
        try {
            in.require();
            QFAIL("no error");
        } catch (const FileFormatError& e) {
            // The error carries the line of the last item, 2, although the final line end has
            // already been passed.
            QCOMPARE(e.line(), 2);
            QCOMPARE(std::string(e.what()), std::string(kProblemEndsBeforeEnd));
        }
    }

    void peek_doesNotConsume() {
        const std::string bytes = "1,\"x\"";
        ItemReader in(bytes);
        Item a, b;
        // Two peeks in a row give the same item, and the next() after them still returns it.
        QVERIFY(in.peek(a));
        QVERIFY(in.peek(b));
        QCOMPARE(a.text, std::string("1"));
        QCOMPARE(b.text, std::string("1"));
        QVERIFY(in.next(a));
        QCOMPARE(a.text, std::string("1"));
        QVERIFY(in.next(a));
        QCOMPARE(a.text, std::string("x"));
        QVERIFY(!in.peek(a));
        QVERIFY(!in.next(a));
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("plain") << "255" << true << 255LL;
        QTest::newRow("negative") << "-32768" << true << -32768LL;
        QTest::newRow("plus") << "+7" << true << 7LL;
        QTest::newRow("fraction") << "1.5" << false << 0LL;
        QTest::newRow("sign only") << "-" << false << 0LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("letters") << "12a" << false << 0LL;
        QTest::newRow("inner space") << "1 2" << false << 0LL;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qlonglong, value);
        long long got = 0;
        QCOMPARE(parseWholeNumber(text.toStdString(), got), ok);
        // The number is compared only after a successful parse; a refused text is judged by the
        // return value alone.
        if (ok) QCOMPARE(qlonglong(got), value);
    }

    void writer_recordsAndReplacements() {
        RecordWriter w;
        w.record("Pin").number(3).number(-2).text("a, b");
        w.end();
        // The second argument of record() is the indent, four spaces here. Decimals drop what they
        // don't need: 12 has no point, and negative zero is written as 0.
        w.record("Ins", 4).number(0).decimal(2.5).decimal(12).decimal(-0.0);
        w.end();
        QCOMPARE(w.bytes(), std::string("\"Pin\",3,-2,\"a, b\"\r\n    \"Ins\",0,2.5,12,0\r\n"));
        QVERIFY(!w.replacedCharacters());
        w.record("ID$").text("x\"y\rz\n");
        w.end();
        QVERIFY(w.replacedCharacters());
        // A quote inside a text becomes an apostrophe, and CR and LF become a space each, so one
        // record stays on one line. Only the ending is compared, because bytes() still holds the
        // two earlier records. The comma in "a, b" did not count as a replacement.
        QVERIFY(w.bytes().ends_with("\"ID$\",\"x'y z \"\r\n"));
    }

    void decimalText_readsBackAsTheSameNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2047.0 << "2047";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("negative") << -3.25 << "-3.25";
        // Large values are written out in full digits, without an exponent.
        QTest::newRow("large") << 1e20 << "100000000000000000000";
    }
    void decimalText_readsBackAsTheSameNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(decimalText(value)), text);
    }
};

int runItemReaderTests(int argc, char** argv) {
    TestItemReader t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ItemReader.moc"
