// The MusicXML reader as written, for the sheet (also inside an .mxl
// container): any bytes give a notated song or one German refusal naming the
// file, and what is read is fit to engrave: keys, values, tuplets and
// lengths within range, no verse beyond the song's count.
#include "import/MusicXmlReader.h"
#include "import/SongImport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
