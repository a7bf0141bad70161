/*
 * Turns ABC text into songs by running abc2midi once per verse and reading back the MIDI files it
 * writes. The text is split into a file header and tunes, and a tune is picked by its X: number.
 * Each run gets a copy of the tune with one w: line under each music line, and JoinAbcVerses lays
 * the resulting scores end to end. ImportTune and Notation both go through Run, which raises
 * EImportError when the tune, the program or its result is missing.
 */
#include "import/AbcImporter.h"

#include "import/AbcNotation.h"

#include "import/Importers.h"
#include "import/MelodyWriter.h"
#include "import/MidiImporter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

namespace tirilo {
namespace {

// AbcVerseCount stops at this number, so one import starts abc2midi at most 20 times.
constexpr int MostVerses = 20;
constexpr double InterludeMs = 2100; // between verses, a little over the 2 s the verse pause needs
// abc2midi's chord track: chords and bass notes below the melody's 80 to 105.
constexpr int ChordVelocity = 45;
constexpr int BassVelocity = 60;

// Does not return, so callers go straight on with the value they have just checked.
[[noreturn]] void Refuse(std::string_view fileName, const std::string& reason)
{
    throw EImportError(ImportErrorText(fileName, reason));
}

// Every \r is dropped, so files with \r\n line ends read like those with \n. What follows the last
// \n is a line too, even when it is empty: "a\n" gives "a" and "".
std::vector<std::string> Lines(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t byte : bytes) {
        if (byte == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string holds an unspecified value; clearing it gives the next line a
            // known start.
            line.clear();
        } else if (byte != '\r') {
            line += static_cast<char>(byte);
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

bool IsField(const std::string& line, char field)
{
    return line.size() >= 2 && line[0] == field && line[1] == ':';
}

bool IsAnyField(const std::string& line)
{
    return line.size() >= 2 && line[1] == ':' &&
           ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z') || line[0] == '+');
}

// Needs a line that IsField has accepted, since substr(2) throws on a line of fewer than two
// characters. A value of blanks only comes back empty.
std::string FieldValue(const std::string& line)
{
    std::string value = line.substr(2);
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// Takes the leading digits only: "X: 12a" is 12, and a value that starts with no digit is 0.
int TuneNumber(const std::string& line)
{
    const std::string value = FieldValue(line);
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        // Limited at each digit: 1000000 * 10 + 9 still fits an int, so no row of digits can
        // overflow.
        number = std::min(number * 10 + (c - '0'), 1000000);
    }
    return number;
}

// The lines of each tune: from its X: line to the blank line (or next X:) after it.
struct TTuneLines {
    std::vector<std::string> FileHeader;
    std::vector<std::vector<std::string>> Tunes;
};

// Each tune starts with its X: line and so is never empty; AbcTunes and FindTune rely on that when
// they call front() without a check.
TTuneLines SplitTunes(std::span<const std::uint8_t> bytes)
{
    TTuneLines split;
    bool inTune = false;
    for (std::string& line : Lines(bytes)) {
        if (IsField(line, 'X')) {
            split.Tunes.emplace_back();
            inTune = true;
        } else if (line.find_first_not_of(" \t") == std::string::npos) {
            // Lines from here to the next X: belong to no tune and are dropped, except before the
            // first X:, where they still count as file header.
            inTune = false;
            continue;
        }
        if (inTune)
            split.Tunes.back().push_back(std::move(line));
        else if (split.Tunes.empty())
            split.FileHeader.push_back(std::move(line));
    }
    return split;
}

// The first tune wins when several have the same number. The result points into `split`, which has
// to outlive it.
const std::vector<std::string>* FindTune(const TTuneLines& split, int number)
{
    for (const auto& tune : split.Tunes)
        if (TuneNumber(tune.front()) == number)
            return &tune;
    return nullptr;
}

// The music lines' groups of w: lines: for each body line, its index and,
// for a music line, the w: lines after it.
struct TBody {
    std::size_t HeaderEnd = 0; // index after the K: line
    std::vector<std::vector<std::size_t>> Words; // per line index: the w: lines following it (music lines only)
};

TBody ReadBody(const std::vector<std::string>& tune)
{
    TBody body;
    body.Words.resize(tune.size());
    std::size_t i = 0;
    while (i < tune.size() && !IsField(tune[i], 'K'))
        ++i;
    // Without a K: line `i` is already tune.size(), and the limit keeps HeaderEnd inside the tune:
    // everything is header then and no line gets words.
    body.HeaderEnd = std::min(i + 1, tune.size());
    // tune.size() means no music line yet; w: lines that come before the first one are passed
    // over.
    std::size_t music = tune.size();
    for (i = body.HeaderEnd; i < tune.size(); ++i) {
        const std::string& line = tune[i];
        if (IsField(line, 'w')) {
            if (music < tune.size())
                body.Words[music].push_back(i);
        } else if (line.starts_with("%")) {
            // Neither a % line nor a field line resets `music`, so w: lines after one still belong
            // to the music line above it.
            continue;
        } else if (!IsAnyField(line)) {
            music = i;
        }
    }
    return body;
}

// "w: 1.~Mor-gens" -> "w: Mor-gens"; "2.–4./5. " and "6., 7. " too.
std::string WithoutStanzaNumber(const std::string& wordsLine)
{
    // The first group keeps "w:" and its blanks. Then come numbers, each closed by a point or
    // bracket, and at least one blank or ~ has to follow: "w: 1.Mor-gens" keeps its number. Being
    // static, the pattern is built only once.
    static const QRegularExpression stanza(
        QStringLiteral("^(w:\\s*)\\d+\\s*[.)](?:\\s*[-\u2013,/]?\\s*\\d+\\s*[.)])*[~\\s]+"));
    QString line = QString::fromStdString(wordsLine);
    line.replace(stanza, QStringLiteral("\\1"));
    return line.toStdString();
}

// A directive that has abc2midi read another file: an imported file names
// no files of the machine it is imported on.
bool Includes(const std::string& line)
{
    return line.find("abc-include") != std::string::npos && (line.starts_with("%%") || line.starts_with("I:"));
}

// A program given to the constructor is taken as it is; whether it can run shows only when Run
// starts it. An empty result means that PATH has no abc2midi.
QString FindProgram(const std::string& given)
{
    if (!given.empty())
        return QString::fromStdString(given);
    return QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
}

} // namespace

std::vector<TAbcTune> AbcTunes(std::span<const std::uint8_t> bytes)
{
    std::vector<TAbcTune> tunes;
    for (const auto& lines : SplitTunes(bytes).Tunes) {
        TAbcTune tune;
        tune.Number = TuneNumber(lines.front());
        for (const std::string& line : lines) {
            if (IsField(line, 'T')) {
                tune.Title = FieldValue(line);
                break;
            }
            // The title is looked for in the header only; a T: line further down, which may head a
            // part of the tune, is not taken for it.
            if (IsField(line, 'K'))
                break;
        }
        tunes.push_back(std::move(tune));
    }
    return tunes;
}

std::string AbcTuneText(std::span<const std::uint8_t> bytes, int number)
{
    const TTuneLines split = SplitTunes(bytes);
    const std::vector<std::string>* tune = FindTune(split, number);
    if (tune == nullptr)
        return {};
    std::string text;
    for (const auto* lines : {&split.FileHeader, tune})
        for (const std::string& line : *lines)
            text += line + "\n";
    return text;
}

int AbcVerseCount(std::span<const std::uint8_t> bytes, int number)
{
    const TTuneLines split = SplitTunes(bytes);
    const std::vector<std::string>* tune = FindTune(split, number);
    if (tune == nullptr)
        return 0;
    // The music line with the most w: lines decides: groups of 3, 1 and 3 lines make three verses.
    std::size_t verses = 0;
    for (const auto& words : ReadBody(*tune).Words)
        verses = std::max(verses, words.size());
    return static_cast<int>(std::min<std::size_t>(verses, MostVerses));
}

std::string AbcTuneForVerse(std::span<const std::uint8_t> bytes, int number, int verse)
{
    const TTuneLines split = SplitTunes(bytes);
    const std::vector<std::string>* tune = FindTune(split, number);
    if (tune == nullptr)
        return {};
    const TBody body = ReadBody(*tune);
    std::string text;
    for (const std::string& line : split.FileHeader)
        if (!Includes(line))
            text += line + "\n";
    // The accompaniment from the chord symbols stays quiet under the melody,
    // unless the file sets its loudness itself.
    bool loudness = false;
    // Looks for the bare words in whole lines, so one mention anywhere in the file header or the
    // tune, even in a comment, keeps both defaults out.
    for (const auto* lines : {&split.FileHeader, tune})
        for (const std::string& line : *lines)
            loudness = loudness || line.find("chordvol") != std::string::npos || line.find("bassvol") != std::string::npos;
    bool firstWords = true;
    for (std::size_t i = 0; i < tune->size(); ++i) {
        const std::string& line = (*tune)[i];
        if (Includes(line))
            continue;
        // Line HeaderEnd - 1 is the K: line, so the two directives are written just before the
        // music begins.
        if (i + 1 == body.HeaderEnd && !loudness)
            text += "%%MIDI chordvol " + std::to_string(ChordVelocity) + "\n%%MIDI bassvol " +
                    std::to_string(BassVelocity) + "\n";
        if (i >= body.HeaderEnd && IsField(line, 'w'))
            continue; // placed after its music line below
        if (i >= body.HeaderEnd && IsField(line, 'W'))
            continue; // words after the tune: not sung
        text += line + "\n";
        // `i` counts the lines of the unfiltered tune, as the indices in body.Words do. Only music
        // lines have entries there.
        const std::vector<std::size_t>& words = body.Words[i];
        if (words.empty())
            continue;
        const std::size_t pick = static_cast<std::size_t>(verse) < words.size() ? static_cast<std::size_t>(verse) : 0;
        // Only the first words line of the tune can lose a stanza number; digits at the start of a
        // later one stay as text.
        text += (firstWords ? WithoutStanzaNumber((*tune)[words[pick]]) : (*tune)[words[pick]]) + "\n";
        firstWords = false;
    }
    return text;
}

// "w: Mor-gens früh" gives Mor (false), gens (true) and früh (true). The separators are all ASCII,
// so the bytes of a UTF-8 letter are never cut apart.
std::vector<std::pair<std::string, bool>> AbcSyllables(const std::string& tune)
{
    std::vector<std::pair<std::string, bool>> syllables;
    const std::vector<std::string> lines = Lines({reinterpret_cast<const std::uint8_t*>(tune.data()), tune.size()});
    bool body = false;
    for (const std::string& line : lines) {
        body = body || IsField(line, 'K');
        if (!body || !IsField(line, 'w'))
            continue;
        std::string current;
        // An empty piece makes no syllable and leaves the flag before it alone: in "Mor- gens" the
        // blank after the hyphen adds nothing, and Mor still ends no word.
        auto end = [&](bool wordEnd) {
            if (!current.empty())
                syllables.emplace_back(std::move(current), wordEnd);
            current.clear();
        };
        for (std::size_t i = 2; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
                current += '-';
                // Steps over the hyphen as well, or the next turn would take it for a syllable
                // break.
                ++i;
            } else if (c == '-') {
                end(false);
            } else if (c == ' ' || c == '\t' || c == '_' || c == '*' || c == '|') {
                end(true);
            } else if (c == '~') {
                current += ' ';
            } else {
                current += c;
            }
        }
        // The end of the line closes the last word. After a hyphen there is nothing left to close,
        // so that word runs on into the next w: line.
        end(true);
    }
    return syllables;
}

// `offset` is where the next verse begins in the song, and `lastSyllable` the song time of the
// latest syllable. Both are in milliseconds and grow from verse to verse.
TSongScore JoinAbcVerses(const std::vector<TAbcVerseRun>& runs, std::string_view fileName)
{
    TSongScore song;
    double offset = 0;
    double lastSyllable = 0;
    for (const TAbcVerseRun& run : runs) {
        TSongScore verse =
            TMidiImporter::Read({reinterpret_cast<const std::uint8_t*>(run.Midi.data()), run.Midi.size()}, fileName)
                .Score;
        // A run without syllables is left out altogether, its notes included.
        if (verse.Syllables.empty())
            continue;
        const std::vector<std::pair<std::string, bool>> words = AbcSyllables(run.Tune);
        if (words.size() == verse.Syllables.size())
            for (std::size_t i = 0; i < words.size(); ++i)
                verse.Syllables[i].WordEnd = words[i].second;
        // The verse ends the MIDI importer found are cleared first, so that each run makes exactly
        // one verse.
        for (TScoreSyllable& syllable : verse.Syllables)
            syllable.VerseEnd = false;
        // The last syllable ends its word even where the w: line breaks off with a hyphen.
        verse.Syllables.back().WordEnd = true;
        verse.Syllables.back().VerseEnd = true;
        // Channel, tempo and notices come from the first verse that is kept; notices of later ones
        // are not taken over.
        if (song.Syllables.empty()) {
            song.MelodyChannel = verse.MelodyChannel;
            song.QuarterMs = verse.QuarterMs;
            song.Notices = verse.Notices;
        } else {
            // The pause is counted from syllable to syllable. With offset 10000, the last syllable
            // at 9500 and the first one 400 ms into the new verse, room is 900 and 1200 ms are
            // added. A gap that is already wide enough stays as it is.
            const double room = offset + verse.Syllables.front().TimeMs - lastSyllable;
            offset += std::max(0.0, InterludeMs - room);
        }
        double end = 0;
        for (TScoreMessage message : verse.Messages) {
            // Measured before the shift, in the verse's own time, because `offset` already holds
            // the verses before it.
            end = std::max(end, message.TimeMs);
            message.TimeMs += offset;
            song.Messages.push_back(message);
        }
        for (TScoreSyllable& syllable : verse.Syllables) {
            syllable.TimeMs += offset;
            lastSyllable = syllable.TimeMs;
            song.Syllables.push_back(std::move(syllable));
        }
        offset += end;
    }
    return song;
}

TAbcImporter::TAbcImporter(std::string abc2midi, int timeLimitMs)
    : abc2midi_(std::move(abc2midi)), timeLimitMs_(timeLimitMs)
{
}

TImportFormat TAbcImporter::Format()
{
    return {"ABC-Noten (*.abc)", {".abc"}};
}

// The ending alone is enough. Without it the content has to begin with "X:" or "%abc", so a file
// that opens with another header field needs the ending.
bool TAbcImporter::Accepts(std::string_view fileName, std::span<const std::uint8_t> head) const
{
    if (HasEnding(fileName, Format().Endings))
        return true;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    return text.starts_with("X:") || text.starts_with("%abc");
}

TImportedSong TAbcImporter::Import(std::span<const std::uint8_t> bytes, std::string_view fileName) const
{
    const std::vector<TAbcTune> tunes = AbcTunes(bytes);
    if (tunes.empty())
        Refuse(fileName, "es sind keine ABC-Noten darin (keine Zeile „X:“)");
    // Goes by number, yet stays with the first tune: the lookups take the first match when a
    // number occurs twice.
    TImportedSong song = ImportTune(bytes, fileName, tunes.front().Number);
    if (tunes.size() > 1)
        song.Notices.push_back("Die Datei enthält " + std::to_string(tunes.size()) +
                               " Lieder; übernommen ist das erste, „" + song.Title + "“.");
    return song;
}

std::vector<TFileTune> TAbcImporter::Tunes(std::span<const std::uint8_t> bytes) const
{
    std::vector<TFileTune> tunes = AbcTunes(bytes);
    if (tunes.size() < 2)
        tunes.clear();
    return tunes;
}

TImportedSong TAbcImporter::ImportTune(std::span<const std::uint8_t> bytes, std::string_view fileName,
                                       int number) const
{
    const std::string name(BaseName(fileName));
    std::string title;
    const std::vector<TAbcVerseRun> runs = Run(bytes, name, number, title);
    TSongScore score = JoinAbcVerses(runs, name);
    // The title comes from the ABC text and has to be in the score before the song is made from
    // it.
    score.Title = title;
    TImportedSong song = ImportedSongFromScore(score, name, "ABC-Noten");
    song.Tune = number;
    return song;
}

TNotatedSong TAbcImporter::Notation(std::span<const std::uint8_t> bytes, std::string_view fileName, int number) const
{
    std::string title;
    return AbcNotation(bytes, number, Run(bytes, std::string(BaseName(fileName)), number, title));
}

// The checks on size, tune number and program come before the folder is made. `title` is set as
// soon as the tune is found, before a later step can refuse the file.
std::vector<TAbcVerseRun> TAbcImporter::Run(std::span<const std::uint8_t> bytes, const std::string& name, int number,
                                            std::string& title) const
{
    if (bytes.size() > MostBytes)
        Refuse(name, "die Datei ist größer als 1 Megabyte, für ABC-Noten viel zu groß");
    bool found = false;
    for (const TAbcTune& tune : AbcTunes(bytes)) {
        if (tune.Number == number) {
            title = tune.Title;
            found = true;
            break;
        }
    }
    if (!found)
        Refuse(name, "in der Datei gibt es kein Lied mit der Nummer " + std::to_string(number));
    const QString program = FindProgram(abc2midi_);
    if (program.isEmpty())
        Refuse(name, "für ABC-Noten braucht Tirilo das Programm abc2midi aus dem Paket „abcmidi“");
    // Removed with its files when it goes out of scope, also when Refuse throws.
    QTemporaryDir folder;
    if (!folder.isValid())
        Refuse(name, "es gibt keinen Platz für die Umwandlung der ABC-Noten");
    // A tune without w: lines still gets one run, for its melody.
    const int verses = std::max(1, AbcVerseCount(bytes, number));
    const QDeadlineTimer deadline(timeLimitMs_);
    std::vector<TAbcVerseRun> runs;
    for (int verse = 0; verse < verses; ++verse) {
        const std::string tune = AbcTuneForVerse(bytes, number, verse);
        QFile in(folder.filePath(QStringLiteral("lied.abc")));
        if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            in.write(tune.data(), static_cast<qint64>(tune.size())) != static_cast<qint64>(tune.size()))
            Refuse(name, "es gibt keinen Platz für die Umwandlung der ABC-Noten");
        // Closed before the start, so that no text is still waiting in the buffer when abc2midi
        // reads the file.
        in.close();
        // Every verse uses the same file names. Were the last result still there, a run that
        // writes nothing would pass it off as its own.
        QFile::remove(folder.filePath(QStringLiteral("lied.mid")));
        // No shell: the program and its arguments as a list, in the private folder.
        QProcess abc2midi;
        abc2midi.setWorkingDirectory(folder.path());
        // abc2midi cannot wait for input, and its messages are discarded instead of gathering in
        // this process.
        abc2midi.setStandardInputFile(QProcess::nullDevice());
        abc2midi.setStandardOutputFile(QProcess::nullDevice());
        abc2midi.setStandardErrorFile(QProcess::nullDevice());
        abc2midi.start(program, {QStringLiteral("lied.abc"), QString::number(number), QStringLiteral("-o"),
                                 QStringLiteral("lied.mid")});
        // One deadline runs through all verses. The minimum of 1 ms keeps the wait valid once the
        // time is used up, and never hands Qt a -1, which means waiting without limit.
        if (!abc2midi.waitForStarted(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            Refuse(name, "das Programm abc2midi (Paket „abcmidi“) lässt sich nicht starten");
        if (!abc2midi.waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            abc2midi.kill();
            // Gives the killed process time to end before its QProcess object and the folder go
            // away.
            abc2midi.waitForFinished(1000);
            Refuse(name, "abc2midi ist mit diesen ABC-Noten nicht fertig geworden");
        }
        QFile out(folder.filePath(QStringLiteral("lied.mid")));
        // A file that is not empty counts as success; the exit code is not looked at.
        if (!out.open(QIODevice::ReadOnly) || out.size() == 0)
            Refuse(name, "abc2midi konnte diese ABC-Noten nicht in Musik umsetzen");
        // One byte past the limit is enough to show that a file exceeds it, without reading the
        // rest.
        const QByteArray midi = out.read(TMidiImporter::MostBytes + 1);
        runs.push_back({tune, std::string(midi.constData(), static_cast<std::size_t>(midi.size()))});
    }
    return runs;
}

} // namespace tirilo
