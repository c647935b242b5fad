/*
 * Switches a board context to numbering from 0 or from 1 and checks that the numbers shown follow
 * the base while the stored addresses and the selected pin stay as they were. Each row makes the
 * change on a fresh context: the stored module address 4 shows as 4 with a maximum of 15, or as 5
 * with a maximum of 16.
 */
#include "tst_general_Runners.h"

#include "BoardContext.h"
#include "NumberingBase.h"
#include "RecordingPrompts.h"

#include <QtTest>

using namespace tarvex;

// "Start numbering at 1" moves every numbered field along and keeps the
// stored values.
class TestNumberingBase : public QObject {
    Q_OBJECT
private slots:
    void baseChange_movesTheFieldsNotTheValues_data() {
        QTest::addColumn<bool>("startAtOne");
        QTest::addColumn<int>("moduleField");
        QTest::addColumn<int>("moduleMax");
        QTest::addColumn<int>("xaddrField");
        QTest::addColumn<std::string>("ecPinText");
        QTest::newRow("from 0") << false << 4 << 15 << 20 << std::string("7");
        QTest::newRow("from 1") << true << 5 << 16 << 21 << std::string("8");
    }
    void baseChange_movesTheFieldsNotTheValues() {
        QFETCH(bool, startAtOne);
        FakeClock clock;
        test::RecordingPrompts prompts;
        Progress progress;
        BoardContext b(clock, prompts, progress);
        b.store.moduleAddress = 4;
        b.store.extendedAddress = 20;
        // The spin box takes the number as shown, so the current base is added to reach pin 7
        // whatever base the context starts with.
        b.events.spinPin(7 + b.store.numberingBase);  // event-control pin 7

        // The call returns what has to be redrawn; both rows expect at least the five entries
        // checked below.
        const RefreshList redraw = changeNumberingBase(b, startAtOne);
        QCOMPARE(int(b.store.numberingBase), startAtOne ? 1 : 0);
        QCOMPARE(int(b.store.moduleAddress), 4);
        QCOMPARE(int(b.store.extendedAddress), 20);
        QTEST(b.setup.moduleAddressField(), "moduleField");
        QTEST(b.setup.moduleAddressMax(), "moduleMax");
        QTEST(b.setup.extendedAddressField(), "xaddrField");
        QTEST(b.events.pinText(), "ecPinText");
        QCOMPARE(b.events.ecPin(), 7);
        for (Refresh r : {Refresh::TopStrip, Refresh::GeneralPage, Refresh::EventControlPage,
                          Refresh::AddressDisplays, Refresh::AspectGrid})
            QVERIFY(redraw.contains(r));
    }
};

int runNumberingBaseTests(int argc, char** argv) {
    TestNumberingBase t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_general_NumberingBase.moc"
