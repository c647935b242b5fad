// Listener registrations and the refresh list.
#include "Listeners.h"
#include "Refresh.h"
#include "TestRunners.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace tarvex;

// The handles are declared inside each test, so a handle's lifetime is the length of its
// registration. That is why the inner scopes matter: closing one is what ends a handle or a list.
class TestListeners : public QObject {
    Q_OBJECT
private slots:
    // second ends with its scope and first by reset(), so round one gives 1 and 10, round two only
    // 2, and round three nothing.
    void handle_removesOnResetAndOnDestruction() {
        ListenerList<int> list;
        std::vector<int> heard;
        ListenerHandle first = list.add([&](int v) { heard.push_back(v); });
        {
            ListenerHandle second = list.add([&](int v) { heard.push_back(10 * v); });
            list.notify(1);
        }
        list.notify(2);
        first.reset();
        list.notify(3);
        QCOMPARE(heard, (std::vector<int>{1, 10, 2}));
        QVERIFY(list.empty());
    }

    void listenerRemovingAnotherDuringNotify_theOtherIsNotCalled() {
        ListenerList<> list;
        std::vector<int> heard;
        // Declared before the first lambda, which captures it by reference, and filled only after
        // that listener is registered.
        ListenerHandle second;
        ListenerHandle first = list.add([&] {
            heard.push_back(1);
            second.reset();
        });
        second = list.add([&] { heard.push_back(2); });
        list.notify();
        // The reset happens while notify() is still running, so a registration dropped in
        // mid-round must be skipped in that same round.
        QCOMPARE(heard, std::vector<int>{1});
    }

    void handleOutlivingItsList_doesNothing() {
        ListenerHandle kept;
        {
            ListenerList<> list;
            kept = list.add([] {});
        }
        kept.reset();  // must not touch the list that is gone
        QVERIFY(!kept.active());
    }

    // A repeated item keeps its first place: GeneralPage from b adds nothing, and only EnableMap
    // is appended.
    void refreshList_keepsTheFirstMentionOrder() {
        RefreshList a{Refresh::AspectGrid, Refresh::GeneralPage, Refresh::AspectGrid};
        RefreshList b{Refresh::EnableMap, Refresh::GeneralPage};
        a.add(b);
        QCOMPARE(a.items(), (std::vector<Refresh>{Refresh::AspectGrid, Refresh::GeneralPage, Refresh::EnableMap}));
        QVERIFY(a.contains(Refresh::EnableMap));
        QVERIFY(!a.contains(Refresh::DeviceList));
        a.clear();
        QVERIFY(a.empty());
    }
};

int runListenerTests(int argc, char** argv) {
    TestListeners t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Listeners.moc"
