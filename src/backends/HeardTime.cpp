#include "backends/HeardTime.h"

#include <iterator>
#include <string_view>

namespace tirilo {

namespace {

// PipeWire's pulse server names itself "PulseAudio (on PipeWire 0.3.65)",
// "PulseAudio (on PipeWire 1.4.2)". The frames at the read index of its
// report are taken into its graph only at the cycle after the report's, and
// the report leaves that out: measured on PipeWire 0.3 (Debian 12) and 1.4
// (Debian 13), heard one cycle later than reported at cycles of 256 to 2048
// frames. PulseAudio's own reports hold as they are.
constexpr TServerRule Rules[] = {
    {"on PipeWire ", true, 1, true},
    {nullptr, false, 0, false},
};

} // namespace

const TServerRule& ServerRuleFor(std::string_view serverName)
{
    for (const TServerRule& rule : Rules)
        if (!rule.NameHas || serverName.find(rule.NameHas) != std::string_view::npos)
            return rule;
    return Rules[std::size(Rules) - 1];
}

void THeardTime::Restart(std::int64_t nowNs)
{
    restartNs_ = nowNs;
    cycle_.Reset();
    atWrite_.reset();
}

bool THeardTime::Reported(const TTimingReport& report, bool atWrite)
{
    if (!rule_->ReportsAtWrites || !Counts(report))
        return false;
    cycle_.Take(report.ReadFrames);
    if (atWrite)
        atWrite_ = report;
    return true;
}

std::optional<std::int64_t> THeardTime::AtWrite(const std::optional<TTimingReport>& latest,
                                                std::optional<std::int64_t> writeFrames)
{
    std::optional<TTimingReport> report;
    if (rule_->ReportsAtWrites) {
        const std::int64_t cycleNs = cycle_.Frames() * synthtime::NsPerSecond / rate_;
        if (atWrite_ && (rule_->CyclesLeftOut == 0 || cycleNs > 0)) {
            report = atWrite_;
            report->SinkNs += rule_->CyclesLeftOut * cycleNs;
        }
        atWrite_.reset();
    } else if (latest && Counts(*latest) && latest->Id != lastId_) {
        lastId_ = latest->Id;
        report = latest;
    }
    if (!report || !writeFrames)
        return std::nullopt;
    return report->AtNs + report->SinkNs + (*writeFrames - report->ReadFrames) * synthtime::NsPerSecond / rate_;
}

} // namespace tirilo
