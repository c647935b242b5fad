/*
 * Checks the command-line parser by calling it directly, without starting the program or opening a
 * port. A table of command lines gives the exact error text for each, with an empty text for a
 * line that must be accepted. A single runner splits each line into words, parses it and compares
 * both the text and the presence of the options. A separate test looks at the parsed values, where
 * module and extended addresses are kept counting from 0 although the user counts from 1 by
 * default.
 */
#include "CliOptions.h"

#include <QtTest>

using namespace tarvex::cli;

namespace {
// Splits at spaces and knows no quoting, so an argument with a space in it cannot be written in
// these tables. Repeated spaces give no empty arguments.
std::vector<std::string> split(const QString& s) {
    std::vector<std::string> out;
    for (const QString& w : s.split(' ', Qt::SkipEmptyParts)) out.push_back(w.toStdString());
    return out;
}
}  // namespace

class TestCliOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");  // empty = accepted
        QTest::newRow("read-all") << "--port sim read-all out.dat" << "";
        QTest::newRow("convert needs no port") << "convert a.dat b.dat --compact" << "";
        QTest::newRow("no command") << "--port sim" << "no command given";
        QTest::newRow("unknown command") << "--port sim frobnicate" << "unknown command frobnicate";
        // Unlike convert above, version talks to a board, so the port is asked for even though the
        // command itself is complete.
        QTest::newRow("missing port") << "version" << "version needs --port";
        QTest::newRow("missing argument") << "--port sim read-all" << "read-all takes 1 argument(s)";
        QTest::newRow("extra argument") << "--port sim version x" << "version takes 0 argument(s)";
        QTest::newRow("bad baud") << "--port sim --baud 14400 version" << "--baud must be 9600, 19200 or 38400";
        QTest::newRow("baud not a number") << "--port sim --baud fast version"
                                           << "--baud: 'fast' is not a number from 0 to 1000000";
        // No --base is given, so numbers count from 1: 16 is stored as 15, the highest address
        // allowed without --tunnel.
        QTest::newRow("module 16 shown with base 1") << "--port sim --module 16 version" << "";
        QTest::newRow("module 17 too big") << "--port sim --module 17 version"
                                           << "--module must be from 1 to 16 (to 32 with --tunnel)";
        QTest::newRow("module 33 too big") << "--port sim --module 33 version"
                                           << "--module must be from 1 to 16 (to 32 with --tunnel)";
        QTest::newRow("module 33 tunnelled") << "--port sim --tunnel --module 33 version" << "--module must be from 1 to 32";
        // Tunnelling widens the range to 32 modules; 32 counted from 1 is stored as 31.
        QTest::newRow("module 32 tunnelled") << "--port sim --tunnel --module 32 version" << "";
        QTest::newRow("module 0 with base 1") << "--port sim --module 0 version"
                                              << "--module must be from 1 to 16 (to 32 with --tunnel)";
        QTest::newRow("module not a number") << "--port sim --module x version" << "--module: 'x' is not a number";
        // The same number that is refused with base 1 is the first module with base 0.
        QTest::newRow("module 0 with base 0") << "--port sim --base 0 --module 0 version" << "";
        // With base 1 the number 96 is stored as 95 and fits; with base 0 it would be 96, and the
        // message gives the range in the user's own numbering.
        QTest::newRow("xaddr 96 with base 1") << "--port sim --xaddr 96 version" << "";
        QTest::newRow("xaddr 96 with base 0") << "--port sim --base 0 --xaddr 96 version"
                                              << "--xaddr must be from 0 to 95";
        QTest::newRow("pin 32 shown") << "--port sim read-pin 32 o.dat" << "";
        QTest::newRow("pin 33") << "--port sim read-pin 33 o.dat" << "pin must be from 1 to 32";
        QTest::newRow("pin not a number") << "--port sim read-pin x o.dat" << "pin must be from 1 to 32";
        QTest::newRow("unknown option") << "--port sim --fast version" << "unknown option --fast";
        QTest::newRow("help alone") << "--help" << "";
        QTest::newRow("version alone") << "--version" << "";
        QTest::newRow("option=value") << "--port=sim --module=16 --baud=9600 version" << "";
        QTest::newRow("option=value out of range") << "--port=sim --module=17 version"
                                                   << "--module must be from 1 to 16 (to 32 with --tunnel)";
        QTest::newRow("flag=value") << "--port sim --yes=1 version" << "--yes takes no value";
        QTest::newRow("empty port=") << "--port= version" << "--port needs a device path or \"sim\"";
        // One text serves every bad map. Four event inputs give four bits, so 15 is the largest
        // value and 16 would need a fifth bit.
        const QString enableMap = "--enable-map needs ON,OFF, two numbers from 0 to 15 (bit k set: event input k enabled)";
        QTest::newRow("enable map 15,15") << "--port sim --enable-map 15,15 write-events a.dat" << "";
        QTest::newRow("enable map ON 16") << "--port sim --enable-map 16,0 write-events a.dat" << enableMap;
        QTest::newRow("enable map OFF 16") << "--port sim --enable-map 0,16 write-events a.dat" << enableMap;
        QTest::newRow("enable map OFF -1") << "--port sim --enable-map 0,-1 write-events a.dat" << enableMap;
    }
    // The error is compared whole, so a change of wording in the parser needs the same change in
    // the table. Options must be present exactly when there is no error.
    void parse() {
        QFETCH(QString, line);
        QFETCH(QString, error);
        ParseResult r = parseCommandLine(split(line));
        QCOMPARE(QString::fromStdString(r.error), error);
        QCOMPARE(r.options.has_value(), error.isEmpty());
    }

    // The same values are given in both spellings, "--module 3" and "--module=3". With the default
    // base of 1, module 3 becomes 2 and extended address 5 becomes 4.
    void addresses_areStoredWithoutTheBase() {
        auto r = parseCommandLine(split("--port sim --module 3 --xaddr 5 version"));
        QVERIFY(r.options);
        QCOMPARE(r.options->moduleAddress(), 2);
        QCOMPARE(r.options->extendedAddress(), 4);
        auto e = parseCommandLine(split("--port=sim --module=3 --xaddr=5 --count=7 version"));
        QVERIFY(e.options);
        QCOMPARE(e.options->port, std::string("sim"));
        QCOMPARE(e.options->moduleAddress(), 2);
        QCOMPARE(e.options->extendedAddress(), 4);
        QCOMPARE(e.options->count, 7);
        // With no options but the port, the first module and 19200 baud are used.
        auto d = parseCommandLine(split("--port sim version"));
        QCOMPARE(d.options->moduleAddress(), 0);
        QCOMPARE(d.options->baud, 19200);
    }
};

QTEST_APPLESS_MAIN(TestCliOptions)
#include "tst_CliOptions.moc"
