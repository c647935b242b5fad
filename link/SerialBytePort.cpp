#include "SerialBytePort.h"

#include "LinkMessages.h"

#include <QSerialPort>
#include <QThread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>

namespace tarvex {

namespace {
constexpr int kWriteTimeoutMs = 2000;
}

std::string plainSystemError(const std::string& text) {
    // Qt passes the C library's own wording on; a few of those mean nothing
    // to someone choosing a port.
    struct Plain {
        int code;
        const char* words;
    };
    static const Plain plain[] = {
        {ENOTTY, "This device is not a serial port."},
        {EISDIR, "This is a folder, not a serial port."},
        {EIO, "The port reports an input/output error (was the adapter unplugged?)."},
        {ENXIO, "The device is not there any more (was the adapter unplugged?)."},
        {ENODEV, "The device is not there any more (was the adapter unplugged?)."},
        {EBUSY, "The port is in use by another program."},
        {EACCES, "Permission denied."},
    };
    for (const Plain& p : plain)
        if (text == std::strerror(p.code)) return p.words;
    return text;
}

std::optional<std::string> notASerialPort(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // missing: Qt says so
    if (S_ISDIR(st.st_mode)) return "This is a folder, not a serial port.";
    if (!S_ISCHR(st.st_mode))
        return "This is a file, not a serial port. Give the serial device (/dev/ttyUSB0, "
               "/dev/serial/by-id/...) or the link of tarvex-sim.";
    return std::nullopt;
}

std::string describeOpenError(int serialPortError, const std::string& path, const std::string& qtText) {
    switch (QSerialPort::SerialPortError(serialPortError)) {
    case QSerialPort::DeviceNotFoundError:
        return "The port does not exist (is the adapter plugged in?).";
    case QSerialPort::PermissionError:
        // Qt says "permission" both for a missing right and for a port that
        // another program holds; the file's access bits tell them apart.
        // The effective rights, as open() used them.
        if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES)
            return linkmsg::kSerialPermissionDenied;
        return "The port is in use by another program.";
    case QSerialPort::OpenError:
        return "The port is already open.";
    case QSerialPort::UnsupportedOperationError:
        return "The port does not accept the settings (odd parity, 8 data bits, 1 stop bit at this bit rate).";
    default:
        return qtText.empty() ? std::string("Unknown error.") : plainSystemError(qtText);
    }
}

namespace {

// A client that was killed cannot put back the line settings it found, so the
// next one finds the line as that one left it. On a pseudo-terminal that is
// odd parity without the parity bit (the kernel drops it), and asking for odd
// parity again changes nothing, which the C library reports as a refusal.
// Clearing the parity bits lets the setting take again. Only done after such
// a refusal, so that a port in use by another program is never touched.
// False when the device is no terminal at all (/dev/null): no settings to mend.
bool clearLeftOverParity(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    termios t{};
    const bool tty = ::tcgetattr(fd, &t) == 0;
    if (tty) {
        t.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::close(fd);
    return tty;
}

}  // namespace

LowLatency requestLowLatency(int fd) {
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) return LowLatency::NotSupported;
    if (ss.flags & ASYNC_LOW_LATENCY) return LowLatency::AlreadyOn;
    ss.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &ss) == 0 ? LowLatency::SwitchedOn : LowLatency::Refused;
}

std::unique_ptr<SerialBytePort> SerialBytePort::open(const std::string& path, int baud, std::string& error) {
    if (auto why = notASerialPort(path)) {
        error = *why;
        return nullptr;
    }
    auto port = openQSerialPort(path, baud, error);
    if (!port) return nullptr;
    // USB adapters hold received bytes up to their latency timer (16 ms on
    // the common chips) unless asked for low latency; a port that cannot be
    // asked (a pseudo-terminal) is used as it is.
    requestLowLatency(int(port->handle()));
    // Bytes waiting before the first request answer nobody's request of ours:
    // the late reply to a client that died, or noise from plugging in.
    port->clear(QSerialPort::Input);
    return std::unique_ptr<SerialBytePort>(new SerialBytePort(std::move(port), path, baud));
}

std::unique_ptr<QSerialPort> SerialBytePort::openQSerialPort(const std::string& path, int baud, std::string& error) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    // Everything set before open(): on a pseudo-terminal a setter after open
    // that changes nothing the kernel keeps fails (parity).
    port->setBaudRate(baud);
    port->setParity(QSerialPort::OddParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    bool opened = port->open(QIODevice::ReadWrite);
    if (!opened && port->error() == QSerialPort::UnsupportedOperationError) {
        if (!clearLeftOverParity(path)) {
            error = "This device is not a serial port.";
            return nullptr;
        }
        port->clearError();
        opened = port->open(QIODevice::ReadWrite);
    }
    if (!opened) {
        error = describeOpenError(port->error(), path, port->errorString().toStdString());
        return nullptr;
    }
    return port;
}

SerialBytePort::SerialBytePort(std::unique_ptr<QSerialPort> port, std::string path, int baud)
    : m_port(std::move(port)),
      m_path(std::move(path)),
      m_byteTime(std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(11'000'000'000LL / std::max(1, baud)))) {
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(),
                     [this](QSerialPort::SerialPortError e) {
                         // Only noted here; closing inside Qt's own read path is not safe.
                         const bool readFailed = e == QSerialPort::ReadError || e == QSerialPort::ResourceError;
                         // A read notification that comes after the bytes were taken (or
                         // flushed) finds nothing and reports a read error with a stale
                         // reason; the device itself is still there.
                         if (readFailed && deviceStillThere()) return;
                         if (readFailed || e == QSerialPort::WriteError)
                             m_goneReason = plainSystemError(m_port->errorString().toStdString());
                     },
                     Qt::DirectConnection);
}

SerialBytePort::~SerialBytePort() {
    if (!m_port) return;
    QObject::disconnect(m_port.get(), nullptr, nullptr, nullptr);
    if (!usableOnThisThread()) {
        // Its notifiers may only be touched on its own thread: close it there.
        m_port.release()->deleteLater();
        return;
    }
    if (m_port->isOpen()) m_port->close();
}

bool SerialBytePort::usableOnThisThread() const { return QThread::currentThread() == m_port->thread(); }

bool SerialBytePort::onOwnThread() {
    if (usableOnThisThread()) return true;
    m_error = linkmsg::kPortOnAnotherThread;
    return false;
}

void SerialBytePort::moveToThread(QThread* thread) { m_port->moveToThread(thread); }

bool SerialBytePort::isOpen() const { return m_port->isOpen() && !m_goneReason; }

void SerialBytePort::close() {
    if (onOwnThread() && m_port->isOpen()) m_port->close();
}

void SerialBytePort::closeIfGone() {
    if (!m_goneReason) return;
    m_error = *m_goneReason;
    if (m_port->isOpen()) m_port->close();
}

void SerialBytePort::pump(int ms) {
    const qint64 before = m_port->bytesAvailable();
    if (!m_port->waitForReadyRead(ms) && m_port->error() == QSerialPort::TimeoutError) m_port->clearError();
    if (m_port->bytesAvailable() > before) m_lastArrival = std::chrono::steady_clock::now();
    closeIfGone();
}

bool SerialBytePort::write(std::span<const uint8_t> bytes) {
    if (!onOwnThread()) return false;
    if (!isOpen()) {
        closeIfGone();
        if (m_error.empty()) m_error = "Port not open";
        return false;
    }
    m_lastWrite = std::chrono::steady_clock::now();
    const auto n = qint64(bytes.size());
    if (m_port->write(reinterpret_cast<const char*>(bytes.data()), n) != n) {
        m_error = m_port->errorString().toStdString();
        closeIfGone();
        return false;
    }
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(kWriteTimeoutMs)) {
            closeIfGone();
            if (!m_goneReason) m_error = "Writing to the port timed out";
            return false;
        }
    }
    closeIfGone();
    return isOpen();
}

bool SerialBytePort::deviceStillThere() const {
    pollfd p{int(m_port->handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool SerialBytePort::systemHasInput() const {
    int n = 0;
    return ::ioctl(int(m_port->handle()), FIONREAD, &n) != 0 || n > 0;
}

std::size_t SerialBytePort::bytesWaiting() {
    if (!onOwnThread() || !isOpen()) return 0;
    // Asking QSerialPort when nothing is there costs a poll and a time-out
    // error it raises and we clear, once per received byte.
    if (m_port->bytesAvailable() == 0 && systemHasInput()) pump(0);
    return isOpen() ? std::size_t(m_port->bytesAvailable()) : 0;
}

std::optional<uint8_t> SerialBytePort::readByte() {
    if (bytesWaiting() == 0) return std::nullopt;
    char c = 0;
    if (!m_port->getChar(&c)) return std::nullopt;
    return uint8_t(c);
}

void SerialBytePort::discardInput() {
    if (!onOwnThread() || !isOpen()) return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

bool SerialBytePort::waitForBytes(TimePoint deadline) {
    using namespace std::chrono;
    if (!onOwnThread()) return false;
    while (isOpen()) {
        if (m_port->bytesAvailable() > 0) return true;
        const auto left = deadline - steady_clock::now();
        if (left <= Duration::zero()) {
            pump(0);
            return isOpen() && m_port->bytesAvailable() > 0;
        }
        // Rounded up, so that a false return means the deadline has passed.
        const auto ms = duration_cast<milliseconds>(left + milliseconds(1) - nanoseconds(1)).count();
        pump(int(std::min<long long>(ms, 60'000)));
    }
    return false;
}

bool SerialBytePort::waitForByteCount(TimePoint deadline, std::size_t count) {
    // On the wire each byte comes a byte time after the one before it, so
    // while a frame is coming in, the count-th byte still to come cannot be
    // here before count byte times after the last one arrived. Sleep through
    // all but the last of those instead of waking for every byte, then wait
    // as usual. Nothing is slept before a frame has begun; bytes that come
    // faster (a pseudo-terminal, an adapter that hands over a whole frame at
    // once) are here already; at the line's own rate the sleep ends a byte
    // time before the last of them can come.
    if (count > 1 && m_lastArrival > m_lastWrite && isOpen() && m_port->bytesAvailable() == 0) {
        const TimePoint until = std::min(deadline, m_lastArrival + Duration(m_byteTime * long(count - 1)));
        if (until > std::chrono::steady_clock::now()) std::this_thread::sleep_until(until);
    }
    return waitForBytes(deadline);
}

}  // namespace tarvex
