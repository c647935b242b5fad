// The layout backup's index and the pieces it is made of: SHA-256, the
// board file names, and an index read back or refused.
#include "LayoutIndex.h"
#include "Sha256.h"
#include "tst_files_Runners.h"

#include <QtTest>

using namespace tarvex;

namespace {

// One board that was saved, with every field filled in, and one that was not, with only its
// problem text. The file name starts with 04 because module 3 is shown as 4 when numbering starts
// at 1. The quotes in the identification string make the round trip cover escaping.
LayoutIndex sample() {
    LayoutIndex index;
    index.numberingBase = 1;
    index.tunnelled = true;
    LayoutIndexBoard saved;
    saved.module = 3;
    saved.firmware = "3.2.0.14";
    saved.idString = "Yard \"east\"";
    saved.file = "04-Yard-east.dat";
    saved.readTime = "2026-12-18T23:10:05Z";
    // Sixty-four hexadecimal digits, the length of a SHA-256 digest, so the form is valid although
    // it is no real file's digest.
    saved.sha256 = std::string(64, 'a');
    saved.enableOnMask = 14;
    saved.enableOffMask = 15;
    LayoutIndexBoard missing;
    missing.module = 20;
    missing.idString = "Junction";
    missing.missing = true;
    missing.problem = "No response received, resetting bidirectional communication";
    index.boards = {saved, missing};
    return index;
}

// The sample's text with one piece replaced.
std::string sampleWith(const std::string& from, const std::string& to) {
    std::string text = formatLayoutIndex(sample());
    const auto at = text.find(from);
    // The message is not JSON, so a row whose piece is no longer in the text fails with the wrong
    // error instead of testing an unchanged index.
    if (at == std::string::npos) return "piece not found: " + from;
    return text.replace(at, from.size(), to);
}

}  // namespace

class TestLayoutIndex : public QObject {
    Q_OBJECT
private slots:
    // Published test vectors, also across the one- and two-block tails.
    void sha256_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // 56 bytes leave no room in the block for the end marker and the 8-byte length (56 + 1 + 8
        // = 65), so the padding runs into a second block.
        QTest::newRow("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                  << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
        // 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding fills a block of its
        // own.
        QTest::newRow("million a") << QByteArray(1000000, 'a')
                                   << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }
    void sha256() {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(QString::fromStdString(sha256Hex(std::string_view(input.constData(), std::size_t(input.size())))),
                 digest);
    }

    void backupFileName_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << 3 << "Station north" << "03-Station-north.dat";
        QTest::newRow("two digits") << 20 << "Junction" << "20-Junction.dat";
        QTest::newRow("no id") << 5 << "" << "05.dat";
        // Slashes become dashes, which keeps the name inside the folder; the dots may stay.
        QTest::newRow("path") << 1 << "../../etc/x" << "01-..-..-etc-x.dat";
        // A run of replaced characters gives a single dash, and none remains at either end: " a /
        // b:*? " becomes "a-b".
        QTest::newRow("runs and ends") << 9 << " a / b:*? " << "09-a-b.dat";
        // Nothing usable is left of the two dots, so the name is the number alone, as for an empty
        // identification string.
        QTest::newRow("only dots") << 2 << ".." << "02.dat";
    }
    void backupFileName() {
        QFETCH(int, shown);
        QFETCH(QString, id);
        QFETCH(QString, name);
        // Qualified because the test method of the same name would otherwise be found first.
        QCOMPARE(QString::fromStdString(tarvex::backupFileName(shown, id.toStdString())), name);
    }

    void index_roundTrip() {
        std::string error;
        const auto back = parseLayoutIndex(formatLayoutIndex(sample()), error);
        QVERIFY2(back, error.c_str());
        QCOMPARE(back->numberingBase, 1);
        QVERIFY(back->tunnelled);
        QCOMPARE(back->boards.size(), std::size_t(2));
        // Looked up by module number, not by position: 3 is the first entry and 20 the second.
        const LayoutIndexBoard& b = *back->board(3);
        QCOMPARE(b.idString, std::string("Yard \"east\""));
        QCOMPARE(b.file, std::string("04-Yard-east.dat"));
        QCOMPARE(b.sha256, std::string(64, 'a'));
        // With -1 as the fallback, a lost mask shows up as a failed comparison.
        QCOMPARE(b.enableOnMask.value_or(-1), 14);
        QVERIFY(!b.missing);
        QVERIFY(back->board(20)->missing);
        QCOMPARE(back->board(20)->problem, sample().boards[1].problem);
    }

    // An index that was edited or damaged is refused, never followed out
    // of its folder.
    void index_refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << "{\"boards\": [" << "not a JSON object";
        QTest::newRow("other json") << "{\"a\": 1}" << "not a layout backup index";
        QTest::newRow("newer format") << QString::fromStdString(sampleWith("\"formatVersion\": 1", "\"formatVersion\": 2"))
                                      << "format version 2";
        QTest::newRow("file outside") << QString::fromStdString(sampleWith("\"04-Yard-east.dat\"", "\"../x.dat\""))
                                      << "names no file inside the folder";
        // 32 is the first number above the range.
        QTest::newRow("module 32") << QString::fromStdString(sampleWith("\"module\": 3,", "\"module\": 32,"))
                                   << "outside 0..31";
        // Renumbering the second board from 20 to 3 makes it clash with the first.
        QTest::newRow("twice") << QString::fromStdString(sampleWith("\"module\": 20,", "\"module\": 3,"))
                               << "repeats module 3";
        QTest::newRow("no digest") << QString::fromStdString(sampleWith(std::string(64, 'a'), "abc"))
                                   << "no SHA-256";
        // The search text includes the comma, so it skips the 14 that ends the firmware version,
        // which is followed by a quote, and reaches the enable-on mask. 16 is refused, while the
        // sample's 14 and 15 are accepted.
        QTest::newRow("enable map") << QString::fromStdString(sampleWith("14,", "16,")) << "enable map";
    }
    void index_refused() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        std::string why;
        QVERIFY(!parseLayoutIndex(text.toStdString(), why));
        // Only a fragment of the message is required; the whole message is printed when it doesn't
        // match.
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
    }
};

int runLayoutIndexTests(int argc, char** argv) {
    TestLayoutIndex t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_LayoutIndex.moc"
