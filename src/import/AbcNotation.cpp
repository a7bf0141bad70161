/*
 * Builds the written form of a tune from two sources. Title, key, first metre, tempo, chord
 * symbols and the first bar line come from the ABC text; pitches, times, syllables and later
 * changes of metre or key come from the MIDI files of abc2midi. Both meet on one time axis in
 * quarters. The first verse's file gives the notes, and the other verses only add syllables to
 * them. The notes are then cut at bar lines into pieces that can be written, and triplet brackets
 * and chords are placed last, when the measures are complete.
 */
#include "import/AbcNotation.h"

#include "import/SmfReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tirilo {
namespace {

constexpr double Eps = 1e-4;              // quarters: below a tick of any division abc2midi writes
// Bounds the work on odd input: Tokens stops making notes at this number, and Walk stops after
// four times as many steps.
constexpr std::size_t MostEvents = 200000; // of one karaoke file, and of the walk through a tune's text
constexpr std::size_t MostNotes = 20000;   // of the sung voice
constexpr std::size_t MostMeasures = 4000;

// Drops \r, and gives no empty last line for a text that ends in \n.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The cast is needed: isalpha is undefined for negative values, which the bytes of UTF-8 letters
// are where char is signed.
bool IsField(const std::string& line)
{
    return line.size() >= 2 && line[1] == ':' && (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '+');
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "3/4" -> 0.75 (of a whole note); nullopt when it is no fraction.
std::optional<double> Fraction(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    try {
        const double top = std::stod(text.substr(0, slash));
        const double bottom = std::stod(text.substr(slash + 1));
        // The limits also turn away infinity and not-a-number, both of which stod can read. Text
        // it cannot read at all throws and ends in nullopt too.
        if (top > 0 && bottom > 0 && top < 1000 && bottom < 1000)
            return top / bottom;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The header's facts, the file header's defaults first.
struct THeader {
    std::string Title, Composer;
    TNotationKey Key;
    TNotationMetre Metre;
    double UnitQ = 0;   // L: in quarters; 0 not given
    double TempoQpm = 0;
    std::vector<std::string> TextVerses;
};

TNotationMetre ReadMetre(const std::string& value)
{
    const std::string text = Trimmed(value);
    if (text == "C")
        return {4, 4};
    if (text == "C|")
        return {2, 2};
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return {4, 4};
    // "2+3/8": the upper number is their sum.
    int beats = 0;
    // Digits gather in `term`, and a + moves them to `beats`: "2+3/8" adds 2, then 3 after the
    // loop, and gives 5/8. Other characters are passed over, so "(2+3)/8" reads the same. The
    // limit of 64 prevents overflow.
    int term = 0;
    for (char c : text.substr(0, slash)) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            term = std::min(term * 10 + (c - '0'), 64);
        else if (c == '+')
            beats += std::exchange(term, 0);
    }
    beats += term;
    int beatType = 0;
    for (char c : text.substr(slash + 1)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        beatType = std::min(beatType * 10 + (c - '0'), 64);
    }
    // Whatever is out of range becomes 4/4. This also keeps a zero away from the later divisions
    // by BeatType.
    if (beats < 1 || beats > 32 || (beatType != 1 && beatType != 2 && beatType != 4 && beatType != 8 && beatType != 16))
        return {4, 4};
    return {beats, beatType};
}

// "G", "Dm", "F dorian", "Bb", "F#mix", "Ador": the key signature and
// whether the mode is a minor one.
TNotationKey ReadKey(const std::string& value)
{
    const std::string text = Trimmed(value);
    // A value that starts with no key letter, "none" for example, gives the default key.
    if (text.empty() || !std::strchr("ABCDEFG", text[0]))
        return {};
    // Sharps in the signature of the major key on each letter; a negative number counts flats.
    static const int majorFifths[] = {3, 5, 0, 2, 4, -1, 1}; // A B C D E F G
    int fifths = majorFifths[text[0] - 'A'];
    std::size_t at = 1;
    if (at < text.size() && text[at] == '#') {
        // A sharp moves the key seven fifths up, a flat seven down: F is -1 and F# 6, B is 5 and
        // Bb -2.
        fifths += 7;
        ++at;
    } else if (at < text.size() && text[at] == 'b') {
        fifths -= 7;
        ++at;
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    // Three letters tell the modes apart. A mode that is not listed, "maj" among them, changes
    // nothing and counts as major.
    std::string mode = Lower(text.substr(at, 3));
    bool minor = false;
    if (mode == "m" || mode.starts_with("m ") || mode == "min" || mode == "aeo") {
        // Each mode is a fixed distance from the major key on the same letter: D major has 2
        // sharps, D minor 2 - 3 = -1, one flat, and D dorian 2 - 2 = 0.
        fifths -= 3;
        minor = true;
    } else if (mode == "dor") {
        fifths -= 2;
        minor = true;
    } else if (mode == "phr") {
        fifths -= 4;
        minor = true;
    } else if (mode == "loc") {
        fifths -= 5;
        minor = true;
    } else if (mode == "lyd") {
        fifths += 1;
    } else if (mode == "mix") {
        fifths -= 1;
    }
    // No signature has more than seven signs: G# major would need 1 + 7 = 8 and becomes the
    // default key.
    if (fifths < -7 || fifths > 7)
        return {};
    return {fifths, minor};
}

// "1/4=100", "3/8=60", "\"Allegro\" 1/4=120", the old "100" (units of L: a minute).
double ReadTempo(const std::string& value, double unitQ)
{
    std::string text;
    bool quoted = false;
    // Quoted words go first, so that digits or an equals sign inside them are not read as the
    // tempo.
    for (char c : value) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            text += c;
    }
    text = Trimmed(text);
    const std::size_t eq = text.find('=');
    try {
        if (eq == std::string::npos) {
            const double perMinute = std::stod(text);
            // The old form counts units of L: per minute. "100" with a unit of an eighth, 0.5
            // quarters, gives 50 quarters a minute.
            return perMinute * (unitQ > 0 ? unitQ : 0.5);
        }
        double beatWhole = 0;
        // "1/4 1/8=60": the beat is their sum.
        std::string part;
        // The added blank closes the last fraction. "1/4 1/8=60" sums to 0.375 of a whole note,
        // and 0.375 * 4 * 60 gives 90 quarters a minute.
        for (char c : text.substr(0, eq) + " ") {
            if (c == ' ') {
                if (const std::optional<double> f = Fraction(part))
                    beatWhole += *f;
                part.clear();
            } else {
                part += c;
            }
        }
        const double perMinute = std::stod(text.substr(eq + 1));
        // Without a readable beat before the equals sign, a quarter is taken: "=80" is 80 quarters
        // a minute.
        return (beatWhole > 0 ? beatWhole : 0.25) * 4 * perMinute;
    } catch (const std::exception&) {
        return 0;
    }
}

// The file header and the tune come as one list of lines. The first T: and C: win, but the last
// M:, L: and Q: before the K: line do, so a tune's own values replace the file's defaults.
THeader ReadHeader(const std::vector<std::string>& lines)
{
    THeader header;
    // Metre and tempo stay text until all lines are read: the default unit depends on the metre
    // and an old-style tempo on the unit, in whatever order the fields stand.
    std::string metre;
    std::string tempo;
    bool body = false;
    std::string verse;
    const auto endVerse = [&] {
        // A stanza number before the verse ("4. Und am …") is the sheet's to give.
        std::size_t at = 0;
        while (at < verse.size() && std::isdigit(static_cast<unsigned char>(verse[at])))
            ++at;
        // A number goes only when a point or bracket follows it: "4. Und am" becomes "Und am",
        // while "12 Uhr" stays whole.
        if (at > 0 && at < verse.size() && (verse[at] == '.' || verse[at] == ')'))
            verse = Trimmed(verse.substr(at + 1));
        if (!Trimmed(verse).empty())
            header.TextVerses.push_back(verse);
        verse.clear();
    };
    for (const std::string& line : lines) {
        if (!IsField(line))
            continue;
        const char field = line[0];
        const std::string value = Trimmed(line.substr(2));
        // Handled before the check for the body, because these lines stand after the K: line.
        if (field == 'W') {
            // Words after the tune: a W: line without words parts two verses.
            if (value.empty()) {
                endVerse();
            } else {
                verse += (verse.empty() ? "" : "\n") + value;
            }
            continue;
        }
        if (body)
            continue;
        switch (field) {
        case 'T':
            if (header.Title.empty())
                header.Title = value;
            break;
        case 'C':
            if (header.Composer.empty())
                header.Composer = value;
            break;
        case 'M':
            metre = value;
            break;
        case 'L':
            if (const std::optional<double> unit = Fraction(value))
                header.UnitQ = *unit * 4;
            break;
        case 'Q':
            tempo = value;
            break;
        case 'K':
            header.Key = ReadKey(value);
            body = true;
            break;
        default:
            break;
        }
    }
    // The last verse has no empty W: line after it to close it.
    endVerse();
    header.Metre = metre.empty() || Lower(metre) == "none" ? TNotationMetre{4, 4} : ReadMetre(metre);
    if (header.UnitQ <= 0) {
        // The default unit: a sixteenth below a metre of 3/4, else an eighth.
        const double metreWhole = static_cast<double>(header.Metre.Beats) / header.Metre.BeatType;
        // 2/4 is 0.5 of a whole note and gets sixteenths, 0.25 quarters; 3/4 and 6/8 are exactly
        // 0.75 and get eighths.
        header.UnitQ = metreWhole < 0.75 ? 0.25 : 0.5;
    }
    if (!tempo.empty())
        header.TempoQpm = ReadTempo(tempo, header.UnitQ);
    // Written as a negation so that not-a-number fails as well. 0 stands for no tempo.
    if (!(header.TempoQpm > 0 && header.TempoQpm < 1000))
        header.TempoQpm = 0;
    return header;
}

// The tune's text walked as abc2midi plays it: the chord symbols in quotes
// at their times, and where the first bar line falls.
struct TTextWalk {
    std::vector<std::pair<double, std::string>> Chords; // time in quarters, the symbol as written
    double FirstBarQ = -1;                               // the first bar line after some music; -1 none
};

// Only Music has a length and chords; the other kinds steer the walk and take no time.
struct TToken {
    enum EKind { Music, Bar, RepeatStart, RepeatEnd, RepeatBoth, Ending } Kind = Music;
    double LengthQ = 0;
    std::vector<std::string> Chords = {};
    int Pass = 0; // of an ending: the pass it is sung on
};

// Reads a length such as "3/2" and moves `at` past it. No length gives 1, "/" 0.5, "//" 0.25 and
// "/4" 0.25; a divisor that is missing or zero counts as 2. The limits of 256 keep long rows of
// digits from overflowing.
double ReadLength(const std::string& text, std::size_t& at)
{
    int top = 0;
    bool digits = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        top = std::min(top * 10 + (text[at++] - '0'), 256);
        digits = true;
    }
    double length = digits ? std::max(top, 0) : 1;
    while (at < text.size() && text[at] == '/') {
        ++at;
        int bottom = 0;
        bool below = false;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            bottom = std::min(bottom * 10 + (text[at++] - '0'), 256);
            below = true;
        }
        length /= below && bottom > 0 ? bottom : 2;
    }
    return length;
}

// Lengths come out in quarters with broken rhythms and tuplets already applied. Pitches are not
// kept, as the notes are taken from the MIDI file; the tokens serve only to place chords and the
// first bar line.
std::vector<TToken> Tokens(const std::vector<std::string>& lines, double unitQ, const TNotationMetre& metre)
{
    std::vector<TToken> tokens;
    bool body = false;
    std::vector<std::string> chords;
    double brokenNext = 1;
    int tupletLeft = 0;
    double tupletFactor = 1;
    // In metres such as 6/8 or 9/8, tuplets of 5, 7 and 9 notes fill the time of three by default,
    // elsewhere that of two.
    const bool compound = metre.Beats % 3 == 0 && metre.Beats > 3;
    // Uses up what was set for this note: the broken-rhythm factor counts once, the tuplet factor
    // for `tupletLeft` notes. Chord symbols wait in `chords` until now, so one written before a
    // bar line goes to the note after it.
    const auto music = [&](double length) {
        if (tokens.size() >= MostEvents)
            return;
        length *= brokenNext;
        brokenNext = 1;
        if (tupletLeft > 0) {
            length *= tupletFactor;
            --tupletLeft;
        }
        tokens.push_back({TToken::Music, length, std::move(chords), 0});
        chords.clear();
    };
    for (const std::string& line : lines) {
        if (!body) {
            body = line.size() >= 2 && line[0] == 'K' && line[1] == ':';
            continue;
        }
        if (line.starts_with("%"))
            continue;
        if (IsField(line)) {
            // A new unit counts from here on. Other field lines, w: among them, are passed over,
            // or their letters would be read as notes.
            if (line[0] == 'L')
                if (const std::optional<double> unit = Fraction(Trimmed(line.substr(2))))
                    unitQ = *unit * 4;
            continue;
        }
        std::size_t at = 0;
        while (at < line.size() && tokens.size() < MostEvents) {
            const char c = line[at];
            if (c == '%')
                break;
            if (c == '"') {
                const std::size_t end = line.find('"', at + 1);
                const std::string text = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
                // Quoted text that begins with one of these signs is a remark placed by the note,
                // not a chord.
                if (!text.empty() && !std::strchr("^_<>@", text[0]))
                    chords.push_back(text);
                // A quote that is never closed takes the rest of the line with it; decorations,
                // grace notes and brackets below do the same.
                at = end == std::string::npos ? line.size() : end + 1;
            } else if (c == '!' || c == '+') {
                // Letters in a decoration's name are no notes, so everything up to the matching
                // sign is skipped.
                const std::size_t end = line.find(c, at + 1);
                at = end == std::string::npos ? line.size() : end + 1;
            } else if (c == '{') {
                // Grace notes add no time of their own.
                const std::size_t end = line.find('}', at + 1);
                at = end == std::string::npos ? line.size() : end + 1;
            } else if (c == '[' && at + 2 < line.size() && std::isalpha(static_cast<unsigned char>(line[at + 1])) &&
                       line[at + 2] == ':') {
                // An inline field: a new unit counts, the others do not change the lengths.
                const std::size_t end = line.find(']', at);
                const std::string field = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
                if (field[0] == 'L')
                    if (const std::optional<double> unit = Fraction(Trimmed(field.substr(2))))
                        unitQ = *unit * 4;
                at = end == std::string::npos ? line.size() : end + 1;
            } else if (c == '[' && at + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[at + 1]))) {
                tokens.push_back({TToken::Ending, 0, {}, line[at + 1] - '0'});
                at += 2;
            } else if (c == '[' && at + 1 < line.size() && line[at + 1] == '|') {
                tokens.push_back({TToken::Bar});
                at += 2;
            } else if (c == '[') {
                // Notes sounding together: one length, the first note's, times the one after the bracket.
                const std::size_t end = line.find(']', at);
                // "[CEG]2" with a unit of an eighth: the first note has length 1, the bracket 2,
                // and 1 * 2 * 0.5 makes one quarter. Lengths of the other notes inside are not
                // used.
                std::size_t inner = at + 1;
                double first = 0;
                while (inner < line.size() && inner < end) {
                    if (std::strchr("ABCDEFGabcdefg", line[inner]) && first == 0) {
                        ++inner;
                        while (inner < line.size() && (line[inner] == ',' || line[inner] == '\''))
                            ++inner;
                        first = ReadLength(line, inner);
                    } else {
                        ++inner;
                    }
                }
                at = end == std::string::npos ? line.size() : end + 1;
                const double after = ReadLength(line, at);
                music((first > 0 ? first : 1) * after * unitQ);
            } else if (c == ':' || c == '|') {
                // A whole run of signs makes one mark: "||" and "|]" are plain bar lines, "|:"
                // opens a repeat, ":|" closes one, and "::" or ":|:" does both.
                std::size_t end = at;
                while (end < line.size() && (line[end] == ':' || line[end] == '|' || line[end] == ']'))
                    ++end;
                const std::string bar = line.substr(at, end - at);
                at = end;
                const bool closes = bar.starts_with(":");
                const bool opens = bar.ends_with(":");
                tokens.push_back({closes && opens ? TToken::RepeatBoth : closes ? TToken::RepeatEnd
                                  : opens           ? TToken::RepeatStart
                                                    : TToken::Bar});
                // A digit right after the bar line, as in "|1" or ":|2", starts an ending just as
                // "[1" does.
                if (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && !opens) {
                    tokens.push_back({TToken::Ending, 0, {}, line[at] - '0'});
                    ++at;
                }
            } else if (c == '(' && at + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[at + 1]))) {
                ++at;
                const int p = line[at++] - '0';
                // p notes take the time of q. "(3" makes the factor 2/3, so three eighths of 0.5
                // quarters last 0.333 each, one quarter together. The full form "(p:q:r" also says
                // how many notes it covers.
                int q = p == 3 || p == 6 ? 2 : p == 2 || p == 4 || p == 8 ? 3 : compound ? 3 : 2;
                int r = p;
                if (at < line.size() && line[at] == ':') {
                    ++at;
                    if (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
                        q = line[at++] - '0';
                    // The third number may follow an empty second one: "(3::2" keeps the default q
                    // and covers two notes.
                    if (at < line.size() && line[at] == ':') {
                        ++at;
                        if (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
                            r = line[at++] - '0';
                    }
                }
                // A p of 0 would divide by zero; such a mark is passed over without effect.
                if (p > 1 && q > 0) {
                    tupletLeft = r;
                    tupletFactor = static_cast<double>(q) / p;
                }
            } else if (c == '>' || c == '<') {
                int count = 0;
                while (at < line.size() && line[at] == c && count < 3) {
                    ++at;
                    ++count;
                }
                // One sign gives a cut of 0.5 and the factors 1.5 and 0.5; two signs give 0.25, so
                // 1.75 and 0.25. The pair keeps its total length. The note before is already a
                // token and is changed there, the one after gets its factor through `brokenNext`.
                const double cut = std::pow(0.5, count);
                if (!tokens.empty() && tokens.back().Kind == TToken::Music) {
                    TToken& before = tokens.back();
                    before.LengthQ *= c == '>' ? 2 - cut : cut;
                    brokenNext = c == '>' ? cut : 2 - cut;
                }
            } else if (std::strchr("ABCDEFGabcdefgzx", c) || c == '^' || c == '_' || c == '=') {
                while (at < line.size() && (line[at] == '^' || line[at] == '_' || line[at] == '='))
                    ++at;
                // Only reached after at least one accidental was read, so `at` has moved on and
                // the loop cannot stand still.
                if (at >= line.size() || !std::strchr("ABCDEFGabcdefgzx", line[at]))
                    continue;
                ++at;
                while (at < line.size() && (line[at] == ',' || line[at] == '\''))
                    ++at;
                // Rests go this way too: they take time, and a chord symbol can stand over one.
                music(ReadLength(line, at) * unitQ);
            } else if (c == 'Z') {
                ++at;
                const double bars = ReadLength(line, at);
                // A rest of whole bars: "Z2" in 3/4 lasts 2 * 3 * 4 / 4 = 6 quarters.
                music(bars * metre.Beats * 4.0 / metre.BeatType);
            } else {
                ++at; // ties, slurs, spaces, decorations of one letter, line continuations
            }
        }
    }
    return tokens;
}

// The tokens played as a singer sings them: repeats taken twice, the
// endings on their pass.
TTextWalk Walk(const std::vector<TToken>& tokens)
{
    TTextWalk walk;
    double time = 0;
    std::size_t start = 0;
    int pass = 1;
    // Marks the repeat ends already taken. Each sends the walk back only once, so it comes to an
    // end.
    std::vector<bool> used(tokens.size(), false);
    std::size_t steps = 0;
    bool skipping = false;
    for (std::size_t i = 0; i < tokens.size() && ++steps < MostEvents * 4; ++i) {
        const TToken& token = tokens[i];
        switch (token.Kind) {
        case TToken::Ending:
            // Music is left out from an ending of another pass until a later mark ends the
            // skipping.
            skipping = token.Pass != pass;
            break;
        case TToken::RepeatStart:
            skipping = false;
            start = i;
            pass = 1;
            break;
        case TToken::RepeatEnd:
        case TToken::RepeatBoth:
            if (!used[i] && !skipping) {
                used[i] = true;
                pass = 2;
                i = start;
                if (walk.FirstBarQ < 0 && time > Eps)
                    walk.FirstBarQ = time;
                continue;
            }
            // A :| met while the first ending is skipped changes nothing: `pass` has to stay 2 for
            // the second ending that follows it. Otherwise the repeat is done and a new section
            // starts here on pass 1.
            if (!skipping || token.Kind == TToken::RepeatBoth) {
                skipping = false;
                start = i;
                pass = 1;
            }
            break;
        case TToken::Bar:
            if (walk.FirstBarQ < 0 && time > Eps)
                walk.FirstBarQ = time;
            break;
        case TToken::Music:
            if (skipping)
                break;
            // Noted on every pass, so the symbols of a repeated part appear again at their later
            // times.
            for (const std::string& chord : token.Chords)
                walk.Chords.emplace_back(time, chord);
            time += token.LengthQ;
            break;
        }
        // The repeat signs count as bar lines too. One that stands before any music, such as an
        // opening |:, has time 0 and does not.
        if (token.Kind != TToken::Music && token.Kind != TToken::Ending && walk.FirstBarQ < 0 && time > Eps)
            walk.FirstBarQ = time;
    }
    return walk;
}

// A sung note of the karaoke file, in quarters from the start.
struct TSung {
    double StartQ = 0;
    double EndQ = 0;
    int Key = -1;
};

struct TKaraoke {
    std::vector<TSung> Notes;
    // Metres and keys from where they change on, in quarters (abc2midi marks
    // each with a time or key signature at its bar line).
    std::vector<std::pair<double, TNotationMetre>> Metres;
    std::vector<std::pair<double, TNotationKey>> Keys;
    // Per note: the syllable texts abc2midi put on it (several where the words have more syllables than notes).
    std::vector<std::vector<std::string>> Words;
};

// Gets the melody, its syllables and the signatures back out of one MIDI file. A file that cannot
// be read, has no division in quarters or has no melody track gives an empty result, which callers
// see as one without notes.
TKaraoke ReadKaraoke(const std::string& midi)
{
    TKaraoke karaoke;
    TSmf smf;
    try {
        smf = ReadSmf({reinterpret_cast<const std::uint8_t*>(midi.data()), midi.size()}, MostEvents);
    } catch (const std::exception&) {
        return karaoke;
    }
    // Time-code files count no quarters. The division stands in bytes 12 and 13, so the file must
    // have at least 14.
    if (smf.TimeCode || midi.size() < 14)
        return karaoke;
    // Ticks per quarter, high byte first: 0x01 0xE0 is 480.
    const int division = (static_cast<std::uint8_t>(midi[12]) << 8) | static_cast<std::uint8_t>(midi[13]);
    if (division <= 0)
        return karaoke;
    // The tempo map turns times back into quarters, then into ticks: each
    // tempo's start in quarters, then a search per time.
    std::vector<double> startQ(smf.Tempos.size(), 0);
    // 2000 ms at 500000 microseconds per quarter add 2000 * 1000 / 500000 = 4 quarters. The
    // minimum of 1 avoids a division by zero.
    for (std::size_t i = 1; i < smf.Tempos.size(); ++i)
        startQ[i] = startQ[i - 1] + (smf.Tempos[i].TimeMs - smf.Tempos[i - 1].TimeMs) * 1000.0 /
                                        std::max<std::uint32_t>(1, smf.Tempos[i - 1].QuarterUs);
    const auto ticks = [&](double ms) {
        // Finds the first tempo that starts after `ms`; the one before it is in force. At the very
        // moment of a change the new tempo counts.
        const auto after = std::upper_bound(smf.Tempos.begin(), smf.Tempos.end(), ms,
                                            [](double time, const TSmfTempo& tempo) { return time < tempo.TimeMs; });
        if (after == smf.Tempos.begin())
            return 0LL;
        const std::size_t i = static_cast<std::size_t>(after - smf.Tempos.begin()) - 1;
        const double quarters =
            startQ[i] + (ms - smf.Tempos[i].TimeMs) * 1000.0 / std::max<std::uint32_t>(1, smf.Tempos[i].QuarterUs);
        // Whole ticks can be compared exactly, which lets byOnset find the note of a syllable. The
        // limit keeps the product within a long long.
        return static_cast<long long>(std::llround(std::min(quarters, 1e12) * division));
    };
    // The sung voice: the first track with notes that is not abc2midi's chord or drum track.
    const TSmfTrack* voice = nullptr;
    for (const TSmfTrack& track : smf.Tracks) {
        bool named = false;
        for (const TSmfMetaEvent& meta : track.Meta)
            if (meta.Type == 1 && (meta.Data == "gchord track" || meta.Data == "drum track"))
                named = true;
        // A note-on with velocity 0 is a note-off in MIDI and does not make this a track with
        // notes.
        const bool notes = std::any_of(track.Channel.begin(), track.Channel.end(), [](const TSmfChannelEvent& e) {
            return (e.Status & 0xF0) == 0x90 && e.Data2 > 0;
        });
        if (notes && !named) {
            voice = &track;
            break;
        }
    }
    if (voice == nullptr)
        return karaoke;
    struct TRaw {
        long long On = 0, Off = 0;
        int Key = 0;
    };
    std::vector<TRaw> raw;
    std::map<int, std::size_t> sounding; // key -> index in raw
    for (const TSmfChannelEvent& e : voice->Channel) {
        const int kind = e.Status & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            continue;
        const long long at = ticks(e.TimeMs);
        if (kind == 0x90 && e.Data2 > 0) {
            if (raw.size() >= MostNotes)
                break;
            // When a key is struck again before its release, the release belongs to the later
            // note.
            sounding[e.Data1] = raw.size();
            raw.push_back({at, -1, e.Data1});
        } else if (const auto found = sounding.find(e.Data1); found != sounding.end()) {
            raw[found->second].Off = at;
            sounding.erase(found);
        }
    }
    // abc2midi starts every note a tick late: where all onsets are odd, one tick comes off.
    const bool late = !raw.empty() && std::all_of(raw.begin(), raw.end(), [](const TRaw& n) { return n.On % 2 == 1; });
    std::map<long long, std::size_t> byOnset; // raw onset -> index of the note taken
    for (const TRaw& note : raw) {
        // Only the start moves. With 480 ticks to the quarter, a note from tick 1 to 480 becomes 0
        // to 480, a full quarter.
        const long long on = late ? note.On - 1 : note.On;
        // A note without a release lasts one quarter, or less when the next note starts sooner.
        const long long off = note.Off < 0 ? on + division : note.Off;
        if (off <= on)
            continue;
        // Notes sounding together: the highest is sung.
        if (!karaoke.Notes.empty() && std::abs(karaoke.Notes.back().StartQ * division - static_cast<double>(on)) < 0.5) {
            // Only the pitch is replaced; start and end stay those of the note read first.
            if (note.Key > karaoke.Notes.back().Key)
                karaoke.Notes.back().Key = note.Key;
            byOnset[note.On] = karaoke.Notes.size() - 1;
            continue;
        }
        if (!karaoke.Notes.empty() && on < karaoke.Notes.back().EndQ * division - 0.5)
            karaoke.Notes.back().EndQ = static_cast<double>(on) / division; // the voice sings one note at a time
        // Keyed by the onset as the file has it, before the late tick comes off, because the times
        // of the syllables are not shifted.
        byOnset[note.On] = karaoke.Notes.size();
        karaoke.Notes.push_back({static_cast<double>(on) / division, static_cast<double>(off) / division, note.Key});
    }
    karaoke.Words.resize(karaoke.Notes.size());
    // Signatures are gathered from all tracks, since they need not be in the melody's own.
    for (const TSmfTrack& track : smf.Tracks)
        for (const TSmfMetaEvent& meta : track.Meta) {
            const double at = static_cast<double>(ticks(meta.TimeMs)) / division;
            // A time signature: the first byte is the upper number, the second the power of two
            // below it, so 6 and 3 give 6/8.
            if (meta.Type == 0x58 && meta.Data.size() >= 2) {
                const int beats = static_cast<std::uint8_t>(meta.Data[0]);
                const int power = static_cast<std::uint8_t>(meta.Data[1]);
                if (beats >= 1 && beats <= 32 && power <= 4)
                    karaoke.Metres.push_back({at, {beats, 1 << power}});
            } else if (meta.Type == 0x59 && meta.Data.size() >= 2) {
                // The byte is signed: 0xFF is -1, one flat. The second byte is 1 for minor.
                const int fifths = static_cast<std::int8_t>(meta.Data[0]);
                if (fifths >= -7 && fifths <= 7)
                    karaoke.Keys.push_back({at, {fifths, meta.Data[1] == 1}});
            }
        }
    const auto byTime = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so that of two marks at the same time the one read later stays last; barAt lets the
    // last one win.
    std::stable_sort(karaoke.Metres.begin(), karaoke.Metres.end(), byTime);
    std::stable_sort(karaoke.Keys.begin(), karaoke.Keys.end(), byTime);
    for (const TSmfMetaEvent& meta : voice->Meta) {
        // Syllables come as text (1) or lyric (5) events. Karaoke files begin their information
        // lines with @, and these are not sung.
        if ((meta.Type != 1 && meta.Type != 5) || meta.Data.empty() || meta.Data[0] == '@')
            continue;
        // Text at a tick where no note starts has no place and is dropped.
        const auto found = byOnset.find(ticks(meta.TimeMs));
        if (found == byOnset.end())
            continue;
        karaoke.Words[found->second].push_back(meta.Data);
    }
    return karaoke;
}

// A syllable as abc2midi wrote it: line marks and the word space off; true
// when it begins a word.
std::pair<std::string, bool> KaraokeSyllable(const std::string& text)
{
    std::size_t at = 0;
    bool begins = false;
    // "/Mor" gives Mor and true, "gens" gives false.
    while (at < text.size() && (text[at] == '/' || text[at] == '\\' || text[at] == ' ')) {
        begins = true;
        ++at;
    }
    return {Trimmed(text.substr(at)), begins};
}

// Written values of a length, in quarters: plain, dotted, or in a triplet.
struct TWritten {
    int Value = 4;
    int Dots = 0;
    bool Triplet = false;
};

// Triplet lengths are multiplied by 1.5 to get their written value: 1/3 of a quarter becomes 0.5,
// an eighth. Plain values are tried first, because a length of 1 would also pass as a dotted
// quarter in a triplet.
std::optional<TWritten> WrittenAs(double lengthQ)
{
    static const int values[] = {1, 2, 4, 8, 16, 32, 64};
    for (const bool triplet : {false, true}) {
        const double plain = triplet ? lengthQ * 1.5 : lengthQ;
        for (int value : values) {
            const double base = 4.0 / value;
            for (int dots = 0; dots <= 2; ++dots) {
                // No dot, one and two give the factors 1, 1.5 and 1.75.
                const double dotted = base * (2 - std::pow(0.5, dots));
                if (std::abs(dotted - plain) < Eps)
                    return TWritten{value, dots, triplet};
            }
        }
    }
    return std::nullopt;
}

// A length cut into lengths that are each written as one note, the longest first.
std::vector<double> WrittenPieces(double lengthQ)
{
    // 2.5 quarters fit no single note: the half, 2, is taken first, and the 0.5 left is an eighth.
    std::vector<double> pieces;
    double left = lengthQ;
    while (left > Eps && pieces.size() < 16) {
        if (WrittenAs(left)) {
            pieces.push_back(left);
            break;
        }
        double piece = 0;
        // From the whole note, 4 quarters, down to the 64th, 1/16, the first value that fits.
        for (double base = 4; base >= 1.0 / 16 - Eps; base /= 2) {
            if (base <= left + Eps) {
                piece = base;
                break;
            }
        }
        if (piece <= 0) {
            pieces.push_back(left); // shorter than a 64th: as it is
            break;
        }
        pieces.push_back(piece);
        left -= piece;
    }
    return pieces;
}

// A note, or a rest when Key is -1. Syllables has one place per verse, but ends with the last
// verse that has a word here, so it may be shorter than the number of verses.
struct TItem {
    double StartQ = 0;
    double LengthQ = 0;
    int Key = -1;
    std::vector<std::optional<TNotationSyllable>> Syllables;
};

} // namespace

// Text that starts with none of the letters A to G is no chord. The symbol as written is kept in
// Text, so a kind the table below does not know is still there to read.
std::optional<TNotationChord> AbcChordSymbol(const std::string& written)
{
    const std::string text = Trimmed(written);
    if (text.empty() || !std::strchr("ABCDEFG", text[0]))
        return std::nullopt;
    // Steps count from C, so the row for A to G starts at 5.
    static const int steps[] = {5, 6, 0, 1, 2, 3, 4}; // A B C D E F G
    TNotationChord chord;
    chord.Text = text;
    chord.Root.Step = steps[text[0] - 'A'];
    std::size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        chord.Root.Alter = text[at] == '#' ? 1 : -1;
        ++at;
    }
    std::string kind = text.substr(at);
    // The bass comes off before the kind is looked up: "Am7/G" leaves "m7" and the bass G. A bass
    // that starts with no note letter is dropped.
    if (const std::size_t slash = kind.find('/'); slash != std::string::npos) {
        const std::string bass = kind.substr(slash + 1);
        kind = kind.substr(0, slash);
        if (!bass.empty() && std::strchr("ABCDEFG", bass[0])) {
            TNotationSpelling spelling{steps[bass[0] - 'A'], 0};
            if (bass.size() > 1 && (bass[1] == '#' || bass[1] == 'b'))
                spelling.Alter = bass[1] == '#' ? 1 : -1;
            chord.Bass = spelling;
        }
    }
    static const std::pair<const char*, const char*> kinds[] = {
        {"", "major"},          {"maj", "major"},          {"m", "minor"},           {"min", "minor"},
        {"-", "minor"},         {"7", "dominant"},         {"maj7", "major-seventh"}, {"M7", "major-seventh"},
        {"m7", "minor-seventh"}, {"min7", "minor-seventh"}, {"dim", "diminished"},   {"o", "diminished"},
        {"dim7", "diminished-seventh"}, {"aug", "augmented"}, {"+", "augmented"},    {"sus4", "suspended-fourth"},
        {"sus", "suspended-fourth"}, {"sus2", "suspended-second"}, {"6", "major-sixth"}, {"m6", "minor-sixth"},
        {"9", "dominant-ninth"}, {"m7b5", "half-diminished"}};
    // A kind that is not in the table leaves Kind at its default.
    for (const auto& [written, name] : kinds)
        if (kind == written)
            chord.Kind = name;
    return chord;
}

TNotatedSong AbcNotation(std::span<const std::uint8_t> bytes, int number, const std::vector<TAbcVerseRun>& verses)
{
    TNotatedSong song;
    // The full text is needed here, since the tune made for one verse no longer has its W: lines.
    const std::vector<std::string> tuneLines = Lines(AbcTuneText(bytes, number));
    const THeader header = ReadHeader(tuneLines);
    song.Title = header.Title;
    song.Composer = header.Composer;
    song.Key = header.Key;
    song.Metre = header.Metre;
    song.TempoQpm = header.TempoQpm;
    song.TextVerses = header.TextVerses;
    // Without verses, and likewise without notes in the first one, the song has only what its
    // header says.
    if (verses.empty())
        return song;

    const TKaraoke first = ReadKaraoke(verses.front().Midi);
    if (first.Notes.empty())
        return song;
    // Bar length in quarters: 6/8 gives 6 * 4 / 8 = 3.
    const double barQ = header.Metre.Beats * 4.0 / header.Metre.BeatType;
    const TTextWalk walk = Walk(Tokens(Lines(verses.front().Tune), header.UnitQ, header.Metre));
    // In 4/4 a first bar line after 1 quarter makes a pickup of 1. At 4 or later there is none.
    if (walk.FirstBarQ > Eps && walk.FirstBarQ < barQ - Eps)
        song.PickupQ = walk.FirstBarQ;

    // The notes and the rests between them, each with the syllables of every verse.
    std::vector<TItem> items;
    double time = 0;
    for (const TSung& note : first.Notes) {
        // A gap between two notes becomes a rest: when one ends at 2 and the next starts at 3, the
        // rest is 1 long. The items therefore follow each other in time without overlap.
        if (note.StartQ > time + Eps)
            items.push_back({time, note.StartQ - time, -1, {}});
        items.push_back({note.StartQ, note.EndQ - note.StartQ, note.Key, {}});
        time = note.EndQ;
    }
    for (std::size_t verse = 0; verse < verses.size(); ++verse) {
        const TKaraoke karaoke = verse == 0 ? first : ReadKaraoke(verses[verse].Midi);
        if (karaoke.Notes.size() != first.Notes.size())
            continue; // a verse abc2midi played otherwise has no place under these notes
        struct TSyllable {
            std::size_t Note = 0;
            std::string Text;
            bool Begins = false;
        };
        std::vector<TSyllable> syllables;
        for (std::size_t note = 0; note < karaoke.Words.size(); ++note)
            for (const std::string& word : karaoke.Words[note]) {
                auto [text, begins] = KaraokeSyllable(word);
                syllables.push_back({note, std::move(text), begins});
            }
        // The word ends by the w: lines' rules where their syllables are
        // abc2midi's (it loses the space after a held syllable), else where
        // the next syllable begins a word.
        const std::vector<std::pair<std::string, bool>> rules = AbcSyllables(verses[verse].Tune);
        // The two lists are matched by position, so they are used together only when their lengths
        // agree. Then the text is taken from the w: lines as well.
        const bool byRules = rules.size() == syllables.size();
        // Without the rests, place n here is note n of the file, the count used in karaoke.Words.
        // The pointers stay valid because `items` no longer grows.
        std::vector<TItem*> sung;
        for (TItem& item : items)
            if (item.Key >= 0)
                sung.push_back(&item);
        for (std::size_t i = 0; i < syllables.size(); ++i) {
            const TSyllable& syllable = syllables[i];
            const bool wordEnd = byRules ? rules[i].second : i + 1 == syllables.size() || syllables[i + 1].Begins;
            TItem& item = *sung[syllable.Note];
            // Verses before this one that have nothing on the note get empty places.
            item.Syllables.resize(verse + 1);
            std::optional<TNotationSyllable>& placed = item.Syllables[verse];
            if (placed) {
                // More syllables than notes here: sung together on the note.
                placed->Text += " " + (byRules ? rules[i].first : syllable.Text);
                placed->Elision = true;
            } else {
                placed = TNotationSyllable{byRules ? rules[i].first : syllable.Text, true, false, false};
            }
            placed->WordEnd = wordEnd;
            // Held over the notes after it that have none of their own.
            const std::size_t after = syllable.Note + 1;
            // A held word needs a free note after it and a later syllable: with syllables on notes
            // 3 and 6, the first extends over 4 and 5. The last syllable of a verse is never
            // marked.
            placed->Extend = wordEnd && after < sung.size() && karaoke.Words[after].empty() &&
                             i + 1 < syllables.size() && syllables[i + 1].Note > after;
        }
        // The number of the last verse with words; a verse left out before it still counts.
        if (!syllables.empty())
            song.Verses = static_cast<int>(verse + 1);
    }

    // Into measures: the pickup, then one measure per bar of the metre; a
    // note over a bar line tied into the next, a length that no one note
    // writes as tied notes.
    // A metre or key that changes takes effect at the bar line it is marked
    // at (within a few ticks).
    constexpr double AtBar = 0.02;
    // The grid of bars is kept apart from song.Measures, whose last measure is shortened later on.
    struct TBar {
        double Start = 0;
        double Length = 0;
        TNotationMetre Metre;
        std::optional<TNotationKey> Key;
    };
    std::vector<TBar> bars;
    TNotationKey key = song.Key;
    // Bars are made in order, because each one starts where the one before it ends. The result is
    // a copy, so later growth of `bars` cannot invalidate it.
    const auto barAt = [&](std::size_t index) {
        while (bars.size() <= index) {
            TBar bar;
            bar.Start = bars.empty() ? 0 : bars.back().Start + bars.back().Length;
            bar.Metre = header.Metre;
            // The marks are sorted, so the last one at or before the bar's start holds; where
            // there is none, the header's metre does.
            for (const auto& [at, metre] : first.Metres)
                if (at <= bar.Start + AtBar)
                    bar.Metre = metre;
            if (!bars.empty()) {
                // Takes the marks since the start of the bar before, so a key marked inside a bar
                // changes at the next bar line. The first bar is left out, as its key is the
                // song's. A mark that repeats the current key is no change.
                for (const auto& [at, changed] : first.Keys)
                    if (at > bars.back().Start + AtBar && at <= bar.Start + AtBar &&
                        (changed.Fifths != key.Fifths || changed.Minor != key.Minor)) {
                        bar.Key = changed;
                        key = changed;
                    }
            }
            // Only the first bar can be short; the ones after it have the full length of their
            // metre.
            bar.Length = bars.empty() && song.PickupQ > Eps ? song.PickupQ
                                                             : bar.Metre.Beats * 4.0 / bar.Metre.BeatType;
            bars.push_back(bar);
        }
        return bars[index];
    };
    const auto measureStart = [&](std::size_t index) { return barAt(index).Start; };
    const auto measureLength = [&](std::size_t index) { return barAt(index).Length; };
    std::size_t measure = 0;
    // Fills in every measure up to `index`, so that measures and bars share their numbering. The
    // reference holds only until another measure is added.
    const auto open = [&](std::size_t index) -> TNotationMeasure& {
        while (song.Measures.size() <= index) {
            const TBar bar = barAt(song.Measures.size());
            TNotationMeasure fresh;
            fresh.Metre = bar.Metre;
            fresh.KeyChange = bar.Key;
            fresh.LengthQ = bar.Length;
            song.Measures.push_back(std::move(fresh));
        }
        return song.Measures[index];
    };
    std::size_t notes = 0;
    for (const TItem& item : items) {
        double at = item.StartQ;
        double left = item.LengthQ;
        bool firstPiece = true;
        // Each turn takes what fits into the current bar. In 4/4 a note of 2 quarters at time 3
        // gives 1 in the first bar, tied to 1 in the second.
        while (left > Eps && notes < MostNotes) {
            // `measure` only moves forward, which works because the items are in order of time.
            while (at >= measureStart(measure) + measureLength(measure) - Eps && measure < MostMeasures)
                ++measure;
            if (measure >= MostMeasures)
                break; // music this long is no song of a sheet
            TNotationMeasure& bar = open(measure);
            const double offset = at - measureStart(measure);
            const double room = measureLength(measure) - offset;
            const double inBar = std::min(left, room);
            for (double piece : WrittenPieces(inBar)) {
                TNotationNote note;
                note.OffsetQ = at - measureStart(measure);
                note.Key = item.Key;
                note.LengthQ = piece;
                // A length that no value fits keeps the default Value, and LengthQ alone tells how
                // long it is.
                if (const std::optional<TWritten> written = WrittenAs(piece)) {
                    note.Value = written->Value;
                    note.Dots = written->Dots;
                    if (written->Triplet) {
                        note.TupletActual = 3;
                        note.TupletNormal = 2;
                    }
                }
                // The words stand on the first piece; pieces tied to it are the same sung note.
                if (firstPiece)
                    note.Syllables = item.Syllables;
                firstPiece = false;
                at += piece;
                left -= piece;
                // `left` has already been reduced, so the last piece has no tie. Rests never have
                // one.
                note.TieStart = item.Key >= 0 && left > Eps;
                bar.Notes.push_back(std::move(note));
                ++notes;
            }
        }
    }
    if (!song.Measures.empty()) {
        // The last measure as long as its music.
        TNotationMeasure& closing = song.Measures.back();
        double end = 0;
        for (const TNotationNote& note : closing.Notes)
            end = std::max(end, note.OffsetQ + note.LengthQ);
        // Only ever shortens the measure; one without measurable music keeps its length.
        if (end > Eps)
            closing.LengthQ = std::min(closing.LengthQ, end);
    }
    // The triplets' brackets: three of the written unit of the first in each.
    for (TNotationMeasure& bar : song.Measures) {
        // Sums lengths as written, 1.5 times as long as they sound. Three triplet eighths sound
        // 1/3 each and are written 0.5, so the sum reaches 3 * 0.5 at the third note and closes
        // the bracket.
        double written = 0;
        double unit = 0;
        for (std::size_t i = 0; i < bar.Notes.size(); ++i) {
            TNotationNote& note = bar.Notes[i];
            if (note.TupletActual != 3) {
                written = 0;
                continue;
            }
            if (written == 0) {
                note.TupletStart = true;
                unit = note.LengthQ * 1.5;
            }
            written += note.LengthQ * 1.5;
            // The last triplet note before another kind of note or the end of the measure closes
            // the bracket in any case, so none crosses a bar line.
            const bool nextIn = i + 1 < bar.Notes.size() && bar.Notes[i + 1].TupletActual == 3;
            if (written >= 3 * unit - Eps || !nextIn) {
                note.TupletStop = true;
                written = 0;
            }
        }
    }
    // The chord symbols where the text puts them.
    for (const auto& [at, text] : walk.Chords) {
        const std::optional<TNotationChord> chord = AbcChordSymbol(text);
        if (!chord)
            continue;
        for (std::size_t index = 0; index < song.Measures.size(); ++index) {
            const double start = measureStart(index);
            // The first measure that ends after the chord gets it: in 4/4 without a pickup, a
            // chord at 4 goes to the start of the second measure. A chord after the end of the
            // music goes to the last one.
            if (at < start + song.Measures[index].LengthQ - Eps || index + 1 == song.Measures.size()) {
                TNotationChord placed = *chord;
                // Rounding can put a chord slightly before the bar line it belongs to; its offset
                // must not be negative.
                placed.OffsetQ = std::max(0.0, at - start);
                song.Measures[index].Chords.push_back(std::move(placed));
                break;
            }
        }
    }
    return song;
}

} // namespace tirilo
