#pragma once
// Counts what a whole-board operation moves through its port and what it
// costs: exchanges (one write per request), bytes each way, wake-ups, wall
// time and CPU time of the calling thread and of the whole process.

#include "BytePort.h"
#include "Prompts.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarvex::bench {

// Messages of a benchmark run go to stderr and are counted: a run that showed
// any has not measured what it claims.
class CountingPrompts : public Prompts {
public:
    void inform(const std::string& text, PromptIcon) override {
        std::fprintf(stderr, "  message: %s\n", text.c_str());
        ++count;
    }
    PromptAnswer ask(const std::string&, PromptButtons, PromptIcon) override { return PromptAnswer::No; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    int count = 0;
};

struct PortCounts {
    // Time from the last byte read to the next request written: the tool's
    // own turnaround between a reply and the request after it.
    double turnaroundSeconds = 0;
    // From writing a request to reading the last byte of its reply.
    double exchangeSeconds = 0;
    long writes = 0;
    long bytesOut = 0;
    long bytesIn = 0;
    long waits = 0;
};

// One request as written and the number of reply bytes read after it.
struct RecordedExchange {
    std::vector<uint8_t> request;
    int replyBytes = 0;
};

class CountingPort final : public BytePort {
public:
    // When set, every exchange is appended here (for a replay).
    std::vector<RecordedExchange>* recording = nullptr;

    explicit CountingPort(BytePort& inner) : m_inner(inner) {}

    bool isOpen() const override { return m_inner.isOpen(); }
    void close() override { m_inner.close(); }
    bool write(std::span<const uint8_t> bytes) override {
        const auto now = std::chrono::steady_clock::now();
        if (m_readSinceWrite) counts.turnaroundSeconds += std::chrono::duration<double>(now - m_lastRead).count();
        endExchange();
        m_lastWrite = now;
        ++counts.writes;
        counts.bytesOut += long(bytes.size());
        if (recording) recording->push_back({{bytes.begin(), bytes.end()}, 0});
        return m_inner.write(bytes);
    }
    std::size_t bytesWaiting() override { return m_inner.bytesWaiting(); }
    std::optional<uint8_t> readByte() override {
        auto c = m_inner.readByte();
        if (c) {
            ++counts.bytesIn;
            if (recording && !recording->empty()) ++recording->back().replyBytes;
            m_lastRead = std::chrono::steady_clock::now();
            m_readSinceWrite = true;
        }
        return c;
    }
    void discardInput() override { m_inner.discardInput(); }
    bool waitForBytes(TimePoint deadline) override {
        ++counts.waits;
        return m_inner.waitForBytes(deadline);
    }
    bool waitForByteCount(TimePoint deadline, std::size_t count) override {
        ++counts.waits;
        return m_inner.waitForByteCount(deadline, count);
    }
    std::string lastError() const override { return m_inner.lastError(); }

    // Books the exchange in progress, if its reply has begun.
    void endExchange() {
        if (m_readSinceWrite) counts.exchangeSeconds += std::chrono::duration<double>(m_lastRead - m_lastWrite).count();
        m_readSinceWrite = false;
    }

    PortCounts counts;

private:
    BytePort& m_inner;
    std::chrono::steady_clock::time_point m_lastRead{};
    std::chrono::steady_clock::time_point m_lastWrite{};
    bool m_readSinceWrite = false;
};

struct Figures {
    bool ok = false;
    long exchanges = 0;
    long bytesOut = 0;
    long bytesIn = 0;
    long waits = 0;
    double turnaroundSeconds = 0;
    double exchangeSeconds = 0;
    double wallSeconds = 0;
    double threadCpuSeconds = 0;
    double processCpuSeconds = 0;
};

// CPU time of the calling thread or of the whole process. The clocks, not
// getrusage(): its times are tick-sampled and come out far too low for an
// operation of a few milliseconds.
inline double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
inline double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

inline Figures measure(CountingPort& port, const std::function<bool()>& operation) {
    const PortCounts before = port.counts;
    const double thread0 = threadCpuSeconds();
    const double process0 = processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    Figures f;
    f.ok = operation();
    port.endExchange();
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.threadCpuSeconds = threadCpuSeconds() - thread0;
    f.processCpuSeconds = processCpuSeconds() - process0;
    f.exchanges = port.counts.writes - before.writes;
    f.bytesOut = port.counts.bytesOut - before.bytesOut;
    f.bytesIn = port.counts.bytesIn - before.bytesIn;
    f.waits = port.counts.waits - before.waits;
    f.turnaroundSeconds = port.counts.turnaroundSeconds - before.turnaroundSeconds;
    f.exchangeSeconds = port.counts.exchangeSeconds - before.exchangeSeconds;
    return f;
}

}  // namespace tarvex::bench
