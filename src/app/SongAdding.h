#pragma once
// Adding a song to "Meine Lieder" and looking after the songs there: a file
// chosen in the desktop's file dialog, dropped on the window or named on
// the command line is read by the first importer that takes it, shown in
// the add dialog and, once a grown-up confirms it, added to the book. A
// file no importer takes, or one an importer refuses, shows one German
// message and changes nothing. Renaming, a new picture and deleting (into
// the desktop's trash, after asking) are here too.
#include "app/BookPaging.h"
#include "import/Importers.h"
#include "import/SongImport.h"
#include "library/Library.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tirilo {

class IDialogs;
class IFileChooser;

// The family's own book as adding and looking after its songs need it.
// Every change is whole or raises with one German sentence and changes
// nothing.
class IOwnSongs {
public:
    virtual ~IOwnSongs() = default;
    virtual std::vector<TBookTitle> Titles() const = 0;
    // The new song's id.
    virtual std::string Add(const TNewSong& song) = 0;
    virtual void Rename(const std::string& id, const std::string& title) = 0;
    // `picture` JPEG or PNG (named `pictureName` in messages); empty: the default picture.
    virtual void SetPicture(const std::string& id, const QByteArray& picture, const std::string& pictureName) = 0;
    // Into the desktop's trash; the message says where the song went, or
    // why it stays (then nothing changed).
    virtual TRemoval Remove(const std::string& id) = 0;
};

// The library's own book.
class TLibraryOwnSongs : public IOwnSongs {
public:
    explicit TLibraryOwnSongs(TLibrary& library) : library_(library) {}
    std::vector<TBookTitle> Titles() const override;
    std::string Add(const TNewSong& song) override;
    void Rename(const std::string& id, const std::string& title) override;
    void SetPicture(const std::string& id, const QByteArray& picture, const std::string& pictureName) override;
    TRemoval Remove(const std::string& id) override;

private:
    TLibrary& library_;
};

// What the add dialog gives back when confirmed.
struct TAddSongChoice {
    std::string Title;
    std::string SourceNote;
    QByteArray Picture;      // empty: the default picture
    std::string PictureName; // the chosen picture file's name
    // Another song of a file of several, chosen in the dialog and imported
    // there; none: the song the dialog was given.
    std::optional<TImportedSong> Tune = std::nullopt;
};

// The songs of a file that holds several (an ABC file's tunes), for the
// add dialog to offer; no tunes for a file of one song.
struct TTuneChoice {
    std::vector<TFileTune> Tunes;
    // Imports the song of that number; raises EImportError (German).
    std::function<TImportedSong(int number)> Import;
};

// The largest song file read (bytes); a larger one is refused unread.
inline constexpr qint64 MaxSongFileBytes = 16 << 20;
// The largest picture file read (bytes): a photograph of a child's drawing.
inline constexpr qint64 MaxPictureFileBytes = 40 << 20;

// The file dialog's filter for pictures.
inline constexpr const char* PictureFilter = "Bilder (*.jpg *.jpeg *.png)";

// A file's bytes; raises Exception with one German sentence naming the file
// when it cannot be read or is larger than `limit`.
QByteArray ReadOwnSongFile(const std::string& path, qint64 limit);
// A picture file's bytes, checked to be a JPEG or PNG picture that can be
// shown; raises Exception with one German sentence naming it otherwise.
QByteArray ReadPictureFile(const std::string& path);

// The file dialog's filters of an importer table's formats: one row per
// format, and before them one for all when there are several.
std::vector<std::string> SongFileFilters(const std::vector<TImportFormat>& formats);

// The source note a new song starts with: what the file was and its name.
std::string FirstSourceNote(const TImportedSong& song, const std::string& fileName);

struct TSongAddingServices {
    IFileChooser& Files;
    IDialogs& Dialogs;
    IOwnSongs& Songs;
    // The importer table, in the order they are asked.
    const std::vector<TImporter>& Importers;
    // Shows the add dialog for a song read from `fileName` (with the file's
    // other songs to choose from, if any); nullopt when it was left without
    // adding.
    std::function<std::optional<TAddSongChoice>(const TImportedSong& song, const std::string& fileName,
                                                const TTuneChoice& tunes)>
        Confirm;
    // After a change of the book: the id of the song added or changed, or
    // empty after a removal.
    std::function<void(const std::string& id)> Changed;
};

class TSongAdding {
public:
    explicit TSongAdding(TSongAddingServices services);

    // "Lied hinzufügen …": the file dialog, then as AddFile. False when no
    // song was added.
    bool ChooseAndAdd();
    // A file dropped on the window or named on the command line.
    bool AddFile(const std::string& path);
    // Each with its dialog; false when nothing changed. Removing asks first.
    bool Rename(const std::string& id, const std::string& title);
    bool NewPicture(const std::string& id);
    bool Remove(const std::string& id);

    std::vector<std::string> Filters() const;
    // Whether a file's name has an ending one of the importers reads
    // (a drop of anything else is not taken).
    bool KnownEnding(const std::string& path) const;

private:
    void Tell(const std::string& caption, const std::string& text);

    TSongAddingServices services_;
};

} // namespace tirilo
