// The ABC path around abc2midi: the tunes of any text are listed and cut
// into one tune per verse without fault, and abc2midi's karaoke output (any
// bytes after the first zero byte of the input, the tune's text before it)
// gives a song or one German refusal naming the file; an accepted song's
// melody, as the melody writer writes it, keeps every convention of the
// songbook's dialect; the tune as written (its measures from the text and
// the karaoke file) keeps every note inside its measure.
#include "import/AbcImporter.h"
#include "import/AbcNotation.h"
#include "import/MelodyWriter.h"
#include "import/SongImport.h"
#include "support/MelodyDialect.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = zero ? static_cast<std::size_t>(zero - data) : size;
    const std::span<const std::uint8_t> text(data, textSize);
    int cut = 0;
    for (const TAbcTune& tune : AbcTunes(text)) {
        const int verses = AbcVerseCount(text, tune.Number);
        if (verses < 0 || verses > 20)
            std::abort();
        if (++cut <= 2 && AbcTuneForVerse(text, tune.Number, verses > 0 ? verses - 1 : 0).empty())
            std::abort();
    }
    if (zero == nullptr)
        return 0;
    const std::string tune(reinterpret_cast<const char*>(data), textSize);
    const std::string midi(reinterpret_cast<const char*>(zero + 1), size - textSize - 1);
    TSongScore song;
    try {
        song = JoinAbcVerses({{tune, midi}, {tune, midi}}, "lied.abc");
    } catch (const EImportError& e) {
        if (e.Message().rfind("„lied.abc“ ", 0) != 0)
            std::abort();
        return 0;
    }
    double time = 0;
    for (const TScoreSyllable& syllable : song.Syllables) {
        if (!(syllable.TimeMs >= time))
            std::abort();
        time = syllable.TimeMs;
    }
    const TWrittenMelody melody = TMelodyWriter::Write(song);
    if (!melody.Bytes.empty() && !CheckMelodyDialect(melody.Bytes).Fault.empty())
        std::abort();
    const std::vector<TAbcTune> tunes = AbcTunes(text);
    const TNotatedSong notation = AbcNotation(text, tunes.empty() ? 1 : tunes.front().Number, {{tune, midi}});
    for (const TNotationMeasure& measure : notation.Measures)
        for (const TNotationNote& note : measure.Notes)
            if (!(note.LengthQ > 0) || note.OffsetQ < -1e-6 || note.OffsetQ + note.LengthQ > measure.LengthQ + 1e-3)
                std::abort();
    return 0;
}
