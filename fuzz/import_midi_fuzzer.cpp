// The MIDI and karaoke importer: any bytes are refused with one message that
// names the file, or become a melody that the songbook takes like one of its
// own. The melody written is read by the songbook's own reader, run through
// the silent pass into the line builder and keeps the lyric conventions
// (support/MelodyDialect: one syllable per lyric event, a verse marker after
// each verse with the verse pause's room after it, no other text event, one
// tempo); the playback filter finds the melody channel the importer names;
// the first lines are the builder's; every text is UTF-8.
#include "base/Cp1252.h"
#include "import/MelodyWriter.h"
#include "import/MidiImporter.h"
#include "import/TextCoding.h"
#include "support/MelodyDialect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const std::string& why)
{
    std::fprintf(stderr, "import_midi_fuzzer: %s\n", why.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    // The file's name decides whether text events may be karaoke words.
    const char* const name = size > 0 && data[0] % 2 ? "lied.kar" : "lied.mid";
    TImportedSong song;
    try {
        song = TMidiImporter().Import({data, size}, name);
    } catch (const EImportError& e) {
        if (e.Message().rfind(std::string("„") + name + "“ ", 0) != 0 || !IsStrictUtf8(e.Message()))
            Fail("a refusal that does not name the file: " + e.Message());
        return 0;
    }
    const TDialectCheck check = CheckMelodyDialect(song.Melody, TMelodyWriter::RoomAfterVerseMs - TMelodyWriter::LongestTickMs);
    if (!check.Fault.empty())
        Fail(check.Fault);
    if (check.LearnedChannel != (song.MelodyChannel < 0 ? 0 : song.MelodyChannel) || song.MelodyChannel == 9)
        Fail("melody channel " + std::to_string(song.MelodyChannel) + ", learned " +
             std::to_string(check.LearnedChannel));
    std::vector<std::string> lines;
    for (const std::string& line : check.Lines)
        if (!line.empty() && lines.size() < song.FirstLines.size())
            lines.push_back(Cp1252ToUtf8(line.substr(0, line.find_last_not_of(' ') + 1)));
    if (song.FirstLines.empty() || lines != song.FirstLines)
        Fail("first lines other than the builder's");
    if (song.Title.empty() || !IsStrictUtf8(song.Title) || song.Title.find_first_of("\r\n") != std::string::npos)
        Fail("title " + song.Title);
    for (const std::string& notice : song.Notices)
        if (!IsStrictUtf8(notice))
            Fail("notice " + notice);
    return 0;
}
