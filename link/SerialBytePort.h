#pragma once
// BytePort over a real serial device (or a pseudo-terminal) through
// QSerialPort, at odd parity, 8 data bits, 1 stop bit.
//
// The adapter is used without an event loop: reads pull bytes in with
// waitForReadyRead() and writes finish with waitForBytesWritten(), so it
// works the same on the window's thread and on a worker. Like every QObject
// it belongs to the thread that opened it; to run exchanges on another
// thread, open it there or hand it over with moveToThread() first. Used on
// any other thread it refuses every call with kPortOnAnotherThread as its
// error and leaves the device alone.

#include "BytePort.h"

#include <memory>
#include <optional>
#include <string>

class QSerialPort;
class QThread;

namespace tarvex {

class SerialBytePort final : public BytePort {
public:
    // Opens path at baud. On failure: nullptr and error says why, in words a
    // user can act on (e.g. the dialout group for "permission denied").
    static std::unique_ptr<SerialBytePort> open(const std::string& path, int baud, std::string& error);
    ~SerialBytePort() override;

    bool isOpen() const override;
    void close() override;
    bool write(std::span<const uint8_t> bytes) override;
    std::size_t bytesWaiting() override;
    std::optional<uint8_t> readByte() override;
    void discardInput() override;
    bool waitForBytes(TimePoint deadline) override;
    bool waitForByteCount(TimePoint deadline, std::size_t count) override;
    std::string lastError() const override { return m_error; }
    bool usableOnThisThread() const override;

    const std::string& path() const { return m_path; }
    void moveToThread(QThread* thread);

private:
    SerialBytePort(std::unique_ptr<QSerialPort> port, std::string path, int baud);
    static std::unique_ptr<QSerialPort> openQSerialPort(const std::string& path, int baud, std::string& error);
    // Lets QSerialPort take in what the system holds, waiting at most ms.
    void pump(int ms);
    // False (and the error set) on a thread the port does not belong to.
    bool onOwnThread();
    // A read or resource error means the device is gone: close and keep why.
    void closeIfGone();

    // False once the other end hung up or the device went away.
    bool deviceStillThere() const;
    // Whether the system holds received bytes that QSerialPort has not taken
    // in yet (true when it cannot tell).
    bool systemHasInput() const;

    std::unique_ptr<QSerialPort> m_port;
    std::string m_path;
    // One byte on the wire (11 bit times); when bytes last came in, and when
    // the last request went out.
    Duration m_byteTime;
    TimePoint m_lastArrival{};
    TimePoint m_lastWrite{};
    std::string m_error;
    std::optional<std::string> m_goneReason;
};

// Asks the driver to hand received bytes over at once (ASYNC_LOW_LATENCY);
// fd is an open serial device. A pseudo-terminal answers NotSupported.
enum class LowLatency { SwitchedOn, AlreadyOn, NotSupported, Refused };
LowLatency requestLowLatency(int fd);

// Why path cannot be a serial port (a file, a folder), from its kind alone,
// without opening it; nullopt when it may be one or does not exist.
std::optional<std::string> notASerialPort(const std::string& path);
// An operating-system error text in words a user can act on.
std::string plainSystemError(const std::string& text);

// The reason text for a failed open, by QSerialPort's error code.
std::string describeOpenError(int serialPortError, const std::string& path, const std::string& qtText);

}  // namespace tarvex
