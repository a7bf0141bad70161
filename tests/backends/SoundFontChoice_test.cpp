/*
 * Runs ChooseSoundFont over a table of choices, with a lambda in place of the file system, so the
 * outcome does not depend on which fonts the machine has.
 */
#include "backends/SoundFontChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace tirilo {

namespace {

TEST(SoundFontChoice, ExplicitElseFullWhereInstalledElseSmall)
{
    struct Case {
        const char* chosen;
        bool fullInstalled;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, true, FullSoundFont},
        {nullptr, false, SmallSoundFont},
        {"", true, FullSoundFont},
        {"", false, SmallSoundFont},
        {"/tmp/my.sf2", true, "/tmp/my.sf2"},
        {SmallSoundFont, true, SmallSoundFont},
        // A named file is taken even where it is missing: opening it says so.
        {"/no/such.sf2", false, "/no/such.sf2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen ? c.chosen : "(unset)") + (c.fullInstalled ? ", full set" : ""));
        // True for the full set alone, so "/tmp/my.sf2" and the small font must be returned
        // although this says they do not exist.
        const auto exists = [&](const std::string& path) {
            return c.fullInstalled && path == FullSoundFont;
        };
        EXPECT_EQ(ChooseSoundFont(c.chosen, exists), c.expected);
    }
}

} // namespace

} // namespace tirilo
