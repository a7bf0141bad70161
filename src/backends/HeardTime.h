#pragma once
// When the frames a sound server's stream is given now are heard, from the
// server's timing reports: the frame at the report's read index is heard
// the sink's latency after the report's time, and each frame queued behind
// it (up to the write index) a frame's time later. Servers differ in what
// their reports leave out; each has a rule, chosen by the name the server
// gives itself (ServerRuleFor). Pure arithmetic over the reports, so that
// the rules are tested without a server.
#include "backends/SynthTime.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tirilo {

// How a server's reports are read.
struct TServerRule {
    // A piece of the name the server gives itself; the last rule (none)
    // is every other server's.
    const char* NameHas = nullptr;
    // Only reports asked for at a write hold (the server answers them right
    // after the cycle that asked for the frames; one asked between writes
    // is stamped anywhere in its cycle), and the stream asks at each write.
    bool ReportsAtWrites = false;
    // Graph cycles the server takes before the report's read index is
    // played, which its sink latency leaves out.
    int CyclesLeftOut = 0;
    // The latency asked for is granted as the stream's buffer, with a
    // cycle of at most the rest heard after it.
    bool BufferIsLatency = false;
};

// The rule of the server that names itself `serverName`.
const TServerRule& ServerRuleFor(std::string_view serverName);

// One timing report of the stream.
struct TTimingReport {
    std::int64_t Id = 0;    // the same for the same report (its raw time stamp)
    std::int64_t AtNs = 0;  // its time, steady_clock nanoseconds
    std::int64_t ReadFrames = 0;
    std::int64_t SinkNs = 0; // from the read index to the ear
    bool Playing = false;   // a stream not playing yet has a standing read index
};

class THeardTime {
public:
    explicit THeardTime(int rate) : rate_(rate) {}

    void SetRule(const TServerRule& rule) { rule_ = &rule; }
    const TServerRule& Rule() const { return *rule_; }
    // The stream starts again at `nowNs`: reports from before do not count.
    void Restart(std::int64_t nowNs);
    // A report that came in; `atWrite`: asked for at a write. False when
    // it does not count (from before the restart, the stream not playing).
    bool Reported(const TTimingReport& report, bool atWrite);
    // At a write: when the frame at `writeFrames` (the write index; none
    // when it is not known) is heard, from `latest` (the client library's
    // latest report) or, where the rule says so, from the last report asked
    // at a write. Each report counts once.
    std::optional<std::int64_t> AtWrite(const std::optional<TTimingReport>& latest,
                                        std::optional<std::int64_t> writeFrames);
    // The server's cycle in frames, where the rule needs it (0 while unknown).
    std::int64_t CycleFrames() const { return cycle_.Frames(); }

private:
    bool Counts(const TTimingReport& report) const { return report.Playing && report.AtNs >= restartNs_; }

    int rate_;
    const TServerRule* rule_ = &ServerRuleFor("");
    std::int64_t restartNs_ = 0;
    synthtime::TServerCycle cycle_;
    std::optional<TTimingReport> atWrite_; // the last asked at a write, until a write takes it
    std::optional<std::int64_t> lastId_;   // the last report taken
};

} // namespace tirilo
