/*
 * Turns a file on disk into a song of the family's own book and carries out renaming, picture
 * changes and removal there. AddFile is the centre: it reads the bytes, picks an importer, imports
 * a song, lets Confirm settle title, note and picture, then stores the result through IOwnSongs.
 * Failures from reading, importing and storing end in a notice and a false result. Changed runs
 * only after the store has succeeded, so listeners see the new state. TLibraryOwnSongs at the end
 * carries the same operations over to the library, converting between text ids and TSongId.
 */
#include "SongAdding.h"

#include "base/Errors.h"
#include "system/Dialogs.h"
#include "system/FileChooser.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tirilo {

namespace {

constexpr const char* AddCaption = "Lied hinzufügen";
// The songs of a file tried one after the other until one can be read: a
// file whose songs all fail (abc2midi missing) is told at once.
constexpr std::ptrdiff_t MostTunesTried = 3;

std::string Quoted(const std::string& name)
{
    return "„" + name + "“";
}

std::string FileNameOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// "MIDI- und Karaoke-Dateien" of "MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)".
std::string FilterName(const std::string& filter)
{
    // Cuts at the first " (", so "Noten (*.abc)" gives "Noten"; a filter without that mark comes
    // back whole.
    const auto open = filter.find(" (");
    return open == std::string::npos ? filter : filter.substr(0, open);
}

} // namespace

QByteArray ReadOwnSongFile(const std::string& path, qint64 limit)
{
    const std::string name = Quoted(FileNameOf(path));
    QFile file(QString::fromStdString(path));
    const QFileInfo info(file);
    // The missing file and the folder are told apart before opening, because a failed open could
    // only give the general message.
    if (!info.exists())
        throw EInOutError("Die Datei " + name + " gibt es nicht (mehr).");
    if (info.isDir())
        throw EInOutError(name + " ist ein Ordner, keine Datei.");
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError("Die Datei " + name + " lässt sich nicht öffnen.");
    // One byte more than allowed tells a file that is too large without
    // reading all of it.
    QByteArray bytes = file.read(limit + 1);
    // A read that breaks off still returns the bytes it got, so the error state is asked before
    // the size; otherwise a cut-off file would pass as a short one.
    if (file.error() != QFileDevice::NoError)
        throw EInOutError("Die Datei " + name + " lässt sich nicht lesen.");
    // Exactly `limit` bytes are accepted: with a limit of 10, up to 11 are read, and only the
    // eleventh causes the refusal.
    if (bytes.size() > limit)
        throw EInOutError("Die Datei " + name + " ist zu groß für ein Lied.");
    return bytes;
}

QByteArray ReadPictureFile(const std::string& path)
{
    QByteArray bytes = ReadOwnSongFile(path, MaxPictureFileBytes);
    // The buffer works on `bytes` itself and makes no copy, so `bytes` must stay unchanged while
    // the reader is in use.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The format is found from the content, as a buffer has no file name: a GIF renamed to .png is
    // refused. Only the two accepted formats go on to be decoded, and a null image then means the
    // decoding failed.
    const QByteArray format = reader.format();
    const bool known = format == "jpeg" || format == "png";
    if (!known || reader.read().isNull())
        throw Exception("Das Bild " + Quoted(FileNameOf(path)) + " lässt sich nicht zeigen: Es ist kein JPEG- oder "
                        "PNG-Bild, oder es ist beschädigt.");
    return bytes;
}

std::vector<std::string> SongFileFilters(const std::vector<TImportFormat>& formats)
{
    std::vector<std::string> filters;
    if (formats.size() > 1) {
        std::string all = "Alle Lieddateien (";
        // `first` lives across both loops, so the blank also separates the endings of neighbouring
        // formats: .mid and .midi from one and .abc from the next give "Alle Lieddateien (*.mid
        // *.midi *.abc)".
        bool first = true;
        for (const TImportFormat& format : formats)
            for (const std::string& ending : format.Endings) {
                all += (first ? "*" : " *") + ending;
                first = false;
            }
        filters.push_back(all + ")");
    }
    for (const TImportFormat& format : formats)
        filters.push_back(format.DialogFilter);
    return filters;
}

std::string FirstSourceNote(const TImportedSong& song, const std::string& fileName)
{
    // Format "MIDI" and file "a.mid" give MIDI „a.mid“; without a format the bare name stands,
    // unquoted.
    return song.Format.empty() ? fileName : song.Format + " " + Quoted(fileName);
}

// The services hold references to the chooser, dialogs, songs and importer table, so those must
// outlive this object.
TSongAdding::TSongAdding(TSongAddingServices services) : services_(std::move(services)) {}

void TSongAdding::Tell(const std::string& caption, const std::string& text)
{
    services_.Dialogs.ShowNotice(caption, text);
}

bool TSongAdding::ChooseAndAdd()
{
    const std::string path = services_.Files.OpenFile("Lied-Datei wählen", Filters());
    // An empty path means that no file was chosen; it ends quietly, without a notice.
    return !path.empty() && AddFile(path);
}

std::vector<std::string> TSongAdding::Filters() const
{
    std::vector<TImportFormat> formats;
    for (const TImporter& importer : services_.Importers)
        formats.push_back(importer.Format);
    return SongFileFilters(formats);
}

bool TSongAdding::KnownEnding(const std::string& path) const
{
    // Judges by the name alone; the content is first looked at in AddFile, which can still refuse
    // the file.
    return std::any_of(services_.Importers.begin(), services_.Importers.end(),
                       [&](const TImporter& importer) { return HasEnding(path, importer.Format.Endings); });
}

bool TSongAdding::AddFile(const std::string& path)
{
    const std::string fileName = FileNameOf(path);
    TNewSong song;
    TTuneChoice tunes;
    try {
        song.KeptFile = ReadOwnSongFile(path, MaxSongFileBytes);
        const auto* data = reinterpret_cast<const std::uint8_t*>(song.KeptFile.constData());
        // A view into KeptFile, not a copy: KeptFile must not be changed while `bytes` is in use.
        const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(song.KeptFile.size()));
        const ISongImporter* importer = ImporterFor(services_.Importers, fileName, bytes);
        if (!importer) {
            std::string known;
            for (const TImporter& format : services_.Importers)
                known += (known.empty() ? "" : ", ") + FilterName(format.Format.DialogFilter);
            throw EImportError(ImportErrorText(fileName, "Tirilo liest " + known));
        }
        tunes.Tunes = importer->Tunes(bytes);
        // An empty tune list marks a file of one song, which is imported whole instead of by
        // number.
        if (tunes.Tunes.empty()) {
            song.Imported = importer->Import(bytes, fileName);
        } else {
            // A file of several songs offers them all, the first that can be
            // read shown first; when none can, the first one's reason is told.
            std::optional<std::string> refused;
            for (const TFileTune& tune : tunes.Tunes) {
                // Only EImportError moves on to the next tune; another exception leaves the loop
                // and ends the whole file in the outer handlers.
                try {
                    song.Imported = importer->ImportTune(bytes, fileName, tune.Number);
                    // Clears the reason of an earlier tune: if the first fails and the second can
                    // be read, the file counts as readable.
                    refused.reset();
                    break;
                } catch (const EImportError& e) {
                    if (!refused)
                        refused = e.Message();
                    // Counts by position in the list, not by tune.Number: the third tune has index
                    // 2, and 2 + 1 reaches the limit, so a fourth is not tried.
                    if (&tune - tunes.Tunes.data() + 1 >= MostTunesTried)
                        break;
                }
            }
            if (refused)
                throw EImportError(*refused);
        }
        // The lambda holds its own QByteArray, which shares the data and keeps it alive
        // independently of `song`, and builds a new view from it on each call. The importer is
        // held as a plain pointer and must still exist whenever Import is called.
        tunes.Import = [importer, kept = song.KeptFile, fileName](int number) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(kept.constData());
            return importer->ImportTune({data, static_cast<std::size_t>(kept.size())}, fileName, number);
        };
    } catch (const Exception& e) {
        Tell(AddCaption, e.Message());
        return false;
    } catch (const std::exception&) {
        // An importer's fault (or memory running out) is still only this file's.
        Tell(AddCaption, "Die Datei " + Quoted(fileName) + " lässt sich nicht als Lied lesen.");
        return false;
    }
    // Without a Confirm callback the song counts as not confirmed and nothing is stored.
    const std::optional<TAddSongChoice> choice =
        services_.Confirm ? services_.Confirm(song.Imported, fileName, tunes) : std::nullopt;
    if (!choice)
        return false;
    // Only the imported song is exchanged for the tune picked in the dialog; KeptFile remains the
    // complete file.
    if (choice->Tune)
        song.Imported = *choice->Tune;
    song.Title = choice->Title;
    song.SourceNote = choice->SourceNote;
    song.Picture = choice->Picture;
    song.PictureName = choice->PictureName;
    song.FileName = fileName;
    std::string id;
    try {
        id = services_.Songs.Add(song);
    } catch (const Exception& e) {
        Tell(AddCaption, e.Message());
        return false;
    }
    // Called outside the try block, so an error raised by the listener is not reported as a failed
    // adding.
    if (services_.Changed)
        services_.Changed(id);
    return true;
}

bool TSongAdding::Rename(const std::string& id, const std::string& title)
{
    // Blanks around the title are dropped, "  Abendlied " becoming "Abendlied"; a title of blanks
    // alone changes nothing and shows no notice.
    const QString trimmed = QString::fromStdString(title).trimmed();
    if (trimmed.isEmpty())
        return false;
    try {
        services_.Songs.Rename(id, trimmed.toStdString());
    } catch (const Exception& e) {
        Tell("Lied umbenennen", e.Message());
        return false;
    }
    if (services_.Changed)
        services_.Changed(id);
    return true;
}

bool TSongAdding::NewPicture(const std::string& id)
{
    const std::string path = services_.Files.OpenFile("Neues Bild wählen", {PictureFilter});
    if (path.empty())
        return false;
    try {
        // The picture is read and checked before SetPicture is entered, so a file that cannot be
        // shown leaves the song's picture as it was.
        services_.Songs.SetPicture(id, ReadPictureFile(path), FileNameOf(path));
    } catch (const Exception& e) {
        Tell("Neues Bild", e.Message());
        return false;
    }
    if (services_.Changed)
        services_.Changed(id);
    return true;
}

bool TSongAdding::Remove(const std::string& id)
{
    // The id stands in for the title in the question and the notice when the book has no song of
    // that id.
    std::string title = id;
    for (const TBookTitle& song : services_.Songs.Titles())
        if (song.Id == id)
            title = song.Title;
    if (!services_.Dialogs.Ask("Lied löschen",
                               Quoted(title) + " aus „" + OwnBookTitle + "“ löschen? Es wird in den Papierkorb gelegt.",
                               "Löschen", "Behalten"))
        return false;
    TRemoval removal;
    try {
        removal = services_.Songs.Remove(id);
    } catch (const Exception& e) {
        // A removal can fail by its result or by an exception; putting the exception's text into
        // the message lets one notice serve both.
        removal.Message = e.Message();
    }
    // The listener gets an empty id, as the song is gone, and runs before the notice is shown.
    if (removal.Removed && services_.Changed)
        services_.Changed({});
    Tell("Lied löschen", removal.Removed ? Quoted(title) + " wurde in den Papierkorb gelegt." : removal.Message);
    return removal.Removed;
}

std::vector<TBookTitle> TLibraryOwnSongs::Titles() const
{
    // Built anew from the book on each call, so the list is a snapshot and does not follow later
    // changes.
    std::vector<TBookTitle> titles;
    for (const TSong& song : library_.OwnBook().Songs)
        titles.push_back({song.Id.Text(), song.Title});
    return titles;
}

std::string TLibraryOwnSongs::Add(const TNewSong& song)
{
    return library_.Add(song).Text();
}

void TLibraryOwnSongs::Rename(const std::string& id, const std::string& title)
{
    library_.Rename(TSongId(id), title);
}

void TLibraryOwnSongs::SetPicture(const std::string& id, const QByteArray& picture, const std::string& pictureName)
{
    library_.SetPicture(TSongId(id), picture, pictureName);
}

TRemoval TLibraryOwnSongs::Remove(const std::string& id)
{
    return library_.Remove(TSongId(id));
}

} // namespace tirilo
