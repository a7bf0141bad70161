/*
 * Makes the songs of both books and carries each change of the own book through to the disk. A
 * song in memory holds its texts and a Read function that fetches melody or pictures when asked.
 * The own book is loaded once, by the first method that needs it, and every change calls LoadOwn
 * before it touches own_. Changes go to the disk first and to own_ afterwards; Changed comes last.
 * Failures of the file layer arrive as exceptions and leave as German sentences in ELibraryError,
 * except in Remove, which returns its message.
 */
#include "library/Library.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "library/LibraryErrors.h"
#include "library/SongIndex.h"
#include "library/SongPictures.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tirilo {

namespace {

// These names tie reading, writing and cleaning together: CleanLeftover keeps a folder that holds
// a name it does not know, so a further file written by Add has to be listed there too.
constexpr const char* IndexFile = "lied.txt";
constexpr const char* MelodyFile = "melodie.mid";
constexpr const char* PictureFile = "bild.jpg";
constexpr const char* LargePictureFile = "bild-gross.jpg";
constexpr const char* PreviewFile = "vorschau.jpg";
// A new index or picture is written under this ending and renamed over the old one.
constexpr const char* NewEnding = ".neu";
// Melodies larger than this are not read (bytes): the importers refuse larger files.
constexpr qint64 MaxMelodyBytes = 64 << 20;
// Stands in when neither the given title, the imported one nor the file name leaves any text.
constexpr const char* FallbackTitle = "Mein Lied";

std::string Quoted(const std::string& text)
{
    return "„" + text + "“";
}

// Cuts spaces only, no tabs or line ends. For "Alle meine Entchen " the first other character is
// at 0 and the last at 17, so 17 - 0 + 1 = 18 characters stay; a text of nothing but spaces gives
// an empty string.
std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The preview is drawn at twice its size and scaled down smoothly, which gives finer edges than
// drawing it small. The aspect ratio can be ignored because both sides shrink by the same factor.
QByteArray DefaultPicture(const std::string& title, TSongPart part)
{
    if (part == TSongPart::Preview)
        return EncodeJpeg(DrawDefaultPicture(title, SongPreviewSize * 2)
                              .scaled(SongPreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return EncodeJpeg(DrawDefaultPicture(title, SongPictureSize));
}

// The name the picture caches keep a file's drawing under: its path and
// the picture's version, so that a new picture is drawn anew. Not looked
// up on the disk: a missing file is drawn as the default picture when read.
std::string CacheName(const std::string& path, int version)
{
    return path + "#" + std::to_string(version);
}

// Raises EInOutError for a missing, oversized or unreadable file. `what` begins the German
// sentence, so it has to be a subject in the singular that fits before "fehlt".
QByteArray ReadFile(const std::string& path, qint64 limit, const std::string& what)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(what + " fehlt");
    if (file.size() > limit)
        throw EInOutError(what + " ist zu groß");
    // The size was checked above, but the file may grow in between; the bound keeps the read to
    // one byte over the limit at most.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(what + " kann nicht gelesen werden");
    return bytes;
}

// A path that ends in '/' gives an empty name, one without '/' comes back whole.
std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "import.kar" for "lied.KAR"; "import" for a name without a plain ending.
std::string ImportedName(const std::string& fileName)
{
    const auto dot = fileName.find_last_of('.');
    // A name whose only dot comes first, such as ".kar", counts as a name without an ending.
    if (dot == std::string::npos || dot == 0)
        return "import";
    std::string ending;
    for (char c : fileName.substr(dot + 1)) {
        // Lower case is made by hand for ASCII, independent of the locale. A byte of an umlaut
        // lies outside both ranges below and makes the whole name plain "import".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return "import";
        ending += c;
    }
    // Up to five characters pass: "midi" gives "import.midi", "abcdef" gives "import". Whichever
    // way is taken, the name starts with "import", which CleanLeftover relies on.
    if (ending.empty() || ending.size() > 5)
        return "import";
    return "import." + ending;
}

// Cuts at the last dot only: "lied.neu.mid" gives "lied.neu", while ".mid" stays as it is.
std::string StemOf(const std::string& fileName)
{
    const auto dot = fileName.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool ProcessAlive(long pid)
{
    // To kill, zero and negative numbers mean process groups, so they must not get through.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // does but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// What a crashed import left: removed only when it is plainly ours (a
// writer that is gone, nothing in it but the files a song is made of).
void CleanLeftover(const QFileInfo& entry, ILibraryFiles& files)
{
    const QString name = entry.fileName();
    // What follows the prefix is id, process number and counter, joined by '-'. The id may contain
    // '-' itself, so the number is counted from the end: "kuckuck-2-4711-1" has four parts, and
    // the last but one is 4711.
    const QStringList parts = name.mid(static_cast<qsizetype>(std::strlen(TLibrary::TempPrefix))).split('-');
    if (parts.size() < 3)
        return;
    bool ok = false;
    const long pid = parts[parts.size() - 2].toLong(&ok);
    // While a process of that number runs, the folder may still be in the making, perhaps by a
    // second songbook. It then stays until a later reading.
    if (!ok || ProcessAlive(pid))
        return;
    const QDir dir(entry.absoluteFilePath());
    // Hidden and system entries are listed as well, since a file left out here would be deleted
    // unseen with the folder.
    for (const QFileInfo& file : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const std::string n = file.fileName().toStdString();
        const bool known = n == IndexFile || n == MelodyFile || n == PictureFile || n == LargePictureFile
            || n == PreviewFile
            || n.rfind("import", 0) == 0;
        // One unknown name, link or subfolder is enough to keep the whole folder.
        if (!known || file.isSymLink() || !file.isFile())
            return;
    }
    files.RemoveFolder(entry.absoluteFilePath().toStdString());
}

// Together with the process number it gives each Add within a process a temporary folder name of
// its own.
std::atomic<int> tempCounter{0};

} // namespace

// Loads nothing itself: the song gets its names and a reader, and the resources are looked up when
// Read is called.
TSong BuiltInSong(const TCatalogueEntry& entry, TResourceReader resource)
{
    if (!resource)
        resource = [](const std::string& name) { return LoadResource(name); };
    TSong song;
    song.Id = entry.Number;
    song.Title = std::string(entry.Caption);
    song.Book = BuiltInBookTitle;
    song.VersePauses = entry.Number != BuiltInSongWithoutVersePause;
    song.PictureName = SongPictureName(entry.Number);
    song.PreviewName = SongPreviewName(entry.Number);
    // The reader holds copies of the number, the title and the resource function, so it does not
    // depend on `entry`, which may be a temporary. The title is trimmed for drawing, while
    // song.Title keeps the caption's outer spaces.
    song.Read = [number = entry.Number, title = Trimmed(entry.Caption), resource](TSongPart part) {
        switch (part) {
        case TSongPart::Melody:
            // There is no substitute for a melody: EResNotFound goes on to the caller, whereas a
            // missing picture is drawn below.
            return resource(SongMelodyName(number));
        case TSongPart::Picture:
        case TSongPart::Preview:
            try {
                return resource(part == TSongPart::Picture ? SongPictureName(number) : SongPreviewName(number));
            } catch (const EResNotFound&) {
                return DefaultPicture(title, part);
            }
        }
        return QByteArray();
    };
    return song;
}

TSong BuiltInSong(int number, TResourceReader resource)
{
    if (const TCatalogueEntry* entry = FindCatalogueEntry(number))
        return BuiltInSong(*entry, std::move(resource));
    // The entry lives only for this call, which is enough because the song copies what it needs
    // from it. Number 7, for example, gives a song with Id 7 and an empty title.
    return BuiltInSong(TCatalogueEntry{number, "", 0, 0, 0}, std::move(resource));
}

// Checks the index and that a melody is there, and leaves the pictures unchecked because the
// reader can draw them. On failure `problem` holds a clause that callers put into a longer
// sentence, so it has no full stop.
std::optional<TSong> ReadOwnSong(const std::string& folder, const std::string& id, std::string& problem,
                                 int pictureVersion)
{
    QFile indexFile(QString::fromStdString(folder + "/" + IndexFile));
    if (!indexFile.open(QIODevice::ReadOnly)) {
        problem = std::string("die Liste des Liedes (") + IndexFile + ") fehlt";
        return std::nullopt;
    }
    // One byte over the limit is enough to tell an oversized index by its length, without loading
    // the rest.
    const QByteArray bytes = indexFile.read(MaxSongIndexBytes + 1);
    if (indexFile.error() != QFileDevice::NoError) {
        problem = std::string("die Liste des Liedes (") + IndexFile + ") kann nicht gelesen werden";
        return std::nullopt;
    }
    const std::optional<TSongIndex> index = ParseSongIndex(bytes, problem);
    if (!index)
        return std::nullopt;
    const QFileInfo melody(QString::fromStdString(folder + "/" + MelodyFile));
    // An empty melody file counts as missing, so such a song is refused here and not when it is
    // opened.
    if (!melody.isFile() || melody.size() == 0) {
        problem = std::string("die Melodie (") + MelodyFile + ") fehlt";
        return std::nullopt;
    }
    TSong song;
    // The id is the folder's name. Rename, SetPicture and Remove form the path again from folder_
    // and the id, so the two must stay equal.
    song.Id = TSongId(id);
    song.Title = index->Title;
    song.Book = OwnBookTitle;
    song.Origin = {index->Format, index->FileName, index->SourceNote, index->Date, index->Tune, index->KeptFile};
    song.Folder = folder;
    song.MelodyChannel = index->MelodyChannel;
    // Drawn from the large picture (the scaled pages ask for the size they show).
    song.PictureName = CacheName(folder + "/" + LargePictureFile, pictureVersion);
    song.PreviewName = CacheName(folder + "/" + PreviewFile, pictureVersion);
    // The reader goes to the disk at each call and keeps its own copy of the title. After a change
    // of title the song therefore needs a new reader, which Rename gets by reading the song again.
    song.Read = [folder, title = index->Title](TSongPart part) {
        switch (part) {
        case TSongPart::Melody:
            return ReadFile(folder + "/" + MelodyFile, MaxMelodyBytes, "Die Melodie von " + Quoted(title));
        case TSongPart::Picture:
        case TSongPart::Preview: {
            const std::string path = folder + "/" + (part == TSongPart::Picture ? PictureFile : PreviewFile);
            QFile file(QString::fromStdString(path));
            // The melody's limit of 64 << 20 = 67108864 bytes serves for pictures too. A missing,
            // larger or empty file raises nothing but leads to the drawn picture below.
            if (file.open(QIODevice::ReadOnly) && file.size() <= MaxMelodyBytes) {
                const QByteArray bytes = file.readAll();
                if (!bytes.isEmpty())
                    return bytes;
            }
            return DefaultPicture(title, part);
        }
        }
        return QByteArray();
    };
    return song;
}

// files_ is initialised from ownFiles_.get(), so ownFiles_ has to stay declared before files_ in
// the class. A `files` passed in is not owned and must outlive the library.
TLibrary::TLibrary(std::string ownFolder, ILibraryFiles* files)
    : folder_(std::move(ownFolder)), ownFiles_(files ? nullptr : std::make_unique<TLibraryFiles>()),
      files_(files ? files : ownFiles_.get())
{
    builtIn_.Title = BuiltInBookTitle;
    own_.Title = OwnBookTitle;
    // Cheap enough for the start: this copies texts and sets up readers, but loads no resource.
    for (const TCatalogueEntry& entry : Catalogue)
        builtIn_.Songs.push_back(BuiltInSong(entry));
    // Nothing to read without a folder.
    ownLoaded_ = folder_.empty();
}

TLibrary::~TLibrary() = default;

std::string TLibrary::DefaultFolder()
{
    const QByteArray chosen = qgetenv("TIRILO_LIBRARY_DIR");
    // A variable that is set but empty counts as not set.
    if (!chosen.isEmpty())
        return chosen.toStdString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data.isEmpty() ? QDir::homePath() + "/.local/share" : data).toStdString() + "/tirilo/lieder";
}

const TBook& TLibrary::OwnBook() const
{
    LoadOwn();
    return own_;
}

const std::vector<std::string>& TLibrary::Notices() const
{
    LoadOwn();
    return notices_;
}

const TSong* TLibrary::Find(const TSongId& id) const
{
    // Built-in numbers are answered without reading the own book, so looking one up does not touch
    // the library's folder.
    if (const std::optional<int> number = id.BuiltInNumber()) {
        for (const TSong& song : builtIn_.Songs)
            if (song.Number() == *number)
                return &song;
        return nullptr;
    }
    LoadOwn();
    for (const TSong& song : own_.Songs)
        if (song.Id == id)
            return &song;
    return nullptr;
}

// Fills own_ and notices_ from the folder. It is const because the reading methods start it too,
// which is why those members are mutable.
void TLibrary::LoadOwn() const
{
    if (ownLoaded_)
        return;
    // Set before the reading, so a missing or unreadable folder is not tried again. Later changes
    // made through this object update own_ themselves.
    ownLoaded_ = true;
    const QDir dir(QString::fromStdString(folder_));
    // A folder that does not exist yet is the normal state before the first own song and gives no
    // notice.
    if (!dir.exists())
        return;
    if (!dir.isReadable()) {
        notices_.push_back("Der Ordner " + Quoted(OneLineText(folder_)) + " mit den eigenen Liedern kann nicht "
                           "gelesen werden; " + OwnBookTitle + " bleibt leer.");
        return;
    }
    // Hidden folders have to be listed, because the temporary ones begin with a dot. Sorting by
    // name gives the notices a steady order.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string name = entry.fileName().toStdString();
        if (name.rfind(TempPrefix, 0) == 0) {
            // A link is passed over, since cleaning would look into the folder it points to.
            if (!entry.isSymLink())
                CleanLeftover(entry, *files_);
            continue;
        }
        if (name.front() == '.')
            continue;
        std::string problem;
        std::optional<TSong> song;
        // The name is checked before it becomes an id, because ids are later joined into paths for
        // writing and for the trash.
        if (entry.isSymLink() || !IsOwnSongId(name))
            problem = "der Ordner ist keiner, den Tirilo für ein Lied angelegt hat";
        else
            song = ReadOwnSong(entry.absoluteFilePath().toStdString(), name, problem);
        if (song)
            own_.Songs.push_back(std::move(*song));
        else
            notices_.push_back("Das Lied im Ordner " + Quoted(OneLineText(name)) + " wird übersprungen: " + problem
                               + ". Der Ordner bleibt, wie er ist.");
    }
    SortOwn();
}

// Moves all songs out of own_ and back in. A reference into own_.Songs may name another song
// afterwards, so callers must be done with theirs before.
void TLibrary::SortOwn() const
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Lied 2" comes before "Lied 10".
    collator.setNumericMode(true);
    // The titles are converted to QString once per song here, not at each comparison.
    std::vector<std::pair<QString, TSong>> keyed;
    keyed.reserve(own_.Songs.size());
    for (TSong& song : own_.Songs)
        keyed.emplace_back(QString::fromStdString(song.Title), std::move(song));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a.first, b.first);
        // Equal titles are ordered by id, so their order does not depend on when they were added.
        return order != 0 ? order < 0 : a.second.Id < b.second.Id;
    });
    own_.Songs.clear();
    for (auto& [key, song] : keyed)
        own_.Songs.push_back(std::move(song));
}

// Tries "kuckuck", then "kuckuck-2", "kuckuck-3" and so on.
TSongId TLibrary::FreeId(const std::string& stem) const
{
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
        // Both places count: the disk also knows folders that were skipped or made by another
        // program, the book also knows a song whose folder has vanished meanwhile.
        const bool taken = std::any_of(own_.Songs.begin(), own_.Songs.end(),
                                       [&](const TSong& song) { return song.Id.Text() == candidate; })
            || QFileInfo::exists(QString::fromStdString(folder_ + "/" + candidate));
        if (!taken)
            return TSongId(candidate);
    }
}

// `action` is the German infinitive that ends the sentence, such as "umbenennen". The reference
// holds until own_.Songs is next changed or sorted.
TSong& TLibrary::OwnSong(const TSongId& id, const char* action)
{
    if (id.BuiltInNumber())
        throw ELibraryError(std::string("Die Lieder von Tirilo selbst lassen sich nicht ") + action);
    LoadOwn();
    for (TSong& song : own_.Songs)
        if (song.Id == id)
            return song;
    throw ELibraryError("In Meine Lieder gibt es kein Lied " + Quoted(OneLineText(id.Text())));
}

// Checks and prepares everything in memory, writes a temporary folder, renames it into place and
// reads the song back from there. Until the rename succeeds, a failure removes the temporary
// folder and leaves own_ alone.
TSongId TLibrary::Add(const TNewSong& added)
{
    if (folder_.empty())
        throw ELibraryError("Für eigene Lieder ist kein Ordner da");
    LoadOwn();
    const std::string fileName = OneLineText(BaseName(added.FileName));
    // The source is chosen by the raw texts. If OneLineText then leaves nothing of it, the title
    // becomes FallbackTitle and not the next source.
    std::string title = OneLineText(!added.Title.empty() ? added.Title
                                    : !added.Imported.Title.empty() ? added.Imported.Title
                                                                     : StemOf(fileName));
    if (title.empty())
        title = FallbackTitle;
    const std::string refused = Quoted(title) + " kann nicht in " + OwnBookTitle + " aufgenommen werden: ";
    if (added.Imported.Melody.empty())
        throw ELibraryError(refused + "das Lied hat keine Melodie");
    // Read before anything is written: a picture that cannot be read changes nothing.
    const TSongPictures pictures = MakeSongPictures(added.Picture, OneLineText(BaseName(added.PictureName)), title);
    TSongIndex index;
    index.Title = title;
    index.SourceNote = added.SourceNote;
    index.Format = added.Imported.Format;
    index.FileName = fileName;
    index.Date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // Channels 0 to 15 are kept; any other value, such as 16, becomes -1.
    index.MelodyChannel = added.Imported.MelodyChannel >= 0 && added.Imported.MelodyChannel <= 15
        ? added.Imported.MelodyChannel
        : -1;
    index.KeptFile = ImportedName(fileName);
    index.Tune = std::max(0, added.Imported.Tune);
    // Rename reads this flag to decide whether the pictures have to be drawn again with the new
    // title.
    index.DefaultPicture = added.Picture.isEmpty();

    TSongId id = FreeId(SongIdStem(title));
    std::string place = folder_ + "/" + id.Text();
    // CleanLeftover takes this name apart, so the order id, process number, counter must stay. The
    // folder lies beside its target so that the rename stays within one file system.
    const std::string temp = folder_ + "/" + TempPrefix + id.Text() + "-" + std::to_string(::getpid()) + "-"
        + std::to_string(++tempCounter);
    try {
        files_->MakeFolders(folder_);
        files_->MakeFolders(temp);
        files_->WriteNew(temp + "/" + MelodyFile, QByteArray::fromStdString(added.Imported.Melody));
        files_->WriteNew(temp + "/" + index.KeptFile, added.KeptFile);
        files_->WriteNew(temp + "/" + PictureFile, pictures.Picture);
        files_->WriteNew(temp + "/" + LargePictureFile, pictures.Large);
        files_->WriteNew(temp + "/" + PreviewFile, pictures.Preview);
        files_->WriteNew(temp + "/" + IndexFile, WriteSongIndex(index));
        // The files are synced one by one as they are written; this secures their names in the
        // folder. Without it a power cut after the rename could show a song with files missing.
        files_->SyncFolder(temp);
        // Another program (tirilo-tool, a second songbook) may have taken the
        // name since it was chosen: the next free one then.
        for (int tries = 0;; ++tries) {
            try {
                files_->RenameFolder(temp, place);
                break;
            } catch (const EInOutError&) {
                // Only a name that is taken is worth another try. With `tries` at 0, 1 and 2 a new
                // name is chosen, at 3 the error goes on: four attempts in all.
                if (tries == 3 || !QFileInfo::exists(QString::fromStdString(place)))
                    throw;
                id = FreeId(SongIdStem(title));
                place = folder_ + "/" + id.Text();
            }
        }
    } catch (const std::exception& e) {
        files_->RemoveFolder(temp);
        throw ELibraryError(refused + e.what() + ". " + OwnBookTitle + " ist unverändert");
    }
    try {
        files_->SyncFolder(folder_);
    } catch (const std::exception&) {
        // The song is in place; only a power cut in the next moments could lose it.
    }
    std::string problem;
    // Reading the song back puts it through the same checks as at the next start, and its reader
    // points to the final folder.
    std::optional<TSong> song = ReadOwnSong(place, id.Text(), problem);
    if (!song)
        throw ELibraryError(refused + problem);
    own_.Songs.push_back(std::move(*song));
    SortOwn();
    if (Changed)
        Changed();
    return id;
}

// Changes the title in the index and in memory; the folder and the id keep the name they got from
// the first title.
void TLibrary::Rename(const TSongId& id, const std::string& newTitle)
{
    TSong& song = OwnSong(id, "umbenennen");
    const std::string title = OneLineText(newTitle);
    if (title.empty())
        throw ELibraryError("Ein Lied braucht einen Titel");
    const std::string place = folder_ + "/" + id.Text();
    // Formed now, while song.Title is still the old title the user knows.
    const std::string refused = Quoted(song.Title) + " kann nicht umbenannt werden: ";
    std::string problem;
    std::optional<TSongIndex> index;
    try {
        // ReadFile reports by exception and ParseSongIndex through `problem`; both ways end in the
        // one check below.
        index = ParseSongIndex(ReadFile(place + "/" + IndexFile, MaxSongIndexBytes, "die Liste des Liedes"), problem);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!index)
        throw ELibraryError(refused + problem);
    index->Title = title;
    const std::string fresh = place + "/" + IndexFile + NewEnding;
    try {
        // A file left by an interrupted change would make WriteNew fail, since it refuses existing
        // names.
        files_->RemoveFile(fresh);
        files_->WriteNew(fresh, WriteSongIndex(*index));
        // From here on the rename holds; before it, the old index is still untouched.
        files_->ReplaceFile(fresh, place + "/" + IndexFile);
    } catch (const std::exception& e) {
        files_->RemoveFile(fresh);
        throw ELibraryError(refused + e.what());
    }
    song.Title = title;
    // The default picture shows the new title. Where it cannot be drawn
    // anew the song keeps the old one: the new title is what matters.
    if (index->DefaultPicture) {
        try {
            WritePictures(place, MakeSongPictures({}, {}, title));
        } catch (const std::exception&) {
        }
    }
    // Read anew: the pictures' cache names change with the version.
    std::optional<TSong> reread = ReadOwnSong(place, id.Text(), problem, ++pictureVersion_);
    // If the folder cannot be read back, the song stays in the book with the title set above.
    if (reread)
        song = std::move(*reread);
    SortOwn();
    if (Changed)
        Changed();
}

// New bytes go into a ".neu" file first, so each of the three names shows either its old or its
// new picture, whole.
void TLibrary::WritePictures(const std::string& place, const TSongPictures& pictures)
{
    try {
        for (const auto& [file, bytes] : {std::pair{PictureFile, &pictures.Picture},
                                          {LargePictureFile, &pictures.Large}, {PreviewFile, &pictures.Preview}}) {
            const std::string fresh = place + "/" + file + NewEnding;
            files_->RemoveFile(fresh);
            files_->WriteNew(fresh, *bytes);
            files_->ReplaceFile(fresh, place + "/" + file);
        }
    } catch (const std::exception&) {
        // Names already moved into place no longer exist under this ending, and removing them does
        // nothing.
        for (const char* file : {PictureFile, LargePictureFile, PreviewFile})
            files_->RemoveFile(place + "/" + file + NewEnding);
        throw;
    }
}

void TLibrary::SetPicture(const TSongId& id, const QByteArray& picture, const std::string& pictureName)
{
    TSong& song = OwnSong(id, "ändern");
    // Runs before any writing, so a picture that is refused raises here with the files untouched.
    const TSongPictures pictures = MakeSongPictures(picture, OneLineText(BaseName(pictureName)), song.Title);
    const std::string place = folder_ + "/" + id.Text();
    try {
        WritePictures(place, pictures);
    } catch (const std::exception& e) {
        throw ELibraryError("Das Bild von " + Quoted(song.Title) + " kann nicht gespeichert werden: " + e.what());
    }
    std::string problem;
    // Whether the pictures are the default ones: a later rename draws them anew.
    const std::string fresh = place + "/" + IndexFile + NewEnding;
    try {
        std::optional<TSongIndex> index =
            ParseSongIndex(ReadFile(place + "/" + IndexFile, MaxSongIndexBytes, "die Liste des Liedes"), problem);
        // The index is written only when the flag flips. A photo in place of a photo compares
        // false with false and leaves it alone; going back to the default compares false with true
        // and writes it.
        if (index && index->DefaultPicture != picture.isEmpty()) {
            index->DefaultPicture = picture.isEmpty();
            files_->RemoveFile(fresh);
            files_->WriteNew(fresh, WriteSongIndex(*index));
            files_->ReplaceFile(fresh, place + "/" + IndexFile);
        }
    } catch (const std::exception&) {
        // The picture is changed; only a later rename may miss drawing it anew.
        files_->RemoveFile(fresh);
    }
    // The raised version changes the cache names, for example from "bild-gross.jpg#1" to
    // "bild-gross.jpg#2", so a cached drawing of the old picture is not shown again.
    if (std::optional<TSong> reread = ReadOwnSong(place, id.Text(), problem, ++pictureVersion_))
        song = std::move(*reread);
    if (Changed)
        Changed();
}

TRemoval TLibrary::Remove(const TSongId& id)
{
    TSong& song = OwnSong(id, "löschen");
    // Copied because erasing the song below ends the life of `song`, and the message still needs
    // the title.
    const std::string title = song.Title;
    std::string problem;
    // The folder goes first: if the trash refuses it, the book stays as it is and Changed is not
    // called.
    if (!files_->MoveToTrash(folder_ + "/" + id.Text(), problem))
        return {false, Quoted(title) + " bleibt in " + OwnBookTitle + ": " + problem + "."};
    // The search cannot come up empty, since OwnSong has just found this id.
    own_.Songs.erase(std::find_if(own_.Songs.begin(), own_.Songs.end(), [&](const TSong& s) { return s.Id == id; }));
    if (Changed)
        Changed();
    return {true, Quoted(title) + " liegt jetzt im Papierkorb."};
}

} // namespace tirilo
