#pragma once
// The transport below the protocol. The exchange never sees whether bytes
// come from a serial port, the in-process simulated board or a test script.

#include "Clock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarvex {

class BytePort {
public:
    virtual ~BytePort() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // False when the bytes could not be written (port closed or gone);
    // lastError() then says why.
    virtual bool write(std::span<const uint8_t> bytes) = 0;
    virtual std::size_t bytesWaiting() = 0;
    virtual std::optional<uint8_t> readByte() = 0;
    virtual void discardInput() = 0;

    // Blocks without spinning until a byte is waiting or the deadline passes.
    // True when at least one byte is waiting. A port that goes away while
    // waiting returns false at once with isOpen() false.
    virtual bool waitForBytes(TimePoint deadline) = 0;

    // The same wait for a caller that cannot go on before `count` bytes are
    // waiting (the rest of a frame): a port that can avoid waking for each of
    // them does so, which saves a wake-up per byte on a slow line. True still
    // means at least one byte is waiting, not necessarily `count`.
    virtual bool waitForByteCount(TimePoint deadline, std::size_t count) {
        (void)count;
        return waitForBytes(deadline);
    }

    virtual std::string lastError() const = 0;

    // False when this port must not be used on the calling thread (a serial
    // port belongs to the thread that opened it); the port then refuses
    // every call without touching the device, and the link says why.
    virtual bool usableOnThisThread() const { return true; }
};

}  // namespace tarvex
