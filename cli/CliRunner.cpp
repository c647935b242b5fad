#include "CliRunner.h"

#include "AddressAllocation.h"
#include "BoardContext.h"
#include "ConfigurationFile.h"
#include "EventControlTransactions.h"
#include "FeedbackMonitor.h"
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

#include <chrono>
#include <memory>
#include <unistd.h>

namespace tarvex::cli {

namespace {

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
        : m_o(o), m_out(out), m_err(err), m_prompts(err, o.yes), m_progress(progress),
          m_board(m_clock, m_prompts, m_progress), m_store(m_board.store) {
        m_progress.setShown(!o.quiet && isatty(fileno(err)));
        m_store.numberingBase = static_cast<uint8_t>(o.base);
    }

    int run();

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
        if (status != kExitOk) return status;
        const auto& shown = m_prompts.messages();
        for (std::size_t i = messagesBefore; i < shown.size(); ++i)
            if (shown[i].starts_with(linkmsg::kNoResponse) || shown[i].starts_with(linkmsg::kInvalidResponse))
                return fail(kExitBoard, "the board did not acknowledge every write");
        return kExitOk;
    }
    int verify(bool (*driver)(BoardSession&, VerificationReport&));
    int monitor();

    const CliOptions& m_o;
    std::FILE* m_out;
    std::FILE* m_err;
    TerminalPrompts m_prompts;
    TerminalProgress& m_progress;
    SteadyClock m_clock;
    BoardContext m_board;
    ConfigurationStore& m_store;
    SerialPortSource m_serial;
    std::unique_ptr<sim::SimulatedBoardSource> m_sim;
};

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
    if (m_o.tunnel && !m_board.setup.setTunnelling(true)) return fail(kExitBoard, "the bus interface refused tunnelling");
    m_board.setup.commitModuleAddressField(m_o.moduleShown < 0 ? m_o.base : m_o.moduleShown);
    if (m_o.noBidir) m_board.link.state().setBidirectional(false);
    recomputeAddressIndexes(m_store);
    return kExitOk;
}

int Runner::verify(bool (*driver)(BoardSession&, VerificationReport&)) {
    VerificationReport report;
    driver(m_board.session, report);
    m_progress.finish();
    const std::string text = report.text();
    std::fputs(withUnixLineEnds(text).c_str(), m_out);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', m_out);
    std::fflush(m_out);
    if (m_progress.cancelRequested()) return kExitInterrupted;
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    return endsWith(trimmed, "Verify OK") ? kExitOk : kExitBoard;
}

int Runner::monitor() {
    FeedbackMonitor& fbm = m_board.monitor;
    fbm.monitorClicked();
    if (!fbm.running()) return kExitBoard;
    std::size_t printed = 0;
    long long shown = 0;
    auto next = std::chrono::steady_clock::now();
    while (!m_progress.cancelRequested() && (m_o.count < 0 || shown < m_o.count)) {
        fbm.tick();
        const auto& lines = fbm.lines();
        // The list drops its oldest lines when full; print only what is new.
        const std::size_t total = fbm.droppedLines() + lines.size();
        for (std::size_t i = printed; i < total && (m_o.count < 0 || shown < m_o.count); ++i) {
            std::fprintf(m_out, "%s\n", lines[i - fbm.droppedLines()].c_str());
            ++shown;
        }
        printed = total;
        std::fflush(m_out);
        if (!fbm.running()) return kExitBoard;
        next += std::chrono::milliseconds(100);
        m_clock.sleepFor(next - std::chrono::steady_clock::now());
    }
    return m_progress.cancelRequested() ? kExitInterrupted : kExitOk;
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

    if (c == "erase" && !m_o.yes) return fail(kExitUsage, "erase needs --yes");

    if (int status = connect(); status != kExitOk) return status;
    BoardSession& s = m_board.session;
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
    const std::size_t before = m_prompts.messages().size();
    if (c == "write-all") return writeOutcome(writeAll(s), before);
    if (c == "write-pins") return writeOutcome(writeEveryPin(s), before);
    if (c == "write-events") return writeOutcome(writeAllEvents(s), before);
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
        eraseConfiguration(s);
        return m_board.link.portOpen() ? kExitOk : kExitBoard;
    }
    if (c == "monitor") return monitor();
    if (c == "transparent") {
        const std::size_t before = m_prompts.messages().size();
        m_board.setup.activateTransparentMode();
        for (std::size_t i = before; i < m_prompts.messages().size(); ++i)
            if (m_prompts.messages()[i].find("has been put in Transparent Mode") != std::string::npos) return kExitOk;
        return kExitBoard;
    }
    return fail(kExitUsage, "unknown command " + c);
}

}  // namespace

int runCommand(const CliOptions& options, std::FILE* out, std::FILE* err, TerminalProgress& progress) {
    Runner r(options, out, err, progress);
    return r.run();
}

void TerminalProgress::report(int done, int total, const std::string& what) {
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
