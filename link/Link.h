#pragma once
// The one way any transaction reaches a board. Owns no port: the front end
// hands in the port the user chose (serial adapter, simulated board, or a test
// script) and may swap it at any time between exchanges.

#include "BytePort.h"
#include "Clock.h"
#include "ConfigurationStore.h"
#include "LinkState.h"
#include "Prompts.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace tarvex {

class TrafficLog;

class Link {
public:
    Link(ConfigurationStore& store, Clock& clock, Prompts& prompts);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // nullptr = no port chosen. Choosing a port marks the link unsynchronised.
    void setPort(BytePort* port);
    BytePort* port() const { return m_port; }
    bool portOpen() const;

    ConfigurationStore& store() { return m_store; }
    LinkState& state() { return m_state; }
    Clock& clock() { return m_clock; }
    Prompts& prompts() { return m_prompts; }
    TrafficLog& trafficLog();

    // The request/reply routine. payload.size() is the request size; each
    // value must be 0..127. Reply (if any) in state().replyBuffer, validity in
    // state().replyValid.
    bool sendTarvexMessage(bool waitForReply, std::span<const int> payload);
    bool sendTarvexMessage(bool waitForReply, std::initializer_list<int> payload) {
        return sendTarvexMessage(waitForReply, std::span<const int>(payload.begin(), payload.size()));
    }

    void sendLinkSync();

    // Bus-interface frame of data.size() values 0..127; answer in replyBuffer
    // (index 0 = length, 1.. = data). False when no good answer came.
    bool sendInterfaceFrame(std::span<const int> data);
    bool sendInterfaceFrame(std::initializer_list<int> data) {
        return sendInterfaceFrame(std::span<const int>(data.begin(), data.size()));
    }

    void sendPellamMessage(int address, int command, int output, int parameter);

private:
    ConfigurationStore& m_store;
    Clock& m_clock;
    Prompts& m_prompts;
    LinkState m_state;
    BytePort* m_port = nullptr;
    TrafficLog* m_trafficLog = nullptr;  // owned; created on first use
};

}  // namespace tarvex
