#pragma once
// Before a write operation sends its first byte, every value it will send is
// checked against what the wire carries (7 bits a byte; a decoder address in
// two of them). A value that cannot travel refuses the whole operation, so
// the board is never left half written by a value that was wrong from the
// start.

#include "BoardSession.h"
#include "ConfigurationStore.h"
#include "StoreLocation.h"

#include <bitset>
#include <optional>
#include <string>

namespace tarvex {

// What a write operation sends.
struct WriteScope {
    enum General : unsigned {
        IdString = 1,
        Dcc = 2,
        SerialAddressing = 4,
        Led = 8,
        Hardware = 16,
        SerialPort = 32,
        AllGeneral = 63,
    };
    unsigned general = 0;
    std::bitset<kPinCount> pinAspects;  // aspect configuration, init byte, address configuration, every aspect
    std::bitset<kPinCount> pinConfigs;  // the permanent parameter set
    std::bitset<kPinCount> pinEvents;   // Event-On and Event-Off actions
    int singleAspectPin = -1;           // the steps of one aspect only
    int singleAspect = -1;

    static WriteScope wholeBoard();
    static WriteScope generalItems(unsigned general);
    static WriteScope onePin(int pin);          // aspects and configuration
    static WriteScope pinAspectsOf(int pin);    // aspects only
    static WriteScope oneAspect(int pin, int aspect);
    static WriteScope everyPin();
    static WriteScope eventsOf(int pin);
    static WriteScope everyPinsEvents();
};

// Everything either scope sends (one aspect only from the first that names one).
WriteScope unite(const WriteScope& a, const WriteScope& b);

struct UnsendableValue {
    StoreLocation where;
    std::string setting;  // "DCC address", "pin 5, aspect 2, step 0, parameter 1"
    long long value = 0;
    long long min = 0;    // what the board can be sent
    long long max = 0;
};

// The first value of the scope that cannot be sent, in the order the
// operations send them; pins are named as shown (numberingBase).
std::optional<UnsendableValue> firstUnsendableValue(const ConfigurationStore& store, const WriteScope& scope);

// The refusal; source, when not empty, says where the value came from
// ("line 3 of board.dat").
std::string unsendableValueMessage(const UnsendableValue& value, const std::string& source = {});

// The check of every write operation: true when everything can be sent;
// otherwise the user is told which value cannot, and nothing is sent.
bool admitWrite(BoardSession& s, const WriteScope& scope);

}  // namespace tarvex
