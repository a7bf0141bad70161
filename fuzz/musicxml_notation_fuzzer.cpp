// The MusicXML reader as written, for the sheet (also inside an .mxl
// container): any bytes give a notated song or one German refusal naming the
// file, and what is read is fit to engrave: keys, values, tuplets and
// lengths within range, no verse beyond the song's count; and the LilyPond
// input written from it, in any key, has the same form whatever its words
// say (outside its quoted strings it reads the same with every syllable
// replaced), so no text of the file can become a LilyPond command.
#include "import/MusicXmlReader.h"
#include "import/SongImport.h"
#include "print/OwnSheet.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The input with every quoted string emptied; aborts on a string left open.
std::string Form(const std::string& ly)
{
    std::string form;
    bool quoted = false;
    for (std::size_t i = 0; i < ly.size(); ++i) {
        const char c = ly[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false, form += c;
            else if (static_cast<unsigned char>(c) < 0x20)
                std::abort(); // a line break inside a string
            continue;
        }
        if (c == '"')
            quoted = true;
        form += c;
    }
    if (quoted)
        std::abort();
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    TNotatedSong song;
    try {
        song = ReadMusicXmlNotation({data, size}, "lied.mxl");
    } catch (const EImportError& e) {
        if (e.Message().rfind("„lied.mxl“ ", 0) != 0)
            std::abort();
        return 0;
    }
    if (song.Measures.empty() || song.Key.Fifths < -7 || song.Key.Fifths > 7 || song.Metre.Beats < 1 ||
        song.Metre.BeatType < 1 || !(song.TempoQpm >= 0) || !(song.PickupQ >= 0) || song.Verses < 0)
        std::abort();
    for (const TNotationMeasure& measure : song.Measures) {
        if (!(measure.LengthQ >= 0) || !std::isfinite(measure.LengthQ))
            std::abort();
        for (const TNotationNote& note : measure.Notes) {
            if (note.Key < -1 || note.Key > 127 || note.Value < 0 || note.Value > 1024 || note.Dots < 0 ||
                note.Dots > 3 || note.TupletActual < 1 || note.TupletNormal < 1 || !(note.LengthQ >= 0) ||
                !std::isfinite(note.OffsetQ) || note.Syllables.size() > static_cast<std::size_t>(song.Verses))
                std::abort();
            if (note.Spelling.Step < -1 || note.Spelling.Step > 6)
                std::abort();
        }
        for (const TNotationChord& chord : measure.Chords)
            if (chord.Root.Step < 0 || chord.Root.Step > 6 || chord.Kind.empty())
                std::abort();
    }
    const int shift = static_cast<int>(size % 15) - 7;
    const TNotatedSong moved = Transposed(song, shift);
    TNotatedSong plain = moved;
    for (TNotationMeasure& measure : plain.Measures)
        for (TNotationNote& note : measure.Notes)
            for (auto& syllable : note.Syllables)
                if (syllable)
                    syllable->Text = "x";
    if (Form(LilyPondInput(moved)) != Form(LilyPondInput(plain)))
        std::abort();
    return 0;
}
