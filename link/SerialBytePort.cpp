#include "SerialBytePort.h"

#include "LinkMessages.h"

#include <QSerialPort>
#include <QThread>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tarvex {

namespace {
constexpr int kWriteTimeoutMs = 2000;
}

std::string describeOpenError(int serialPortError, const std::string& path, const std::string& qtText) {
    switch (QSerialPort::SerialPortError(serialPortError)) {
    case QSerialPort::DeviceNotFoundError:
        return "The port does not exist (is the adapter plugged in?).";
    case QSerialPort::PermissionError:
        // Qt says "permission" both for a missing right and for a port that
        // another program holds; the file's access bits tell them apart.
        if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
            return "Permission denied. Your user must be allowed to use serial ports: on most Linux "
                   "systems add it to the dialout group (sudo usermod -aG dialout $USER) and log in again.";
        return "The port is in use by another program.";
    case QSerialPort::OpenError:
        return "The port is already open.";
    case QSerialPort::UnsupportedOperationError:
        return "The port does not accept the settings (odd parity, 8 data bits, 1 stop bit at this bit rate).";
    default:
        return qtText.empty() ? std::string("Unknown error.") : qtText;
    }
}

std::unique_ptr<SerialBytePort> SerialBytePort::open(const std::string& path, int baud, std::string& error) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    // Everything set before open(): on a pseudo-terminal a setter after open
    // that changes nothing the kernel keeps fails (parity).
    port->setBaudRate(baud);
    port->setParity(QSerialPort::OddParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        error = describeOpenError(port->error(), path, port->errorString().toStdString());
        return nullptr;
    }
    return std::unique_ptr<SerialBytePort>(new SerialBytePort(std::move(port), path, baud));
}

SerialBytePort::SerialBytePort(std::unique_ptr<QSerialPort> port, std::string path, int baud)
    : m_port(std::move(port)),
      m_path(std::move(path)),
      m_byteTime(std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(11'000'000'000LL / std::max(1, baud)))) {
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(),
                     [this](QSerialPort::SerialPortError e) {
                         // Only noted here; closing inside Qt's own read path is not safe.
                         if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError ||
                             e == QSerialPort::WriteError)
                             m_goneReason = m_port->errorString().toStdString();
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
