#pragma once
// Everything one board connection needs, built in the one right order: the
// store with its start-up values, the link over it, the port setup, the
// event-control model, the busy label, the session every transaction takes,
// the scheduler with every operation name bound, live control, the feedback
// monitor and the verification report. The window, tarvexctl and the tests'
// rigs build their board through this class.
//
// Nothing here is locked: while a board job runs, only the job's thread uses
// these members.

#include "BoardImage.h"
#include "BoardSession.h"
#include "BusyLabel.h"
#include "Clock.h"
#include "ConfigurationStore.h"
#include "EventControlModel.h"
#include "FeedbackMonitor.h"
#include "Link.h"
#include "LinkSetup.h"
#include "LiveControl.h"
#include "OperationScheduler.h"
#include "Progress.h"
#include "SafetyCopies.h"
#include "Prompts.h"
#include "TrafficLog.h"
#include "VerificationReport.h"

namespace tarvex {

class BoardContext {
public:
    // clock, prompts and progress must outlive this object.
    BoardContext(Clock& clock, Prompts& prompts, Progress& progress);
    BoardContext(const BoardContext&) = delete;
    BoardContext& operator=(const BoardContext&) = delete;

    ConfigurationStore store;      // initialised with the start-up values
    Link link;
    LinkSetup setup;               // the front end adds its PortSources
    EventControlModel events;
    BusyLabel busy;
    BoardSession session;          // session.refreshes: what to redraw after a job
    OperationScheduler scheduler;  // every operation name registered
    LiveControl live;
    FeedbackMonitor monitor;
    VerificationReport report;
    BoardImage image;              // what the board is known to hold (session.image)
    SafetyCopies safetyCopies;     // kept before whole-board writes once given a folder

    TrafficLog& trafficLog() { return link.trafficLog(); }
    Progress& progress() { return m_progress; }

private:
    // Initialises the store before the members that read it are built.
    static ConfigurationStore& initialised(ConfigurationStore& store);

    Progress& m_progress;
    // A link flag the exchange changed ("Bidirectional Comm." after a missing
    // reply) is redrawn with the top strip after the job.
    ListenerHandle m_linkFlags;
};

}  // namespace tarvex
