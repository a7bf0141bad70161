// The MusicXML reader, also inside an .mxl container: any bytes give a song
// or one German refusal naming the file, and what is accepted is singable:
// syllables in time order with text, a verse end on the last, channel
// messages only, every note that starts also stops, nothing past 30 minutes;
// and its melody, as the melody writer writes it, is read by the songbook's
// own reader and line builder and keeps every convention of the dialect.
#include "import/MusicXmlReader.h"
#include "import/MelodyWriter.h"
#include "import/SongImport.h"
#include "support/MelodyDialect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    std::span<const std::uint8_t> bytes(data, size);
    TSongScore song;
    try {
        std::string unpacked;
        if (IsZip(bytes)) {
            unpacked = UnpackMxl(bytes, "lied.mxl");
            bytes = {reinterpret_cast<const std::uint8_t*>(unpacked.data()), unpacked.size()};
        }
        song = ReadMusicXml(bytes, "lied.mxl");
    } catch (const EImportError& e) {
        if (e.Message().rfind("„lied.mxl“ ", 0) != 0)
            std::abort();
        return 0;
    }
    if (song.Syllables.empty() || !song.Syllables.back().VerseEnd || !song.Syllables.back().WordEnd)
        std::abort();
    double time = 0;
    for (const TScoreSyllable& syllable : song.Syllables) {
        if (syllable.Text.empty() || !(syllable.TimeMs >= time))
            std::abort();
        time = syllable.TimeMs;
    }
    std::map<int, int> sounding; // channel * 128 + key -> notes on
    double lastOff = 0;
    for (const TScoreMessage& m : song.Messages) {
        if (m.Status < 0x80 || m.Status > 0xEF || m.Data1 > 127 || m.Data2 > 127 || !(m.TimeMs >= 0) ||
            m.TimeMs > 30 * 60 * 1000.0)
            std::abort();
        const int key = (m.Status & 0x0F) * 128 + m.Data1;
        if ((m.Status & 0xF0) == 0x90 && m.Data2 > 0)
            ++sounding[key];
        if ((m.Status & 0xF0) == 0x80) {
            --sounding[key];
            lastOff = std::max(lastOff, m.TimeMs);
        }
    }
    for (const auto& [key, count] : sounding)
        if (count != 0)
            std::abort();
    if (song.MelodyChannel < 0 || song.MelodyChannel > 15 || !(song.QuarterMs > 0))
        std::abort();
    const TWrittenMelody melody = TMelodyWriter::Write(song);
    if (melody.Bytes.empty() || !CheckMelodyDialect(melody.Bytes).Fault.empty())
        std::abort();
    return 0;
}
