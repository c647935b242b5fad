#include "CliRunner.h"

#include "AddressAllocation.h"
#include "BoardSession.h"
#include "ConfigurationFile.h"
#include "EventControlPage.h"
#include "EventControlTransactions.h"
#include "EventWireEncoding.h"
#include "FeedbackMonitor.h"
#include "GeneralMessages.h"
#include "GeneralTransactions.h"
#include "Link.h"
#include "LinkMessages.h"
#include "LinkSetup.h"
#include "PinTransactions.h"
#include "SerialPortSource.h"
#include "SimulatedBoardPort.h"
#include "TerminalPrompts.h"
#include "Verification.h"
#include "VerificationReport.h"
#include "WholeBoard.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace tarvex::cli {

namespace {

constexpr const char* kEnableMapNotCompared =
    "Enable map: not compared (data files do not hold it; give --enable-map ON,OFF to compare it)";

using genmsg::kMonitoringStopped;
using genmsg::kStartMonitoring;

// The report uses CR LF like every text of the tool; a terminal wants LF.
std::string withUnixLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Runner {
public:
    Runner(const CliOptions& o, std::FILE* out, std::FILE* err, TerminalProgress& progress)
        : m_o(o), m_out(out), m_err(err), m_prompts(err, o.yes), m_progress(progress) {
        m_progress.setShown(!o.quiet && isatty(fileno(err)));
        initialiseStore(m_store);
        m_store.numberingBase = static_cast<uint8_t>(o.base);
    }

    int run();
    // After the board's own "No response" text: where a silent board is
    // usually found. Said once, after the transcript.
    void hintAfterSilence() {
        for (const auto& m : m_prompts.messages()) {
            if (!m.starts_with(linkmsg::kNoResponse)) continue;
            const int module = m_o.moduleShown < 0 ? m_o.base : m_o.moduleShown;
            std::fprintf(m_err,
                         "Hint: no board answered. Check the module address (--module, now %d), the bit rate "
                         "(--baud, now %d) and, if the board is reached through a Corvan bus interface, --tunnel.\n",
                         module, m_o.baud);
            return;
        }
    }

private:
    int fail(int status, const std::string& text) {
        std::fprintf(m_err, "tarvexctl: %s\n", text.c_str());
        return status;
    }
    bool load(const std::string& path) {
        return readConfigurationFile(m_store, path, m_prompts).loaded;
    }
    int save(const std::string& path) {
        const SaveForm form = m_o.compact ? SaveForm::Compact : SaveForm::Full;
        return writeConfigurationFile(m_store, path, form, m_prompts) ? kExitOk : kExitUsage;
    }
    int connect();
    // After a board operation: cancelled, failed or fine.
    int outcome(bool ok) {
        m_progress.finish();
        if (m_progress.cancelRequested()) return kExitInterrupted;
        return ok ? kExitOk : kExitBoard;
    }
    // A write counts as done once it was sent, so that one lost acknowledgement
    // does not stop Write All half-way; but a run in which the board did not
    // acknowledge every write it was asked to is not reported as a success.
    int writeOutcome(bool sent, std::size_t messagesBefore) {
        const int status = outcome(sent);
        if (status == kExitInterrupted) {
            // Stopped between two writes: the board holds part old, part new.
            std::fprintf(m_err,
                         "The board now holds a partly written configuration (%d of %d items written, stopped "
                         "at %s). Write it again to make it whole.\n",
                         m_progress.lastDone(), m_progress.lastTotal(), m_progress.lastWhat().c_str());
            return status;
        }
        if (status != kExitOk) return status;
        const auto& shown = m_prompts.messages();
        for (std::size_t i = messagesBefore; i < shown.size(); ++i)
            if (shown[i].starts_with(linkmsg::kNoResponse) || shown[i].starts_with(linkmsg::kInvalidResponse))
                return fail(kExitBoard, "the board did not acknowledge every write");
        return kExitOk;
    }
    int verify(bool (*driver)(BoardSession&, VerificationReport&));
    int takeEnableMap();
    int monitor();
    int listPorts();

    const CliOptions& m_o;
    std::FILE* m_out;
    std::FILE* m_err;
    ConfigurationStore m_store;
    TerminalPrompts m_prompts;
    TerminalProgress& m_progress;
    SteadyClock m_clock;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<LinkSetup> m_setup;
    std::unique_ptr<EventControlPage> m_page;
    std::unique_ptr<BoardSession> m_session;
    SerialPortSource m_serial;
    std::unique_ptr<sim::SimulatedBoardSource> m_sim;
};

int Runner::connect() {
    m_link = std::make_unique<Link>(m_store, m_clock, m_prompts);
    m_setup = std::make_unique<LinkSetup>(*m_link);
    m_page = std::make_unique<EventControlPage>(m_store);
    m_session = std::make_unique<BoardSession>(BoardSession{*m_link, *m_page, nullptr, &m_progress, {}});

    int rate = 0;
    while (rate < static_cast<int>(kBitRates.size()) && kBitRates[rate].baud != m_o.baud) ++rate;
    m_setup->chooseBitRate(rate);

    bool open = false;
    if (m_o.port == sim::kSimulatedBoardPortAlias || m_o.port == sim::kSimulatedBoardPortName) {
        m_sim = std::make_unique<sim::SimulatedBoardSource>(m_clock);
        m_setup->addPortSource(*m_sim);
        m_setup->refreshPortList();
        open = !m_setup->ports().empty() && m_setup->choosePort(0);
    } else {
        m_setup->addPortSource(m_serial);
        open = m_setup->choosePath(m_o.port);
    }
    if (!open) return fail(kExitBoard, "cannot open port " + m_o.port);

    if (m_o.xaddrShown >= 0) {
        m_setup->commitExtendedAddressField(m_o.xaddrShown);
        // Asked for on the command line: no "experienced users" question.
        m_link->state().setExtendedAddressing(true);
    }
    if (m_o.tunnel) {
        const std::size_t before = m_prompts.messages().size();
        if (!m_setup->setTunnelling(true)) {
            for (std::size_t i = before; i < m_prompts.messages().size(); ++i)
                if (m_prompts.messages()[i] == linkmsg::kNoAnswerCorvan)
                    return fail(kExitBoard, "no bus interface answered on " + m_o.port +
                                                " (if the board is connected directly, leave out --tunnel)");
            return fail(kExitBoard, "the bus interface does not offer tunnelling (see above)");
        }
    }
    m_setup->commitModuleAddressField(m_o.moduleShown < 0 ? m_o.base : m_o.moduleShown);
    if (m_o.noBidir) m_link->state().setBidirectional(false);
    recomputeAddressIndexes(m_store);
    return kExitOk;
}

// Data files do not hold the event inputs' enable map. Given on the command
// line it is what is written and compared; otherwise the board's own is read
// first, so that a write puts back what the board held and a verification
// finds nothing there (and says that it did not compare it).
int Runner::takeEnableMap() {
    if (m_o.enableMap) {
        // Ticked boxes are clear bits on the board.
        m_page->setEnableMap(wire::decodeEnableMasks(15 & ~m_o.enableMap->first, 15 & ~m_o.enableMap->second));
        return kExitOk;
    }
    // Reading would tick "Bidirectional Comm." for the writes that follow.
    if (!m_link->state().bidirectional())
        return fail(kExitUsage, "with --no-bidir the board's enable map cannot be read to keep it: give --enable-map ON,OFF");
    return outcome(readEnableMap(*m_session));
}

int Runner::verify(bool (*driver)(BoardSession&, VerificationReport&)) {
    VerificationReport report;
    driver(*m_session, report);
    m_progress.finish();
    std::string text = report.text();
    if (!m_o.enableMap) {
        // One line where event control starts: its enable map was the board's own.
        const std::string start = std::string(genmsg::kStartEc) + genmsg::kCrLf;
        if (const auto at = text.find(start); at != std::string::npos)
            text.insert(at + start.size(), std::string(kEnableMapNotCompared) + genmsg::kCrLf);
    }
    std::fputs(withUnixLineEnds(text).c_str(), m_out);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', m_out);
    std::fflush(m_out);
    if (m_progress.cancelRequested()) return kExitInterrupted;
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    return endsWith(trimmed, "Verify OK") ? kExitOk : kExitBoard;
}

// "14:03:07.250 " in local time: a transcript that can be laid beside the
// layout's own log.
std::string localTimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec, int(ms));
    return text;
}

// The monitor's header and footer are printed as they are; every reply line
// gets a time stamp and counts towards --count. --seconds ends it after that
// long, whichever comes first.
int Runner::monitor() {
    FeedbackMonitor fbm(*m_link);
    fbm.monitorClicked();
    if (!fbm.running()) return kExitBoard;
    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    const bool timed = m_o.seconds > 0;
    const auto end = start + std::chrono::seconds(timed ? m_o.seconds : 0);
    std::size_t printed = 0;  // lines of the monitor's list taken so far, dropped ones included
    long long shown = 0;      // reply lines printed
    auto takeNew = [&] {
        // The list drops its oldest lines when full; print only what is new.
        const auto& lines = fbm.lines();
        const std::size_t total = fbm.droppedLines() + lines.size();
        for (std::size_t i = std::max(printed, fbm.droppedLines()); i < total; ++i) {
            const std::string& line = lines[i - fbm.droppedLines()];
            const bool reply = line != kStartMonitoring && line != kMonitoringStopped;
            if (reply && m_o.count >= 0 && shown >= m_o.count) continue;
            if (reply) ++shown;
            std::fprintf(m_out, "%s%s\n", reply ? localTimeStamp().c_str() : "", line.c_str());
        }
        printed = total;
        std::fflush(m_out);
    };
    takeNew();
    auto next = Steady::now();
    while (!m_progress.cancelRequested() && (m_o.count < 0 || shown < m_o.count) && (!timed || Steady::now() < end)) {
        fbm.tick();
        takeNew();
        // A port that went away was reported by the link; polling on would
        // only repeat that ten times a second.
        if (!m_link->portOpen()) return kExitBoard;
        next += std::chrono::milliseconds(100);
        auto wake = next;
        if (timed && wake > end) wake = end;
        if (m_o.count >= 0 && shown >= m_o.count) break;
        m_clock.sleepFor(wake - Steady::now());
    }
    fbm.monitorLostFocus();
    takeNew();
    return m_progress.cancelRequested() ? kExitInterrupted : kExitOk;
}

// One port a line: the path to give --port, then what the system says about
// it, then the name that stays the same when adapters are plugged in another
// order. Pseudo-terminals are not listed; give their path directly.
int Runner::listPorts() {
    for (const PortEntry& e : m_serial.listPorts()) {
        std::string line = e.path;
        line += "  " + (e.description.empty() ? std::string("(no description)") : e.description);
        if (!e.stableName.empty()) line += "  " + e.stableName;
        std::fprintf(m_out, "%s\n", line.c_str());
    }
    std::fprintf(m_out, "%s  %s, built in\n", sim::kSimulatedBoardPortAlias, sim::kSimulatedBoardPortName);
    return kExitOk;
}

int Runner::run() {
    const std::string& c = m_o.command;
    const auto& a = m_o.args;

    // Input files are read before the board is touched: a bad file changes nothing.
    const bool writesFromFile = c == "write-all" || c == "verify" || c == "write-pins" || c == "verify-pins" ||
                                c == "write-events" || c == "verify-events" || c == "convert";
    if (writesFromFile && !load(a[0])) return kExitUsage;
    if (c == "write-pin" && !load(a[1])) return kExitUsage;
    if (c == "convert") return save(a[1]);

    if (c == "ports") return listPorts();
    if (c == "erase" && !m_o.yes) return fail(kExitUsage, "erase needs --yes");

    if (int status = connect(); status != kExitOk) return status;
    BoardSession& s = *m_session;
    const int pin = (c == "read-pin" || c == "write-pin") ? std::stoi(a[0]) - m_o.base : 0;

    if (c == "read-all" || c == "read-pins" || c == "read-events" || c == "read-pin") {
        bool ok = c == "read-all"      ? readAll(s)
                  : c == "read-pins"   ? readEveryPin(s)
                  : c == "read-events" ? readAllEvents(s)
                                       : readOnePin(s, pin);
        recomputeAddressIndexes(m_store);
        // A partial read never reaches the file.
        int status = outcome(ok);
        if (status != kExitOk) return status;
        return save(c == "read-pin" ? a[1] : a[0]);
    }
    const bool enableMapped = c == "write-all" || c == "write-events" || c == "verify" || c == "verify-events";
    if (enableMapped)
        if (const int status = takeEnableMap(); status != kExitOk) return status;
    const std::size_t before = m_prompts.messages().size();
    if (c == "write-all") return writeOutcome(writeAll(s), before);
    if (c == "write-pins") return writeOutcome(writeEveryPin(s), before);
    if (c == "write-events")
        return writeOutcome(writeAllEvents(s) && (!m_o.enableMap || writeEnableMap(s)), before);
    if (c == "write-pin") return writeOutcome(writeOnePin(s, pin), before);
    if (c == "verify") return verify(&runVerifyAll);
    if (c == "verify-pins") return verify(&runVerifyAllPins);
    if (c == "verify-events") return verify(&runEcVerify);
    if (c == "version") {
        if (!readVersion(s) || !readIdString(s)) return outcome(false);
        std::fprintf(m_out, "Firmware version: %s\nIdentification: %s\n", m_store.general.firmwareVersion.c_str(),
                     m_store.general.idString.c_str());
        return kExitOk;
    }
    if (c == "erase") {
        // The second question asks whether to cancel: OK keeps the memory.
        m_prompts.scriptAnswers({PromptAnswer::Ok, PromptAnswer::Cancel});
        const std::size_t asked = m_prompts.messages().size() + 2;
        eraseConfiguration(s);
        if (!m_link->portOpen() || m_prompts.messages().size() != asked) return kExitBoard;
        // The erase is sent without a reply; the board works on after it.
        std::fprintf(m_err, "Erase sent: the board is erasing its configuration memory (its green LED is on "
                            "while it works, up to 45 seconds).\n");
        return kExitOk;
    }
    if (c == "monitor") return monitor();
    if (c == "transparent") {
        const std::size_t before = m_prompts.messages().size();
        m_setup->activateTransparentMode();
        for (std::size_t i = before; i < m_prompts.messages().size(); ++i)
            if (m_prompts.messages()[i].find("has been put in Transparent Mode") != std::string::npos) return kExitOk;
        return kExitBoard;
    }
    return fail(kExitUsage, "unknown command " + c);
}

}  // namespace

int runCommand(const CliOptions& options, std::FILE* out, std::FILE* err, TerminalProgress& progress) {
    Runner r(options, out, err, progress);
    const int status = r.run();
    if (status == kExitBoard) r.hintAfterSilence();
    return status;
}

void TerminalProgress::report(int done, int total, const std::string& what) {
    m_lastDone = done;
    m_lastTotal = total;
    m_lastWhat = what;
    if (!m_shown || total <= 0) return;
    std::fprintf(m_err, "\r%s: %d of %d, %d%%   ", what.c_str(), done, total, done * 100 / total);
    m_dirty = done < total;
    if (!m_dirty) std::fprintf(m_err, "\n");
    std::fflush(m_err);
}

void TerminalProgress::finish() {
    if (m_dirty) std::fprintf(m_err, "\n");
    m_dirty = false;
}

}  // namespace tarvex::cli
