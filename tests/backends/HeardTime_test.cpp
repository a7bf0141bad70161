// When a sound server's stream's frames are heard, by each server's rule.
#include "backends/HeardTime.h"

#include "support/SoundServerDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tirilo {

namespace {

constexpr int Rate = 48000;
constexpr std::int64_t Ms = 1000000;
constexpr const char* PipeWire03 = "PulseAudio (on PipeWire 0.3.65)";

TEST(HeardTime, EachServerHasItsRule)
{
    const struct {
        const char* name;
        bool atWrites;
        int cycles;
        bool bufferIsLatency;
    } cases[] = {
        {"pulseaudio", false, 0, false},
        {PipeWire03, true, 1, true},
        {"PulseAudio (on PipeWire 0.3.48)", true, 1, true},
        {"PulseAudio (on PipeWire 1.4.2)", true, 1, true},
        {"", false, 0, false},
    };
    for (const auto& c : cases) {
        const TServerRule& rule = ServerRuleFor(c.name);
        EXPECT_EQ(rule.ReportsAtWrites, c.atWrites) << c.name;
        EXPECT_EQ(rule.CyclesLeftOut, c.cycles) << c.name;
        EXPECT_EQ(rule.BufferIsLatency, c.bufferIsLatency) << c.name;
    }
}

// A report: its id, time (ms), read index (frames), sink latency (ms).
TTimingReport Report(std::int64_t id, std::int64_t atMs, std::int64_t read, std::int64_t sinkMs, bool playing = true)
{
    return {id, atMs * Ms, read, sinkMs * Ms, playing};
}

TEST(HeardTime, AWriteIsHeardAfterTheReportsSinkLatencyAndWhatIsQueued)
{
    struct TReported {
        TTimingReport report;
        bool atWrite;
    };
    const struct {
        const char* name;
        const char* server;
        std::vector<TReported> reported; // handed in before the write
        std::optional<TTimingReport> latest;
        std::optional<std::int64_t> write;
        std::optional<std::int64_t> heardNs;
    } cases[] = {
        // 4800 frames queued behind the read index: 100 ms after the sink's 20.
        {"PulseAudio: the latest report", "pulseaudio", {}, Report(1, 1000, 9600, 20), 14400, 1120 * Ms},
        {"PulseAudio: no report", "pulseaudio", {}, std::nullopt, 14400, std::nullopt},
        {"PulseAudio: a stream not playing yet", "pulseaudio", {}, Report(1, 1000, 0, 20, false), 4800, std::nullopt},
        {"PulseAudio: a report from before the restart", "pulseaudio", {}, Report(1, 400, 0, 20), 4800, std::nullopt},
        {"PulseAudio: the write index not known", "pulseaudio", {}, Report(1, 1000, 0, 20), std::nullopt,
         std::nullopt},
        // A cycle of 1024 frames (21.3 ms) seen between two reports; the
        // one asked at a write counts, one cycle later.
        {"PipeWire 0.3: the report asked at a write, a cycle later", PipeWire03,
         {{Report(1, 990, 8576, 20), false}, {Report(2, 1000, 9600, 20), true}}, Report(3, 1005, 0, 0), 14400,
         1120 * Ms + 1024 * 1000000000LL / Rate},
        {"PipeWire 0.3: the cycle not known yet", PipeWire03, {{Report(2, 1000, 9600, 20), true}}, std::nullopt, 14400,
         std::nullopt},
        {"PipeWire 0.3: no report asked at a write", PipeWire03,
         {{Report(1, 990, 8576, 20), false}, {Report(2, 1000, 9600, 20), false}}, Report(2, 1000, 9600, 20), 14400,
         std::nullopt},
    };
    for (const auto& c : cases) {
        THeardTime heard(Rate);
        heard.SetRule(ServerRuleFor(c.server));
        heard.Restart(500 * Ms);
        for (const auto& r : c.reported)
            heard.Reported(r.report, r.atWrite);
        EXPECT_EQ(heard.AtWrite(c.latest, c.write), c.heardNs) << c.name;
    }
}

// A report counts for one write only; a restart forgets the cycle.
TEST(HeardTime, EachReportCountsOnceAndARestartStartsAfresh)
{
    THeardTime pulse(Rate);
    pulse.Restart(0);
    EXPECT_TRUE(pulse.AtWrite(Report(7, 10, 0, 20), 480).has_value());
    EXPECT_FALSE(pulse.AtWrite(Report(7, 10, 0, 20), 960).has_value()) << "the same report again";
    EXPECT_TRUE(pulse.AtWrite(Report(8, 15, 240, 20), 960).has_value());

    THeardTime pipeWire(Rate);
    pipeWire.SetRule(ServerRuleFor(PipeWire03));
    pipeWire.Restart(0);
    pipeWire.Reported(Report(1, 10, 1024, 20), false);
    pipeWire.Reported(Report(2, 31, 2048, 20), true);
    EXPECT_EQ(pipeWire.CycleFrames(), 1024);
    EXPECT_TRUE(pipeWire.AtWrite(std::nullopt, 4096).has_value());
    EXPECT_FALSE(pipeWire.AtWrite(std::nullopt, 4096).has_value()) << "the report asked at a write is taken";
    pipeWire.Restart(40 * Ms);
    EXPECT_EQ(pipeWire.CycleFrames(), 0);
    EXPECT_FALSE(pipeWire.Reported(Report(3, 35, 3072, 20), true)) << "a report from before the restart";
}

// A stream played for two seconds on a server double, written every 10 ms
// as the server asks, a report asked at each write and every 2 ms between:
// by the rule of the name the server gives itself, each write is heard when
// the double hears it, at every cycle PipeWire runs (256 to 2048 frames at
// 48 kHz, in the stream's frames at 44.1 kHz).
TEST(HeardTime, EachServerIsHeardWhenItsRuleSaysAtEveryCycle)
{
    using TKind = TSoundServerDouble::TKind;
    constexpr int StreamRate = 44100;
    const struct {
        const char* server;
        TKind kind;
        std::int64_t cycleFrames;
    } cases[] = {
        {"pulseaudio", TKind::PulseAudio, 0},
        {"PulseAudio (on PipeWire 0.3.65)", TKind::PipeWire, 235},
        {"PulseAudio (on PipeWire 0.3.65)", TKind::PipeWire, 941},
        {"PulseAudio (on PipeWire 0.3.65)", TKind::PipeWire, 1882},
        {"PulseAudio (on PipeWire 1.0.5)", TKind::PipeWire, 941},
        {"PulseAudio (on PipeWire 1.4.2)", TKind::PipeWire, 235},
        {"PulseAudio (on PipeWire 1.4.2)", TKind::PipeWire, 941},
        {"PulseAudio (on PipeWire 1.4.2)", TKind::PipeWire, 1882},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.server) + ", cycle " + std::to_string(c.cycleFrames);
        const TSoundServerDouble server(c.kind, StreamRate, c.cycleFrames, 20 * Ms);
        THeardTime heard(StreamRate);
        heard.SetRule(ServerRuleFor(c.server));
        heard.Restart(0);
        struct TPending {
            TTimingReport report;
            bool atWrite;
        };
        std::vector<TPending> pending;
        std::optional<TTimingReport> latest;
        std::int64_t id = 0, written = StreamRate * 80 / 1000; // 80 ms queued at the start
        std::vector<std::int64_t> errorsNs;
        for (std::int64_t writeNs = 10 * Ms; writeNs <= 2000 * Ms; writeNs += 10 * Ms) {
            // The answers that have come by now, in the order they came.
            std::stable_sort(pending.begin(), pending.end(),
                             [](const TPending& a, const TPending& b) { return a.report.AtNs < b.report.AtNs; });
            while (!pending.empty() && pending.front().report.AtNs <= writeNs) {
                heard.Reported(pending.front().report, pending.front().atWrite);
                latest = pending.front().report;
                pending.erase(pending.begin());
            }
            const std::optional<std::int64_t> at = heard.AtWrite(latest, written);
            if (at && writeNs > 200 * Ms)
                errorsNs.push_back(*at - server.Heard(written));
            written += StreamRate / 100;
            for (std::int64_t askNs = writeNs; askNs < writeNs + 10 * Ms; askNs += 2 * Ms) {
                const auto r = server.Asked(askNs, askNs == writeNs);
                pending.push_back({{++id, r.AtNs, r.ReadFrames, r.SinkNs, true}, askNs == writeNs});
            }
        }
        ASSERT_GE(errorsNs.size(), 30u) << name << ": a time at most writes";
        const auto [lo, hi] = std::minmax_element(errorsNs.begin(), errorsNs.end());
        EXPECT_GE(*lo, -Ms) << name;
        EXPECT_LE(*hi, Ms) << name;
    }
}

} // namespace

} // namespace tirilo
