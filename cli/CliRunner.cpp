#include "CliRunner.h"

#include "AddressAllocation.h"
#include "ChangesFrom.h"
#include "CompareCommands.h"
#include "Comparison.h"
#include "BoardContext.h"
#include "ConfigurationFile.h"
#include "EventControlTransactions.h"
#include "EventWireEncoding.h"
#include "FileMessages.h"
#include "FeedbackMonitor.h"
#include "GeneralMessages.h"
#include "GeneralTransactions.h"
#include "LayoutCommands.h"
#include "Link.h"
#include "LinkMessages.h"
#include "LinkSetup.h"
#include "PinTransactions.h"
#include "SerialPortSource.h"
#include "SimulatedBoardPort.h"
#include "SimulatedLayout.h"
#include "TerminalPrompts.h"
#include "TrafficLine.h"
#include "Verification.h"
#include "VerificationReport.h"
#include "WholeBoard.h"
#include "WritePrecheck.h"
#include "WriteChanges.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex::cli {

namespace {

constexpr const char* kEnableMapNotCompared =
    "Enable map: not compared (data files do not hold it; give --enable-map ON,OFF to compare it)";

using genmsg::kMonitoringStopped;
using genmsg::kStartMonitoring;

// The output file name that means standard output.
constexpr const char* kStandardStream = "-";

class Runner {
public:
    Runner(const CliOptions& o, std::FILE* out, std::FILE* err, TerminalProgress& progress)
        : m_o(o), m_out(out), m_err(err), m_prompts(err, o.yes), m_progress(progress),
          m_board(m_clock, m_prompts, m_progress), m_store(m_board.store) {
        m_progress.setShown(!o.quiet && isatty(fileno(err)));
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
        m_inputPath = path;
        return readConfigurationFile(m_store, path, m_prompts, &m_inputLines).loaded;
    }
    int refuseUnsendable(const WriteScope& scope);
    int startFromOutputFile(const std::string& path);
    int save(const std::string& path) {
        const SaveForm form = m_o.compact ? SaveForm::Compact : SaveForm::Full;
        if (path == kStandardStream) return saveToStandardOutput(form);
        return writeConfigurationFile(m_store, path, form, m_prompts) ? kExitOk : kExitUsage;
    }
    int saveToStandardOutput(SaveForm form);
    int connect();
    // After a board operation. A write counts as done once it was sent, so
    // that one lost acknowledgement does not stop Write All half-way; but a
    // run in which the board did not acknowledge every write it was asked to
    // is not reported as a success.
    int exitStatus(Outcome o) {
        m_progress.finish();
        switch (o) {
        case Outcome::Done: return kExitOk;
        case Outcome::Cancelled: return kExitInterrupted;
        case Outcome::Failed: return kExitBoard;
        case Outcome::Unacknowledged: return fail(kExitBoard, "the board did not acknowledge every write");
        }
        return kExitBoard;
    }
    // A write stopped half-way says so itself (through the prompts), so
    // that the window and tarvexctl tell it in the same words.
    int writeStatus(Outcome o) { return exitStatus(o); }
    int verify(Outcome (*driver)(BoardSession&, VerificationReport&));
    int takeEnableMap();
    int monitor();
    int listPorts();

    const CliOptions& m_o;
    std::string m_inputPath;
    SourceLines m_inputLines;  // where the loaded file put each value
    std::FILE* m_out;
    std::FILE* m_err;
    TerminalPrompts m_prompts;
    TerminalProgress& m_progress;
    SteadyClock m_clock;
    BoardContext m_board;
    ConfigurationStore& m_store;
    SerialPortSource m_serial;
    std::unique_ptr<sim::SimulatedBoardSource> m_sim;
    std::unique_ptr<sim::SimulatedLayoutSource> m_simLayout;
};

// "-" as the output file: the data file goes to stdout, the messages stay on stderr.
int Runner::saveToStandardOutput(SaveForm form) {
    const SaveContent content = prepareConfigurationSave(m_store, form);
    const bool written = std::fwrite(content.bytes.data(), 1, content.bytes.size(), m_out) == content.bytes.size() &&
                         std::fflush(m_out) == 0;
    if (!written) return fail(kExitUsage, "the data file could not be written to standard output");
    tellAboutSave(content, m_prompts);
    return kExitOk;
}

// A partial read updates the file it saves to, so that what it did not read
// is not replaced by start values that look like a real configuration.
int Runner::startFromOutputFile(const std::string& path) {
    struct stat st {};
    if (path != kStandardStream && ::stat(path.c_str(), &st) == 0) {
        // Reading a pipe or a device would wait for ever; the save refuses it anyway.
        if (!S_ISREG(st.st_mode)) return fail(kExitUsage, fileNotSavedMessage(path, notARegularFileReason(path)));
        return load(path) ? kExitOk : kExitUsage;
    }
    const std::string what = path == kStandardStream ? "standard output" : path + " does not exist yet, so it";
    std::fprintf(m_err, "tarvexctl: %s gets the start values for everything %s does not read\n", what.c_str(),
                 m_o.command.c_str());
    return kExitOk;
}

// The write operations refuse such a value themselves; here the refusal can
// also name the line of the input file, and the board is not even opened.
int Runner::refuseUnsendable(const WriteScope& scope) {
    const auto bad = firstUnsendableValue(m_store, scope);
    if (!bad) return kExitOk;
    std::string source;
    if (auto line = m_inputLines.find(bad->where); line != m_inputLines.end())
        source = "from line " + std::to_string(line->second) + " of " + m_inputPath;
    return fail(kExitUsage, unsendableValueMessage(*bad, source));
}

int Runner::connect() {
    int rate = 0;
    while (rate < static_cast<int>(kBitRates.size()) && kBitRates[rate].baud != m_o.baud) ++rate;
    m_board.setup.chooseBitRate(rate);

    bool open = false;
    if (m_o.port == sim::kSimulatedBoardPortAlias || m_o.port == sim::kSimulatedBoardPortName) {
        m_sim = std::make_unique<sim::SimulatedBoardSource>(m_clock);
        m_board.setup.addPortSource(*m_sim);
        m_board.setup.refreshPortList();
        open = !m_board.setup.ports().empty() && m_board.setup.choosePort(0);
    } else if (m_o.port == sim::kSimulatedLayoutPortAlias || m_o.port == sim::kSimulatedLayoutPortName) {
        m_simLayout = std::make_unique<sim::SimulatedLayoutSource>(m_clock);
        m_board.setup.addPortSource(*m_simLayout);
        m_board.setup.refreshPortList();
        open = !m_board.setup.ports().empty() && m_board.setup.choosePort(0);
    } else {
        m_board.setup.addPortSource(m_serial);
        open = m_board.setup.choosePath(m_o.port);
    }
    if (!open) return fail(kExitBoard, "cannot open port " + m_o.port);

    if (m_o.xaddrShown >= 0) {
        m_board.setup.commitExtendedAddressField(m_o.xaddrShown);
        // Asked for on the command line: no "experienced users" question.
        m_board.link.state().setExtendedAddressing(true);
    }
    if (m_o.tunnel) {
        const std::size_t before = m_prompts.messages().size();
        if (!m_board.setup.setTunnelling(true)) {
            for (std::size_t i = before; i < m_prompts.messages().size(); ++i)
                if (m_prompts.messages()[i] == linkmsg::kNoAnswerCorvan)
                    return fail(kExitBoard, "no bus interface answered on " + m_o.port +
                                                " (if the board is connected directly, leave out --tunnel)");
            return fail(kExitBoard, "the bus interface does not offer tunnelling (see above)");
        }
    }
    m_board.setup.commitModuleAddressField(m_o.moduleShown < 0 ? m_o.base : m_o.moduleShown);
    if (m_o.noBidir) m_board.link.state().setBidirectional(false);
    if (m_o.noRetry) m_board.link.setRetries(0);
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
        m_board.events.setEnableMap(wire::decodeEnableMasks(15 & ~m_o.enableMap->first, 15 & ~m_o.enableMap->second));
        return kExitOk;
    }
    // Reading would tick "Bidirectional Comm." for the writes that follow.
    if (!m_board.link.state().bidirectional())
        return fail(kExitUsage, "with --no-bidir the board's enable map cannot be read to keep it: give --enable-map ON,OFF");
    return exitStatus(readEnableMap(m_board.session));
}

int Runner::verify(Outcome (*driver)(BoardSession&, VerificationReport&)) {
    VerificationReport& report = m_board.report;
    const Outcome o = driver(m_board.session, report);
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
    return exitStatus(o);
}


// The monitor's header and footer are printed as they are; every reply line
// gets a time stamp and counts towards --count. --seconds ends it after that
// long, whichever comes first.
int Runner::monitor() {
    FeedbackMonitor& fbm = m_board.monitor;
    fbm.monitorClicked();
    if (!fbm.running()) return kExitBoard;
    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    const bool timed = m_o.seconds > 0;
    const auto end = start + std::chrono::seconds(timed ? m_o.seconds : 0);
    std::size_t cursor = 0;
    long long shown = 0;  // reply lines printed
    auto takeNew = [&] {
        // Only what is new since the last round.
        const NewLines fresh = fbm.linesSince(cursor);
        cursor = fresh.cursor;
        for (const std::string& line : fresh.lines) {
            const bool reply = line != kStartMonitoring && line != kMonitoringStopped;
            if (reply && m_o.count >= 0 && shown >= m_o.count) continue;
            if (reply) ++shown;
            // Stamped as the window stamps its lines, to lay beside the layout's own log.
            std::fprintf(m_out, "%s%s\n", reply ? (localTimeStamp() + " ").c_str() : "", line.c_str());
        }
        std::fflush(m_out);
    };
    takeNew();
    auto next = Steady::now();
    while (!m_progress.cancelRequested() && (m_o.count < 0 || shown < m_o.count) && (!timed || Steady::now() < end)) {
        fbm.tick();
        takeNew();
        // A port that went away was reported by the link; polling on would
        // only repeat that ten times a second.
        if (!m_board.link.portOpen()) return kExitBoard;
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
    std::fprintf(m_out, "%s  %s, built in\n", sim::kSimulatedLayoutPortAlias, sim::kSimulatedLayoutPortName);
    return kExitOk;
}

int Runner::run() {
    const std::string& c = m_o.command;
    const auto& a = m_o.args;

    // Input files are read before the board is touched: a bad file changes nothing.
    std::optional<ConfigurationStore> previous;
    if (!m_o.changesFrom.empty() && !(previous = readPreviousFile(m_store, m_o.changesFrom, m_prompts)))
        return kExitUsage;
    const bool writesFromFile = c == "write-all" || c == "verify" || c == "write-pins" || c == "verify-pins" ||
                                c == "write-events" || c == "verify-events" || c == "convert";
    if (writesFromFile && !load(a[0])) return kExitUsage;
    if (c == "write-pin" && !load(a[1])) return kExitUsage;
    if (c == "convert") return save(a[1]);
    if (c == "diff") return runDiff(m_store, a[0], a[1], m_prompts, m_out);
    if (c == "compare" && !load(a[0])) return kExitTrouble;

    if (c == "ports") return listPorts();
    if (c == "erase" && !m_o.yes) return fail(kExitUsage, "erase needs --yes");
    if (c == "read-pin" || c == "read-pins" || c == "read-events")
        if (int status = startFromOutputFile(c == "read-pin" ? a[1] : a[0]); status != kExitOk) return status;
    const int pinIndex = (c == "read-pin" || c == "write-pin") ? std::stoi(a[0]) - m_o.base : 0;
    if (int status = refuseUnsendable(c == "write-all"      ? WriteScope::wholeBoard()
                                      : c == "write-pins"   ? WriteScope::everyPin()
                                      : c == "write-events" ? WriteScope::everyPinsEvents()
                                      : c == "write-pin"    ? WriteScope::onePin(pinIndex)
                                                            : WriteScope{});
        status != kExitOk)
        return status;

    if (int status = connect(); status != kExitOk) return c == "compare" ? kExitTrouble : status;
    if (isLayoutCommand(c)) return runLayoutCommand(m_o, m_board, m_out, m_err, m_progress);
    BoardSession& s = m_board.session;
    if (c == "compare") {
        if (m_o.enableMap)
            if (const int status = takeEnableMap(); status != kExitOk) return kExitTrouble;
        const int status = runCompare(m_board, a[0], m_o.enableMap.has_value(), m_out);
        m_progress.finish();
        return status;
    }
    if (!m_o.safetyCopies.empty() && (c == "write-all" || c == "erase")) {
        // Nothing of the board is known yet: read it first, on its own, so
        // that a failed or interrupted read is not taken for a partial write.
        m_board.safetyCopies.settings.folder = m_o.safetyCopies;
        if (const int status = exitStatus(readBoardIntoCopy(s).outcome); status != kExitOk) return status;
    }
    const int pin = (c == "read-pin" || c == "write-pin") ? std::stoi(a[0]) - m_o.base : 0;

    if (c == "read-all" || c == "read-pins" || c == "read-events" || c == "read-pin") {
        const Outcome o = c == "read-all"      ? readAll(s)
                          : c == "read-pins"   ? readEveryPin(s)
                          : c == "read-events" ? readAllEvents(s)
                                               : readOnePin(s, pin);
        recomputeAddressIndexes(m_store);
        // A partial read never reaches the file.
        const int status = exitStatus(o);
        if (status != kExitOk) return status;
        return save(c == "read-pin" ? a[1] : a[0]);
    }
    const bool enableMapped = c == "write-all" || c == "write-events" || c == "verify" || c == "verify-events";
    if (enableMapped)
        if (const int status = takeEnableMap(); status != kExitOk) return status;
    if (c == "write-all" && previous) {
        assumeWrittenWhole(m_board, *previous);
        return writeStatus(writeChanges(s));
    }
    if (c == "write-all") return writeStatus(writeAll(s));
    if (c == "write-pins") return writeStatus(writeEveryPin(s));
    if (c == "write-events") {
        Outcome o = writeAllEvents(s);
        if (m_o.enableMap && (o == Outcome::Done || o == Outcome::Unacknowledged)) {
            const Outcome map = writeEnableMap(s);
            if (map != Outcome::Done) o = map;
        }
        return writeStatus(o);
    }
    if (c == "write-pin") return writeStatus(writeOnePin(s, pin));
    if (c == "verify") return verify(&runVerifyAll);
    if (c == "verify-pins") return verify(&runVerifyAllPins);
    if (c == "verify-events") return verify(&runEcVerify);
    if (c == "version") {
        Outcome o = readVersion(s);
        if (succeeded(o)) o = readIdString(s);
        if (!succeeded(o)) return exitStatus(o);
        std::fprintf(m_out, "Firmware version: %s\nIdentification: %s\n", m_store.general.firmwareVersion.c_str(),
                     m_store.general.idString.c_str());
        return kExitOk;
    }
    if (c == "erase") {
        // The second question asks whether to cancel: OK keeps the memory.
        m_prompts.scriptAnswers({PromptAnswer::Ok, PromptAnswer::Cancel});
        const Outcome o = eraseConfiguration(s);
        if (o != Outcome::Done) return exitStatus(o);
        // The erase is sent without a reply; the board works on after it.
        std::fprintf(m_err, "Erase sent: the board is erasing its configuration memory (its green LED is on "
                            "while it works, up to 45 seconds).\n");
        return kExitOk;
    }
    if (c == "monitor") return monitor();
    if (c == "transparent") return m_board.setup.activateTransparentMode() ? kExitOk : kExitBoard;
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
