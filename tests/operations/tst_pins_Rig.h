#pragma once
// A board session over a scripted port: what the transactions send is read
// back as payloads, and a test answers requests with the data bytes a board
// would return (echo bytes included).

#include "BoardSession.h"
#include "EventControlModel.h"
#include "FramePayload.h"
#include "Frames.h"
#include "Link.h"
#include "OutcomeText.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvex::test {

using Payload = std::vector<int>;

class RecordingProgress : public Progress {
public:
    struct Report {
        int done;
        int total;
        std::string what;
    };
    void report(int done, int total, const std::string& what) override { reports.push_back({done, total, what}); }
    std::vector<Report> reports;
};

struct InitialisedStore {
    ConfigurationStore store;
    InitialisedStore() { initialiseStore(store); }
};

struct PinRig : InitialisedStore {
    FakeClock clock;
    RecordingPrompts prompts;
    ScriptedPort port{clock};
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BusyLabel label;
    RecordingProgress progress;
    BoardSession session{link, page, &label, &progress, {}};

    PinRig() {
        link.setPort(&port);
        // Already synchronised: every write is then exactly one request frame.
        link.state().linkSequence = 0x40;
    }

    // Payload of every request written so far (one frame a write).
    std::vector<Payload> requests() const {
        std::vector<Payload> out;
        for (const auto& w : port.writes())
            if (w.size() >= 3) out.push_back(requestPayload(w));
        return out;
    }

    // answer(payload) gives the reply data (echo bytes first) or nothing for no reply.
    using Answer = std::function<std::optional<Payload>(const Payload&)>;
    void answerWith(Answer answer) {
        port.setResponder([answer](std::span<const uint8_t> written) -> ScriptedPort::Bytes {
            if (written.size() < 3) return {};
            std::optional<Payload> data = answer(requestPayload(written));
            if (!data) return {};
            ScriptedPort::Bytes f{written[0], uint8_t(0x80 | (0x60 + int(data->size())))};
            for (int v : *data) f.push_back(uint8_t(0x80 | v));
            f.push_back(checkByte(f));
            return f;
        });
    }
};

}  // namespace tarvex::test
