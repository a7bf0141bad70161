// The ALSA output's buffer by the device ALSA describes: behind PipeWire's
// plug-in, whose graph takes a whole cycle at once, room for two cycles
// of 2048 frames; four short periods elsewhere.
#include "backends/AlsaPcmOutput.h"

#include <gtest/gtest.h>

namespace tirilo {

namespace {

TEST(AlsaPcmOutput, PipeWiresPlugInGetsTheLongBuffer)
{
    const struct {
        const char* description; // as snd_pcm_dump tells before the parameters are set
        int periods;
    } cases[] = {
        {"ALSA <-> PipeWire PCM I/O Plugin\n", TAlsaPcmOutput::PipeWirePeriods},
        {"Plug PCM: ALSA <-> PipeWire PCM I/O Plugin\n", TAlsaPcmOutput::PipeWirePeriods},
        {"ALSA <-> PulseAudio PCM I/O Plugin\n", TAlsaPcmOutput::Periods},
        {"Hardware PCM card 0 'HDA Intel PCH' device 0 subdevice 0\n", TAlsaPcmOutput::Periods},
        {"Plug PCM: Null PCM\n", TAlsaPcmOutput::Periods},
        {"", TAlsaPcmOutput::Periods},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAlsaPcmOutput::PeriodsFor(c.description), c.periods) << c.description;
}

} // namespace

} // namespace tirilo
