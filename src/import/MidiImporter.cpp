#include "import/MidiImporter.h"

#include "base/Cp1252.h"
#include "import/Importers.h"
#include "import/MelodyWriter.h"
#include "import/SmfReader.h"
#include "import/TextCoding.h"
#include "midiout/MidiFacts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tirilo {

namespace {

constexpr std::uint8_t TrackNameMeta = 3;
constexpr int DrumChannel = 9; // channel 10 by General MIDI: drums, never the melody
constexpr std::size_t MostTitleLength = 100; // characters (bytes of UTF-8)
// Fewer texts in a track than this are a program's labels rather than a
// second lyrics worth telling about.
constexpr std::size_t LeastLyrics = 3;
// Syllables of a verse at the least, where line feeds alone could mark lines
// or verses (a line of a song has fewer).
constexpr std::size_t VerseSyllables = 16;
constexpr double LongestEndRestMs = 5000; // kept of a rest after the song's last event

const std::vector<std::string>& Endings()
{
    static const std::vector<std::string> endings{".mid", ".midi", ".kar"};
    return endings;
}

// Meta data as text: up to its first zero byte, as players show it.
std::string_view TextOf(const TSmfMetaEvent& e)
{
    const std::string_view data(e.Data);
    return data.substr(0, data.find('\0'));
}

bool HasVisible(std::string_view text, bool karaokeMarks)
{
    return std::any_of(text.begin(), text.end(), [&](char c) {
        return static_cast<unsigned char>(c) > ' ' && !(karaokeMarks && (c == '\\' || c == '/'));
    });
}

// A Soft Karaoke header line ("@KMIDI KARAOKE FILE", "@T…", "@L…").
bool IsHeaderLine(std::string_view text)
{
    return !text.empty() && text[0] == '@';
}

struct TCandidate {
    std::size_t track = 0;
    std::uint8_t type = Midi::LyricMeta;
    std::size_t syllables = 0;
};

// How a file's syllables join into words.
enum class TJoin {
    Spaces,  // a space ends a word (at a syllable's end or the next one's start)
    Hyphens, // a hyphen at a syllable's end goes on with the next; else the word ends
    None,    // nothing tells: every syllable a word of its own
};

struct TSyllableBuilder {
    std::vector<TScoreSyllable>& out;
    std::vector<bool>& lineEnds; // per syllable: a line ends after it
    bool karaoke;                // text events of the Soft Karaoke kind
    TJoin join;
    bool lineFeedEndsVerse;      // else it ends a line

    void Mark(char c, std::size_t syllable)
    {
        TScoreSyllable& s = out[syllable];
        switch (c) {
        case ' ':
        case '\t': s.WordEnd = true; break;
        case '/':
        case '\r':
            s.WordEnd = true;
            lineEnds[syllable] = true;
            break;
        case '\n':
            s.WordEnd = true;
            if (karaoke || !lineFeedEndsVerse)
                lineEnds[syllable] = true;
            else
                s.VerseEnd = true;
            break;
        case '\\': s.VerseEnd = s.WordEnd = true; break;
        default: break;
        }
    }

    void Add(std::string_view text, double ms)
    {
        const auto isMark = [&](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || (karaoke && (c == '\\' || c == '/'));
        };
        std::size_t first = 0, last = text.size();
        while (first < last && isMark(text[first]))
            ++first;
        while (last > first && isMark(text[last - 1]))
            --last;
        // Marks before the syllable end what came before it.
        if (!out.empty())
            for (std::size_t i = 0; i < first; ++i)
                Mark(text[i], out.size() - 1);
        if (first == last) {
            if (!out.empty())
                for (std::size_t i = first; i < text.size(); ++i)
                    Mark(text[i], out.size() - 1);
            return;
        }
        std::string core(text.substr(first, last - first));
        bool goesOn = false;
        if (join != TJoin::None && core.size() > 1 && core.back() == '-') {
            core.pop_back();
            goesOn = true;
        }
        for (char& c : core)
            if (c == '\r' || c == '\n' || c == '\t')
                c = ' ';
        TScoreSyllable s;
        s.TimeMs = ms;
        s.Text = std::move(core);
        s.WordEnd = join == TJoin::None || (join == TJoin::Hyphens && !goesOn);
        out.push_back(std::move(s));
        lineEnds.push_back(false);
        for (std::size_t i = last; i < text.size(); ++i)
            Mark(text[i], out.size() - 1);
    }
};

// A track name that reads as a title, not as a program's label for a track.
bool IsSensibleTitle(const std::string& name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '@' || name[0] == '/')
        return false;
    if (!std::any_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80); }))
        return false;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static const char* const labels[] = {"track", "spur", "untitled", "unbenannt", "sequence", "words", "lyrics",
                                         "text", "melody", "melodie", "new:", "voice", "stimme", "staff"};
    for (const char* label : labels)
        if (lower.rfind(label, 0) == 0)
            return false;
    return true;
}

// A title as one plain line.
std::string CleanTitle(std::string title)
{
    for (char& c : title)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    const std::size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    title = title.substr(first, title.find_last_not_of(' ') - first + 1);
    if (title.size() > MostTitleLength) {
        std::size_t cut = MostTitleLength;
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        title.resize(cut);
    }
    return title;
}

// The channel whose notes start with the syllables: for each channel, the
// syllables a note of it starts with (within SungNoteMs) against all it plays.
int MelodyChannel(const TSmf& smf, const TSmfTrack& lyrics, const std::vector<TScoreSyllable>& syllables,
                  std::vector<std::string>& notices)
{
    std::array<std::vector<double>, Midi::Channels> starts;
    std::array<std::size_t, Midi::Channels> inLyricsTrack{};
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfChannelEvent& e : track.Channel)
            if (Midi::Kind(e.Status) == Midi::NoteOn && e.Data2 > 0) {
                starts[Midi::Channel(e.Status)].push_back(e.TimeMs);
                if (&track == &lyrics)
                    ++inLyricsTrack[Midi::Channel(e.Status)];
            }
    std::array<std::size_t, Midi::Channels> sung{};
    for (int c = 0; c < Midi::Channels; ++c) {
        if (c == DrumChannel || starts[c].empty())
            continue;
        std::sort(starts[c].begin(), starts[c].end());
        for (const TScoreSyllable& s : syllables) {
            const auto at = std::lower_bound(starts[c].begin(), starts[c].end(), s.TimeMs - TMidiImporter::SungNoteMs);
            if (at != starts[c].end() && *at <= s.TimeMs + TMidiImporter::SungNoteMs)
                ++sung[c];
        }
    }
    // Most syllables sung and fewest notes besides: an accompaniment that
    // strikes with every syllable strikes between them too.
    const auto fit = [&](int c) { return static_cast<double>(sung[c]) * sung[c] / starts[c].size(); };
    int best = -1;
    const auto better = [&](int c, int than) {
        if (than < 0)
            return true;
        if (fit(c) != fit(than))
            return fit(c) > fit(than);
        return inLyricsTrack[c] > inLyricsTrack[than];
    };
    for (int c = 0; c < Midi::Channels; ++c)
        if (c != DrumChannel && !starts[c].empty() && better(c, best))
            best = c;
    if (best >= 0 && sung[best] * 2 < syllables.size())
        notices.push_back("Welche Stimme die Melodie ist, ließ sich nicht sicher erkennen; „Melodie aus“ schaltet "
                          "vielleicht eine Begleitstimme ab.");
    return best;
}

[[noreturn]] void Refuse(std::string_view fileName, std::string_view reason)
{
    throw EImportError(ImportErrorText(fileName, reason));
}

} // namespace

TImportFormat TMidiImporter::Format()
{
    return {"MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)", Endings()};
}

bool TMidiImporter::Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const
{
    if (HasEnding(fileName, Endings()))
        return true;
    const auto starts = [&](const char* magic, std::size_t at) {
        const std::size_t n = std::strlen(magic);
        return head.size() >= at + n && std::memcmp(head.data() + at, magic, n) == 0;
    };
    return starts("MThd", 0) || (starts("RIFF", 0) && starts("RMID", 8));
}

TMidiImporter::TRead TMidiImporter::Read(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    if (bytes.empty())
        Refuse(fileName, "die Datei ist leer");
    if (bytes.size() > MostBytes)
        Refuse(fileName, "die Datei ist größer als 16 Megabyte");
    TSmf smf;
    try {
        smf = ReadSmf(bytes, MostEvents);
    } catch (const ESmfError& e) {
        Refuse(fileName, e.what());
    }

    // Text events carry words only in the Soft Karaoke kind of file.
    bool karaoke = HasEnding(fileName, {".kar"});
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfMetaEvent& e : track.Meta)
            karaoke = karaoke || (e.Type == Midi::TextMeta && IsHeaderLine(TextOf(e)));

    // The lyrics: the track and kind with the most syllables.
    TCandidate best;
    std::size_t candidates = 0;
    for (std::size_t t = 0; t < smf.Tracks.size(); ++t) {
        std::array<std::size_t, 2> counts{}; // lyric events, karaoke text events
        for (const TSmfMetaEvent& e : smf.Tracks[t].Meta) {
            const std::string_view text = TextOf(e);
            if (e.Type == Midi::LyricMeta && HasVisible(text, false))
                ++counts[0];
            else if (karaoke && e.Type == Midi::TextMeta && !IsHeaderLine(text) && HasVisible(text, true))
                ++counts[1];
        }
        for (int k = 0; k < 2; ++k) {
            if (counts[k] == 0)
                continue;
            if (counts[k] >= LeastLyrics)
                ++candidates;
            if (counts[k] > best.syllables)
                best = {t, k == 0 ? Midi::LyricMeta : Midi::TextMeta, counts[k]};
        }
    }
    if (best.syllables == 0)
        Refuse(fileName, "die Datei enthält keinen Liedtext zum Mitsingen");
    const TSmfTrack& lyricsTrack = smf.Tracks[best.track];
    const bool karaokeText = best.type == Midi::TextMeta;

    // The texts of the lyrics, without the karaoke header. Before the first
    // line mark, a text of words apart (abc2midi's "notes/lyric track") is a
    // program's label of the track: a syllable holds no space within.
    std::vector<const TSmfMetaEvent*> texts;
    for (const TSmfMetaEvent& e : lyricsTrack.Meta)
        if (e.Type == best.type && !(karaokeText && IsHeaderLine(TextOf(e))))
            texts.push_back(&e);
    const auto isLineMark = [](const TSmfMetaEvent* e) {
        const std::string_view text = TextOf(*e);
        return !text.empty() && (text[0] == '\\' || text[0] == '/');
    };
    const auto isLabel = [](const TSmfMetaEvent* e) {
        const std::string_view text = TextOf(*e);
        const std::size_t first = text.find_first_not_of(' ');
        return first != std::string_view::npos &&
               text.substr(first, text.find_last_not_of(' ') - first + 1).find_first_of(" /") != std::string_view::npos;
    };
    if (karaokeText) {
        const auto marked = std::find_if(texts.begin(), texts.end(), isLineMark);
        if (marked != texts.end())
            texts.erase(std::remove_if(texts.begin(), marked, isLabel), marked);
    }

    // Strict UTF-8 where every text the song takes is UTF-8, else code page 1252.
    std::vector<const TSmfMetaEvent*> titles; // @T lines, then track names
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfMetaEvent& e : track.Meta)
            if (karaoke && e.Type == Midi::TextMeta && TextOf(e).substr(0, 2) == "@T")
                titles.push_back(&e);
    const std::size_t headerTitles = titles.size();
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfMetaEvent& e : track.Meta)
            if (e.Type == TrackNameMeta)
                titles.push_back(&e);
    bool utf8 = true;
    for (const TSmfMetaEvent* e : texts)
        utf8 = utf8 && IsStrictUtf8(TextOf(*e));
    for (const TSmfMetaEvent* e : titles)
        utf8 = utf8 && IsStrictUtf8(TextOf(*e));
    const auto decode = [utf8](std::string_view text) { return utf8 ? std::string(text) : Cp1252ToUtf8(text); };

    TRead read;
    TSongScore& score = read.Score;
    read.Format = karaoke ? "Karaoke-Datei" : "MIDI-Datei";
    std::vector<std::string> decoded;
    decoded.reserve(texts.size());
    TJoin join = TJoin::None;
    bool paragraphs = false;
    std::size_t carriageReturns = 0, lineFeeds = 0;
    for (const TSmfMetaEvent* e : texts) {
        decoded.push_back(decode(TextOf(*e)));
        const std::string& text = decoded.back();
        if (text.find(' ') != std::string::npos)
            join = TJoin::Spaces;
        const std::size_t end = text.find_last_not_of(" \t\r\n");
        if (join == TJoin::None && end != std::string::npos && end > 0 && text[end] == '-')
            join = TJoin::Hyphens;
        carriageReturns += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
        lineFeeds += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // The first paragraph mark of a karaoke file opens the song.
        paragraphs = paragraphs || (karaokeText && text.find('\\', e == texts.front() ? 1 : 0) != std::string::npos);
    }
    if (karaokeText)
        join = TJoin::Spaces; // words apart by spaces and line marks, a syllable's end alone joins
    // Line feeds mark paragraphs beside carriage returns that mark lines; a
    // file with line feeds alone marks lines with them, unless what lies
    // between them is as long as a verse.
    const bool lineFeedEndsVerse =
        !karaokeText && lineFeeds > 0 && (carriageReturns > 0 || texts.size() >= VerseSyllables * lineFeeds);
    paragraphs = paragraphs || lineFeedEndsVerse;
    std::vector<bool> lineEnds;
    TSyllableBuilder builder{score.Syllables, lineEnds, karaokeText, join, lineFeedEndsVerse};
    for (std::size_t i = 0; i < texts.size(); ++i)
        builder.Add(decoded[i], texts[i]->TimeMs);
    if (score.Syllables.empty())
        Refuse(fileName, "die Datei enthält keinen Liedtext zum Mitsingen");
    // Without paragraphs, a line after which the song rests a while ends a verse.
    if (!paragraphs)
        for (std::size_t i = 0; i + 1 < score.Syllables.size(); ++i)
            if (lineEnds[i] && score.Syllables[i + 1].TimeMs - score.Syllables[i].TimeMs >= VerseRestMs)
                score.Syllables[i].VerseEnd = true;
    if (join == TJoin::None && score.Syllables.size() > 1)
        score.Notices.push_back("In der Datei steht nicht, welche Silben zusammen ein Wort sind; jede Silbe steht "
                                "deshalb für sich.");

    // The music: every channel message, at its real time.
    double lastMs = score.Syllables.back().TimeMs;
    bool notes = false;
    for (const TSmfTrack& track : smf.Tracks) {
        for (const TSmfChannelEvent& e : track.Channel) {
            score.Messages.push_back({e.TimeMs, e.Status, e.Data1, e.Data2});
            lastMs = std::max(lastMs, e.TimeMs);
            notes = notes || (Midi::Kind(e.Status) == Midi::NoteOn && e.Data2 > 0);
        }
    }
    if (lastMs > MostMinutes * 60 * 1000)
        Refuse(fileName, "das Lied dauert länger als 30 Minuten");
    // A rest the file keeps after its last event stays, up to a few
    // seconds: a longer silence would keep the song from ending.
    for (const TSmfTrack& track : smf.Tracks)
        score.EndMs = std::max(score.EndMs, std::min(track.EndMs, lastMs + LongestEndRestMs));
    if (!notes)
        Refuse(fileName, "die Datei enthält keine Töne");
    score.MelodyChannel = MelodyChannel(smf, lyricsTrack, score.Syllables, score.Notices);

    // The tempo the song keeps longest.
    score.QuarterMs = smf.Tempos.front().QuarterUs / 1000.0;
    if (!smf.TimeCode) {
        double longest = -1;
        for (std::size_t i = 0; i < smf.Tempos.size(); ++i) {
            const double from = std::min(smf.Tempos[i].TimeMs, lastMs);
            const double to = i + 1 < smf.Tempos.size() ? std::min(smf.Tempos[i + 1].TimeMs, lastMs) : lastMs;
            if (to - from > longest) {
                longest = to - from;
                score.QuarterMs = smf.Tempos[i].QuarterUs / 1000.0;
            }
        }
    }

    // The title: the karaoke header's first title line, else the first
    // track name that reads as a title.
    if (headerTitles > 0)
        score.Title = CleanTitle(decode(TextOf(*titles.front()).substr(2)));
    for (std::size_t i = headerTitles; i < titles.size() && score.Title.empty(); ++i)
        if (std::string title = CleanTitle(decode(TextOf(*titles[i]))); IsSensibleTitle(title))
            score.Title = std::move(title);

    if (candidates > 1)
        score.Notices.push_back("Die Datei enthält mehr als einen Liedtext; übernommen ist der mit den meisten Silben.");
    if (smf.Damaged)
        score.Notices.push_back("Die Datei ist beschädigt; übernommen ist, was sich lesen ließ.");
    return read;
}

TImportedSong TMidiImporter::Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const
{
    TRead read = Read(bytes, fileName);
    return ImportedSongFromScore(read.Score, fileName, std::move(read.Format));
}

} // namespace tirilo
