/*
 * Reads and writes the "key=value" text that describes an own song, and makes outside text fit for
 * it. Parsing and writing both pass their values through OneLineText, so a title with a line break
 * cannot start a second key. A damaged line, encoding or melody channel refuses the whole index,
 * while a bad tune number or kept file name is only dropped.
 */
#include "library/SongIndex.h"

#include "base/Cp1252.h"

#include <QString>
#include <QByteArrayList>
#include <QStringDecoder>

#include <charconv>

namespace tirilo {

namespace {

bool ValidUtf8(const QByteArray& bytes)
{
    // Stateless, so that a character cut off at the end counts as an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion to QString is what runs the decoder. Without
    // this variable hasError() would have nothing to report.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool IsImportedName(const std::string& name)
{
    constexpr std::string_view stem = "import.";
    if (name.size() <= stem.size() || name.size() > stem.size() + 5 || name.compare(0, stem.size(), stem) != 0)
        return false;
    // With neither a slash nor a second dot, the name cannot lead out of the song's folder.
    for (std::size_t i = stem.size(); i < name.size(); ++i)
        if (!((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= '0' && name[i] <= '9')))
            return false;
    return true;
}

constexpr const char* Header = "# Tirilo: ein eigenes Lied\n";

} // namespace

std::string OneLineText(const std::string& text, int maxChars)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    QString s = ValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromStdString(Cp1252ToUtf8(text));
    // Done before the trimming, so that control characters at the ends go away with the spaces.
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    s = s.trimmed();
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two. A cut through such a pair at 200 leaves 199 units.
    if (s.size() > maxChars) {
        s.truncate(maxChars);
        // Not half a surrogate pair.
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
        // The cut may have fallen just after a space.
        s = s.trimmed();
    }
    return s.toStdString();
}

std::optional<TSongIndex> ParseSongIndex(const QByteArray& bytes, std::string& problem)
{
    if (bytes.size() > MaxSongIndexBytes) {
        problem = "die Liste des Liedes ist zu groß";
        return std::nullopt;
    }
    if (!ValidUtf8(bytes)) {
        problem = "die Liste des Liedes ist beschädigt";
        return std::nullopt;
    }
    TSongIndex index;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        // The first '=' divides the line, so a value may hold more of them: "quelle=a=b" gives
        // "a=b". Both a missing '=' (-1) and an empty key (0) count as damage.
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) {
            problem = "die Liste des Liedes ist beschädigt";
            return std::nullopt;
        }
        const std::string key = line.left(eq).trimmed().toStdString();
        const std::string value = OneLineText(line.mid(eq + 1).toStdString());
        // A key that matches no branch is passed over, and of a repeated key the last line wins.
        if (key == "titel") {
            index.Title = value;
        } else if (key == "quelle") {
            index.SourceNote = value;
        } else if (key == "format") {
            index.Format = value;
        } else if (key == "datei") {
            index.FileName = value;
        } else if (key == "datum") {
            index.Date = value;
        } else if (key == "import") {
            index.KeptFile = value;
        } else if (key == "bild") {
            index.DefaultPicture = value == "standard";
        } else if (key == "liednummer") {
            // A damaged number only loses the choice of the tune: the first is taken.
            int tune = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), tune);
            // from_chars stops at the first character that is no digit, so the end has to be
            // checked too: "12a" reads as 12 but leaves the "a", and the tune becomes 0.
            index.Tune = error == std::errc() && end == value.data() + value.size() && tune > 0 ? tune : 0;
        } else if (key == "melodiekanal") {
            int channel = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), channel);
            // -1 is let through because WriteSongIndex writes it when no channel is set. An empty
            // value is refused.
            if (error != std::errc() || end != value.data() + value.size() || channel < -1 || channel > 15) {
                problem = "die Liste des Liedes nennt einen ungültigen Melodiekanal";
                return std::nullopt;
            }
            index.MelodyChannel = channel;
        }
    }
    // The only name in the folder the index gives: never a path.
    if (index.KeptFile != "import" && !IsImportedName(index.KeptFile))
        index.KeptFile.clear();
    // Checked after the loop, since the keys may come in any order. A title of nothing but spaces
    // has been trimmed to empty by now.
    if (index.Title.empty()) {
        problem = "die Liste des Liedes nennt keinen Titel";
        return std::nullopt;
    }
    return index;
}

// The index needs a title: one with an empty title is written without complaint, but
// ParseSongIndex refuses it.
QByteArray WriteSongIndex(const TSongIndex& index)
{
    std::string text = Header;
    const auto line = [&](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += OneLineText(value);
        text += '\n';
    };
    line("titel", index.Title);
    line("quelle", index.SourceNote);
    line("format", index.Format);
    line("datei", index.FileName);
    line("datum", index.Date);
    line("melodiekanal", std::to_string(index.MelodyChannel));
    line("import", index.KeptFile);
    // This line and the next are left out at their defaults, which ParseSongIndex gives to a
    // missing key.
    if (index.Tune > 0)
        line("liednummer", std::to_string(index.Tune));
    if (index.DefaultPicture)
        line("bild", "standard");
    return QByteArray::fromStdString(text);
}

} // namespace tirilo
