#pragma once
// A sound server's playback stream as its timing reports show it, with no
// server: the stream's frames are heard at a steady rate, and the server
// reports its read index, sink latency and the report's time the way
// PulseAudio or PipeWire's pulse server does (as measured at a pipe sink,
// heard as written). The test hands the reports to what reads them and
// compares its answer with Heard.
#include <cstdint>

namespace tirilo {

class TSoundServerDouble {
public:
    enum class TKind {
        // Reads the stream continuously; a report holds as it is.
        PulseAudio,
        // Takes a cycle's frames at the start of each graph cycle, and plays
        // the frames at a report's read index only from the cycle after. A
        // report asked at a write is answered right after the next cycle
        // starts; one asked in between is stamped anywhere in its cycle.
        PipeWire,
    };
    struct TReport {
        std::int64_t AtNs = 0;
        std::int64_t ReadFrames = 0;
        std::int64_t SinkNs = 0;
    };

    static constexpr std::int64_t NsPerSecond = 1000000000;
    // How long after a cycle starts PipeWire answers a report asked at a
    // write, in nanoseconds.
    static constexpr std::int64_t AnswerNs = 300000;

    // `cycleFrames`: PipeWire's cycle in the stream's frames (unused for
    // PulseAudio); `sinkNs`: the sink's latency it reports.
    TSoundServerDouble(TKind kind, int rate, std::int64_t cycleFrames, std::int64_t sinkNs)
        : kind_(kind), rate_(rate), cycle_(cycleFrames), sinkNs_(sinkNs)
    {
    }

    std::int64_t CycleNs() const { return cycle_ * NsPerSecond / rate_; }
    // When the stream's frame `frame` is heard; frame 0 at the stream's
    // start (time 0) plus the sink's latency, and for PipeWire the cycle
    // its reports leave out.
    std::int64_t Heard(std::int64_t frame) const
    {
        const std::int64_t start = kind_ == TKind::PipeWire ? sinkNs_ + CycleNs() : sinkNs_;
        return start + frame * NsPerSecond / rate_;
    }
    // The report asked at `askedNs` (at a write, or in between).
    TReport Asked(std::int64_t askedNs, bool atWrite) const
    {
        if (kind_ == TKind::PulseAudio)
            return {askedNs + AnswerNs, (askedNs + AnswerNs) * rate_ / NsPerSecond, sinkNs_};
        const std::int64_t cycle = askedNs / CycleNs();
        if (atWrite)
            return {(cycle + 1) * CycleNs() + AnswerNs, (cycle + 1) * cycle_, sinkNs_};
        // Anywhere in the cycle: spread over it by the time asked.
        const std::int64_t phase = (askedNs * 7919) % CycleNs();
        return {cycle * CycleNs() + phase, cycle * cycle_, sinkNs_};
    }

private:
    TKind kind_;
    int rate_;
    std::int64_t cycle_;
    std::int64_t sinkNs_;
};

} // namespace tirilo
