/*
 * Pins down the two ways a ConfigurationStore is reset. initialiseStore puts the whole store back
 * to its start values, whatever it held before, while prepareLoadedPin clears just those parts of
 * one pin that a load fills anew. The tests fill fields with other values first, so a field that
 * is merely left alone is told apart from one that is reset.
 */
#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestConfigurationStore : public QObject {
    Q_OBJECT
private slots:
    void initialiseStore_setsStartValues() {
        ConfigurationStore s;
        // These values differ from the start values on purpose: on a store that was just
        // constructed, a missing reset of the pins, the current pin or the addresses could go
        // unnoticed.
        s.pins[3].description = "left over";
        s.pins[3].aspects[2].steps[1].opcode = 9;
        s.currentPin = 7;
        s.moduleAddress = 3;
        s.expertMode = true;
        s.general.pellamAddress = 5;
        s.general.moduleExtendedAddress = 6;
        initialiseStore(s);
        QCOMPARE(s.dataFileVersion, std::string("3100"));
        QCOMPARE(int(s.numberingBase), 1);
        QCOMPARE(s.deviceFileLabel, std::string("Unknown"));
        QCOMPARE(s.general.firmwareVersion, std::string("Unknown"));
        QCOMPARE(s.general.dccAddress, std::string("1"));
        QCOMPARE(int(s.general.dccPacketRetention), 2);
        QCOMPARE(int(s.general.serialDataBits), 7);
        QCOMPARE(s.general.serialBaudRate, std::string("9600"));
        QCOMPARE(s.general.xdccAddress, std::string("1"));
        QVERIFY(s.general.idString.empty());
        QCOMPARE(int(s.general.serialParity), 0);
        QCOMPARE(int(s.general.serialStopBits), 1);
        QCOMPARE(int(s.general.serialEnable), 0);
        QCOMPARE(int(s.general.dccAllowAddress0), 0);
        QCOMPARE(int(s.general.pellamFlexAddressing), 0);
        QCOMPARE(int(s.general.extGroupMask), 0);
        QCOMPARE(int(s.general.greenLedFunctions), 0);
        QCOMPARE(int(s.general.orangeLedFunctions), 0);
        QCOMPARE(int(s.currentPin), 0);
        QCOMPARE(int(s.moduleAddress), 0);
        QCOMPARE(int(s.extendedAddress), 0);
        QCOMPARE(int(s.general.pellamAddress), 0);
        QCOMPARE(int(s.general.moduleExtendedAddress), 0);
        QVERIFY(!s.expertMode);
        QVERIFY(!s.suppressChangeEvents);
        QVERIFY(s.pendingOperation.empty());
        QVERIFY(s.pins[3].description.empty());
        QCOMPARE(int(s.pins[3].aspects[2].steps[1].opcode), 0);
        for (int p = 0; p < kPinCount; ++p) {
            QCOMPARE(int(s.pins[p].dccAddressCount), 1);
            QCOMPARE(int(s.pins[p].xdccAddressCount), 1);
            QCOMPARE(int(s.pins[p].pellamAddressCount), 1);
            QCOMPARE(int(s.dccAddressIndex[p]), p);
            // Each event input starts at -1, which leaves 0 free as a real value. Slot 4 lies
            // behind the inputs and must stay 0, so the loop in initialiseStore may not run over
            // it.
            for (int e = 0; e < kEventInputs; ++e) {
                QCOMPARE(int(s.eventControl[p].eventOn[e]), -1);
                QCOMPARE(int(s.eventControl[p].eventOff[e]), -1);
            }
            QCOMPARE(int(s.eventControl[p].eventOn[4]), 0);
        }
        // The arrays have a slot behind the last pin, 32. It owns no addresses, but its index is
        // still 32, the sum of one address for each of the 32 pins before it, and so equals the
        // total.
        QCOMPARE(int(s.pins[32].dccAddressCount), 0);
        QCOMPARE(int(s.eventControl[32].eventOn[0]), 0);
        QCOMPARE(int(s.dccAddressIndex[32]), 32);
        QCOMPARE(int(s.dccAddressTotal), 32);
        QCOMPARE(int(s.xdccAddressTotal), 32);
        QCOMPARE(int(s.pellamAddressTotal), 32);
        QCOMPARE(int(s.pellamAddressIndex[31]), 31);
    }

    void prepareLoadedPin_keepsWhatTheFileDoesNotName() {
        ConfigurationStore s;
        initialiseStore(s);
        // A reference, so the checks below see what prepareLoadedPin does to the store's own
        // record.
        PinRecord& r = s.pins[4];
        r.dccAddressCount = 5;
        r.aspects[0].description = "Stop";
        r.aspects[11].steps[8].opcode = 9;
        r.aspects[12].steps[0].opcode = 8;
        r.aspects[1].steps[9].opcode = 10;
        r.pinConfig[0] = 1;
        r.pinConfigActive1 = 70;
        r.devicePointer = -2;
        r.deviceDescription = "Signal";
        prepareLoadedPin(s, 4);
        QCOMPARE(int(r.dccAddressCount), 1);
        QVERIFY(r.aspects[0].description.empty());
        // The edges of the cleared block: aspect 11 and step 8 are still reset, aspect 12 and step
        // 9 are kept. Widening either loop would wipe values that a load does not bring back.
        QCOMPARE(int(r.aspects[11].steps[8].opcode), 0);
        QCOMPARE(int(r.aspects[12].steps[0].opcode), 8);
        QCOMPARE(int(r.aspects[1].steps[9].opcode), 10);
        QCOMPARE(int(r.pinConfig[0]), 1);
        QCOMPARE(int(r.pinConfigActive1), 70);
        QCOMPARE(int(r.devicePointer), -2);
        QCOMPARE(r.deviceDescription, std::string("Signal"));
    }
};

int runConfigurationStoreTests(int argc, char** argv) {
    TestConfigurationStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ConfigurationStore.moc"
