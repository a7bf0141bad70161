/*
 * Parses the songbook's JSON index into TSheetIndex and builds the names under which a song's
 * engraving and MusicXML are stored. FromJson checks the header before it reads the songs, because
 * the shift range found there decides which key names each song must have. Each failed check ends
 * in Broken, so a caller gets a complete index or an exception.
 */
#include "SheetIndex.h"

#include "base/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tirilo {

namespace {
[[noreturn]] void Broken(const QString& what)
{
    throw Exception(("Liederheft-Verzeichnis beschädigt: " + what).toStdString());
}

// Zero has no sign while the other shifts carry one: 2 gives "+2" and -3 gives "-3". The index's
// key names and the resource names both depend on this spelling.
QString ShiftName(int shift)
{
    return shift == 0 ? QStringLiteral("0") : QString::asprintf("%+d", shift);
}
} // namespace

TSheetIndex TSheetIndex::FromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A failed parse yields a null document, so this test covers bad JSON as well as a root that
    // is no object.
    if (!doc.isObject())
        Broken(error.errorString());
    const QJsonObject root = doc.object();
    TSheetIndex index;
    index.Songbook = root["songbook"].toString();
    const QJsonArray shifts = root["shifts"].toArray();
    // Past the array's end at() gives an undefined value and toInt() makes it 0, so a missing
    // range allows only shift 0.
    index.MinShift = shifts.at(0).toInt();
    index.MaxShift = shifts.at(1).toInt();
    index.WidthMm = root["width_mm"].toDouble();
    index.CoverPicture = root["cover"].toObject()["picture"].toString();
    // The range has to contain 0, the shift that AllSongs chooses.
    if (index.Songbook.isEmpty() || index.MinShift > 0 || index.MaxShift < 0 || index.WidthMm <= 0)
        Broken("Kopf");
    for (const QJsonValue& v : root["songs"].toArray()) {
        const QJsonObject o = v.toObject();
        TSheetSong song;
        song.Number = o["number"].toInt();
        song.Title = o["title"].toString();
        song.Metre = o["metre"].toString();
        song.Tempo = o["tempo"].toInt();
        song.Picture = o["picture"].toString();
        const QJsonObject keys = o["keys"].toObject();
        for (int shift = index.MinShift; shift <= index.MaxShift; ++shift) {
            const QString name = keys[ShiftName(shift)].toString();
            if (name.isEmpty())
                Broken(QString("Lied %1 ohne Tonart für %2").arg(song.Number).arg(shift));
            song.KeyNames[shift] = name;
        }
        for (const QJsonValue& verse : o["verses"].toArray()) {
            std::vector<QString> lines;
            for (const QJsonValue& line : verse.toArray())
                lines.push_back(line.toString());
            song.Verses.push_back(std::move(lines));
        }
        if (song.Number <= 0 || song.Title.isEmpty() || song.Verses.empty() || song.Tempo <= 0)
            Broken(QString("Lied %1").arg(song.Number));
        index.Songs.push_back(std::move(song));
    }
    if (index.Songs.empty())
        Broken("keine Lieder");
    return index;
}

const TSheetSong* TSheetIndex::Find(int number) const
{
    for (const TSheetSong& s : Songs)
        if (s.Number == number)
            return &s;
    return nullptr;
}

QString EngravingName(int number, int shift)
{
    return QString("S%1K%2.svg").arg(number).arg(ShiftName(shift));
}

QString MusicXmlName(int number, int shift)
{
    return QString("S%1K%2.musicxml").arg(number).arg(ShiftName(shift));
}

} // namespace tirilo
