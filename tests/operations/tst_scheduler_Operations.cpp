// The operation scheduler: guards, busy label, one pending name, exact names.

#include "BoardContext.h"
#include "OperationScheduler.h"
#include "OutcomeText.h"
#include "PinEventMessages.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"
#include "tst_pins_Runners.h"

#include <QTest>

#include <string>
#include <vector>

using namespace tarvex;

namespace {

// Members are initialised in declaration order and later ones are built from earlier ones, so the
// order must stay: port needs clock, link needs store, clock and prompts, and scheduler needs link
// and label. The routines capture this, so a Rig must not be copied or moved.
struct Rig {
    ConfigurationStore store;
    FakeClock clock;
    test::RecordingPrompts prompts;
    test::ScriptedPort port{clock};
    Link link{store, clock, prompts};
    BusyLabel label;
    OperationScheduler scheduler{link, label};
    std::vector<std::string> ran;

    // A port is set from the start, so the port guard passes unless a test removes it. Each
    // operation gets a routine that only records its name in ran and reports Done.
    Rig() {
        initialiseStore(store);
        link.setPort(&port);
        for (int i = 0; i < kOperationCount; ++i) {
            const auto op = static_cast<OperationName>(i);
            scheduler.setRoutine(op, [this, op] {
                ran.emplace_back(operationNameText(op));
                return Outcome::Done;
            });
        }
    }
};

}  // namespace

class TstOperationScheduler : public QObject {
    Q_OBJECT

private slots:
    // An index into kOperationNames must equal the enum value, because other tests cast between
    // the two. The size is compared first so that the loop cannot index past the expected list.
    void names_inTickOrder() {
        const std::vector<std::string> expected = {
            "ReadAll", "WriteAll", "VerifyAll", "ReadPin", "WritePin", "ReadDevice", "WriteDevice",
            "ReadAllPins", "WriteAllPins", "PAspReadPin", "PAspWritePin", "VerifyAllPins",
            "ECWriteAll", "ECReadAll", "ECVerify", "WriteChanges"};
        QCOMPARE(int(expected.size()), kOperationCount);
        for (int i = 0; i < kOperationCount; ++i) {
            QCOMPARE(std::string(kOperationNames[std::size_t(i)]), expected[std::size_t(i)]);
            QCOMPARE(matchOperationName(expected[std::size_t(i)]), std::optional(static_cast<OperationName>(i)));
        }
    }

    // Writes the name straight into the store, so request() and its guards are bypassed and only
    // the lookup in tick() is tested.
    void tick_runsTheRoutineOfEachName() {
        Rig rig;
        for (int i = 0; i < kOperationCount; ++i) {
            rig.ran.clear();
            rig.store.pendingOperation = std::string(kOperationNames[std::size_t(i)]);
            rig.scheduler.tick();
            QCOMPARE(rig.ran, std::vector<std::string>{std::string(kOperationNames[std::size_t(i)])});
            QVERIFY(rig.store.pendingOperation.empty());
        }
    }

    void tick_otherNamesDoNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("lower case") << "readpin";
        QTest::newRow("trailing blank") << "ReadPin ";
        QTest::newRow("prefix") << "Read";
        QTest::newRow("unknown") << "EraseAll";
    }
    // Names must match whole and in case, with no trimming. A name that matches nothing is still
    // cleared, so it cannot linger until a later tick.
    void tick_otherNamesDoNothing() {
        QFETCH(QString, name);
        Rig rig;
        rig.store.pendingOperation = name.toStdString();
        rig.scheduler.tick();
        QVERIFY(rig.ran.empty());
        QVERIFY(rig.store.pendingOperation.empty());
    }

    // The store holds a single name, so the second request overwrites the first although both
    // return true. Another tick finds nothing pending and ran stays at one entry.
    void twoRequestsWithinOneTick_onlyTheSecondRuns() {
        Rig rig;
        QVERIFY(rig.scheduler.request(OperationName::ReadPin));
        QVERIFY(rig.scheduler.request(OperationName::WriteAllPins));
        QVERIFY(rig.label.visible());
        rig.scheduler.tick();
        QCOMPARE(rig.ran, std::vector<std::string>{"WriteAllPins"});
        rig.scheduler.tick();
        QCOMPARE(rig.ran.size(), std::size_t(1));
    }

    // If tick() cleared the name after the routine, it would erase the request made inside it.
    // ReadAll gets a routine here that does not add to ran, so ran ends with ECReadAll alone. The
    // initial text in seen makes the test fail if the routine is not run.
    void tick_clearsTheNameBeforeRunning() {
        Rig rig;
        std::string seen = "not run";
        rig.scheduler.setRoutine(OperationName::ReadAll, [&] {
            seen = rig.store.pendingOperation;
            // a click handled while the operation runs schedules a further one
            rig.scheduler.request(OperationName::ECReadAll);
            return Outcome::Done;
        });
        rig.scheduler.request(OperationName::ReadAll);
        rig.scheduler.tick();
        QCOMPARE(seen, std::string());
        QCOMPARE(rig.store.pendingOperation, std::string("ECReadAll"));
        rig.scheduler.tick();
        QCOMPARE(rig.ran, std::vector<std::string>{"ECReadAll"});
    }

    // The request shows the label and tick() leaves it on. Hiding it is up to the operation, and
    // the recording routines here do not do so.
    void schedulerNeverHidesTheBusyLabel() {
        Rig rig;
        rig.scheduler.request(OperationName::ReadPin);
        rig.scheduler.tick();
        QVERIFY(rig.label.visible());
        QCOMPARE(std::string(BusyLabel::kText), std::string("  Working ... Please WAIT"));
    }

    void portGuard_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("VerifyAll") << int(OperationName::VerifyAll) << true;
        QTest::newRow("VerifyAllPins") << int(OperationName::VerifyAllPins) << true;
        QTest::newRow("ECVerify") << int(OperationName::ECVerify) << true;
        QTest::newRow("ReadAll") << int(OperationName::ReadAll) << false;
        QTest::newRow("ECReadAll") << int(OperationName::ECReadAll) << false;
        QTest::newRow("ReadPin") << int(OperationName::ReadPin) << false;
    }
    // A refused request must leave no trace but the prompt: no pending name and no label. The
    // unguarded rows are scheduled even without a port, so its absence only matters once the
    // operation runs.
    void portGuard() {
        QFETCH(int, op);
        QFETCH(bool, guarded);
        Rig rig;
        rig.link.setPort(nullptr);
        const bool scheduled = rig.scheduler.request(static_cast<OperationName>(op));
        QCOMPARE(scheduled, !guarded);
        QCOMPARE(rig.label.visible(), !guarded);
        if (guarded) {
            QCOMPARE(rig.prompts.texts(), std::vector<std::string>{"Select communications port"});
            QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::None);
            QVERIFY(rig.store.pendingOperation.empty());
        } else {
            QVERIFY(rig.prompts.entries.empty());
            QCOMPARE(rig.store.pendingOperation, std::string(kOperationNames[std::size_t(op)]));
        }
    }

    void portGuard_passesWithAnOpenPort() {
        Rig rig;
        QVERIFY(rig.scheduler.request(OperationName::VerifyAll));
        QCOMPARE(rig.store.pendingOperation, std::string("VerifyAll"));
        QVERIFY(rig.prompts.entries.empty());
    }

    // A pointer is added to the pin to find its head: 5 - 3 is pin 2, and WriteDevice is refused
    // if pin 2 itself points elsewhere. In the last row 1 - 3 = -2 is refused too, not wrapped to
    // 30 as a wire byte would be.
    void writeDeviceGuard_data() {
        QTest::addColumn<int>("currentPin");
        QTest::addColumn<QList<int>>("pointers");  // pairs pin, pointer
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("a stand-alone pin") << 4 << QList<int>{} << true;
        QTest::newRow("member of a real head") << 5 << QList<int>{5, -3} << true;
        QTest::newRow("head points elsewhere") << 5 << QList<int>{5, -3, 2, 1} << false;
        QTest::newRow("pointer off the board") << 1 << QList<int>{1, -3} << false;
    }
    void writeDeviceGuard() {
        QFETCH(int, currentPin);
        QFETCH(QList<int>, pointers);
        QFETCH(bool, scheduled);
        Rig rig;
        rig.store.currentPin = uint8_t(currentPin);
        for (int i = 0; i + 1 < pointers.size(); i += 2)
            rig.store.pins[std::size_t(pointers[i])].devicePointer = int16_t(pointers[i + 1]);
        QCOMPARE(rig.scheduler.request(OperationName::WriteDevice), scheduled);
        QCOMPARE(rig.label.visible(), scheduled);
        if (scheduled) {
            QCOMPARE(rig.store.pendingOperation, std::string("WriteDevice"));
            QVERIFY(rig.prompts.entries.empty());
        } else {
            QVERIFY(rig.store.pendingOperation.empty());
            QCOMPARE(rig.prompts.texts(), std::vector<std::string>{"Referral is not a device"});
            QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::Exclamation);
        }
        // Scheduling alone sends nothing, whether the request was accepted or refused.
        QVERIFY(rig.port.written().empty());
    }

    // The board context binds every name: each runs, fails on a line without
    // a port, and leaves the busy label hidden.
    void boardContext_everyOperationNameIsBound() {
        FakeClock clock;
        test::RecordingPrompts prompts;
        Progress progress;
        BoardContext board(clock, prompts, progress);
        for (int i = 0; i < kOperationCount; ++i) {
            const auto op = OperationName(i);
            // The label is shown by hand, since run() is called without a request; otherwise
            // finding it hidden afterwards would prove nothing.
            board.busy.show();
            const std::optional<Outcome> o = board.scheduler.run(op);
            // This check comes before the outcome is read, because a failed QVERIFY2 returns from
            // the test and so keeps an empty optional from being dereferenced.
            QVERIFY2(o.has_value(), std::string(operationNameText(op)).c_str());
            QVERIFY2(!succeeded(*o), std::string(operationNameText(op)).c_str());
            QVERIFY2(!board.busy.visible(), std::string(operationNameText(op)).c_str());
        }
    }
};

int runOperationSchedulerTests(int argc, char** argv) {
    TstOperationScheduler t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_scheduler_Operations.moc"
