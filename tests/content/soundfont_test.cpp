// Every instrument the melodies play is in the sound fonts the built-in
// synthesizer may use: a channel whose preset a font lacks stays silent.
#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"
#include "backends/SoundFontChoice.h"

#include "midi/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tirilo {

namespace {

const std::vector<int> SongNumbers = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// The synthesizer plays MIDI channel 10 (9 counted from 0) from the
// percussion bank.
constexpr int DrumChannel = 9;
constexpr int DrumBank = 128;
constexpr std::uint8_t BankSelectMsb = 0;

using TPreset = std::pair<int, int>; // bank, program

std::uint32_t Get32(const std::vector<char>& d, std::size_t at)
{
    return std::uint8_t(d[at]) | std::uint8_t(d[at + 1]) << 8 | std::uint8_t(d[at + 2]) << 16 |
           std::uint32_t(std::uint8_t(d[at + 3])) << 24;
}

// The presets of a SoundFont 2 file: its "phdr" chunk, 38 bytes a preset
// (name, program, bank, ...), the last one the terminal record.
std::set<TPreset> PresetsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> head(12);
    if (!in.read(head.data(), 12) || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "sfbk", 4) != 0)
        return {};
    std::set<TPreset> presets;
    // Top-level LIST chunks: INFO, sdta (the samples, skipped), pdta.
    std::vector<char> chunk(12);
    while (in.read(chunk.data(), 12)) {
        const std::uint32_t size = Get32(chunk, 4);
        if (std::memcmp(chunk.data() + 8, "pdta", 4) != 0) {
            in.seekg(size - 4 + (size & 1), std::ios::cur);
            continue;
        }
        std::vector<char> pdta(size - 4);
        if (!in.read(pdta.data(), pdta.size()))
            return {};
        for (std::size_t at = 0; at + 8 <= pdta.size();) {
            const std::uint32_t length = Get32(pdta, at + 4);
            if (std::memcmp(pdta.data() + at, "phdr", 4) == 0)
                for (std::size_t p = at + 8; p + 2 * 38 <= at + 8 + length; p += 38)
                    presets.insert({std::uint8_t(pdta[p + 22]) | std::uint8_t(pdta[p + 23]) << 8,
                                    std::uint8_t(pdta[p + 20]) | std::uint8_t(pdta[p + 21]) << 8});
            at += 8 + length + (length & 1);
        }
        break;
    }
    return presets;
}

// The presets a melody sounds notes with: per channel the program and bank
// in force at each note (program 0, bank 0 until set).
std::set<TPreset> PresetsPlayedBy(int song)
{
    ManualClockServices services;
    TMidiFile midi{services.Get()};
    midi.Filename = std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/" + std::to_string(song) + "SOUND";
    midi.Load();
    std::set<TPreset> played;
    for (const auto& track : midi.Tracks) {
        int program[16] = {}, bank[16] = {};
        for (const TMidiEvent& e : track->Events) {
            const int channel = Midi::Channel(e.Status);
            switch (Midi::Kind(e.Status)) {
            case Midi::ProgramChange: program[channel] = e.Data1; break;
            case Midi::ControlChange:
                if (e.Data1 == BankSelectMsb)
                    bank[channel] = e.Data2;
                break;
            case Midi::NoteOn:
                if (e.Data2 > 0)
                    played.insert({channel == DrumChannel ? DrumBank : bank[channel], program[channel]});
                break;
            default: break;
            }
        }
    }
    return played;
}

TEST(SoundFonts, HoldEveryInstrumentOfEveryMelody)
{
    std::set<std::string> fonts{ChooseSoundFont(), FullSoundFont, SmallSoundFont};
    std::set<TPreset> played;
    for (int song : SongNumbers) {
        const std::set<TPreset> p = PresetsPlayedBy(song);
        EXPECT_FALSE(p.empty()) << "song " << song << " plays no note";
        played.insert(p.begin(), p.end());
    }
    int checked = 0;
    for (const std::string& font : fonts) {
        if (!std::ifstream(font).good())
            continue; // the full set is only recommended
        SCOPED_TRACE(font);
        const std::set<TPreset> presets = PresetsOf(font);
        ASSERT_GT(presets.size(), 128u) << "no General MIDI set";
        for (const TPreset& preset : played)
            EXPECT_TRUE(presets.count(preset)) << "bank " << preset.first << " program " << preset.second;
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no sound font installed (Debian package timgm6mb-soundfont)";
    std::printf("%zu instruments in %d sound fonts\n", played.size(), checked);
}

} // namespace

} // namespace tirilo
