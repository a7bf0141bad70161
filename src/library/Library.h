#pragma once
// The songbook's library: the built-in book "Tirilo" (its 18 songs in the
// contents page's order) and the family's own book "Meine Lieder" (sorted
// by title as German sorts). Own songs live one folder each under the
// library's folder:
//
//   lied.txt      the index (SongIndex.h)
//   melodie.mid   the melody in the songbook's dialect
//   import.kar  the imported file, unchanged (its own ending)
//   bild.jpg      the picture for the song page (780 x 470), bild-gross.jpg
//                 the same for larger scales, vorschau.jpg its preview
//
// A song is written into a hidden folder beside the others (".tirilo-neu-…")
// and renamed into place once every file is on the disk, so it appears whole
// or not at all; what a crash leaves behind is removed at the next reading.
// Nothing of an existing song is written over but its index and picture,
// each replaced in one step. A folder that cannot be read is skipped with
// one notice naming it and left as it is.
//
// The own book is read on first use, not when the library is made, so the
// cover shows as fast with 500 own songs as with none; melodies, pictures
// and previews are read when a song is opened or shown.
#include "import/SongImport.h"
#include "library/Catalogue.h"
#include "library/LibraryFiles.h"
#include "library/Song.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tirilo {

// The bytes of a resource of the program by name (EResNotFound when missing).
using TResourceReader = std::function<QByteArray(const std::string& name)>;

// A built-in song of the catalogue, its parts read through `resource` (the
// program's own resources when empty). A missing picture or preview is drawn.
TSong BuiltInSong(const TCatalogueEntry& entry, TResourceReader resource = {});
// The same by number; a number without an entry gives a song of that id
// without a title, whose parts are looked up all the same.
TSong BuiltInSong(int number, TResourceReader resource = {});

struct TSongPictures;

struct TBook {
    std::string Title;
    std::vector<TSong> Songs;
};

// A song to add, as an importer read it.
struct TNewSong {
    TImportedSong Imported;
    QByteArray KeptFile;     // the imported file's bytes, kept unchanged
    std::string FileName;    // its name; only the part after the last '/' is kept
    QByteArray Picture;      // a JPEG or PNG; empty: the default picture
    std::string PictureName; // the picture file's name, for messages
    std::string Title;       // empty: the file's title, else the file's name without its ending
    std::string SourceNote;
};

struct TRemoval {
    bool Removed = false;
    std::string Message; // German, for the grown-up: where the song went, or why it stays
};

class TLibrary {
public:
    // Own songs under `ownFolder` (empty: none, e.g. for a tool that needs
    // only the built-in book); `files` writes them (null: the real disk,
    // owned by the library).
    explicit TLibrary(std::string ownFolder = {}, ILibraryFiles* files = nullptr);
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // $TIRILO_LIBRARY_DIR when set, else $XDG_DATA_HOME/tirilo/lieder, else
    // ~/.local/share/tirilo/lieder.
    static std::string DefaultFolder();

    const std::string& Folder() const { return folder_; }
    const TBook& BuiltInBook() const { return builtIn_; }
    // Read on first call.
    const TBook& OwnBook() const;
    // The song of that id in either book, or null. Pointers hold until the
    // next change of the library.
    const TSong* Find(const TSongId& id) const;
    // One German sentence for each own song folder that was skipped.
    const std::vector<std::string>& Notices() const;

    // Each change raises ELibraryError (German) and leaves everything as
    // it was when it cannot be done; Changed is called after one.
    TSongId Add(const TNewSong& song);
    void Rename(const TSongId& id, const std::string& title);
    // `picture` empty: back to the default picture.
    void SetPicture(const TSongId& id, const QByteArray& picture, const std::string& pictureName);
    // Moves the song's folder to the desktop's trash.
    TRemoval Remove(const TSongId& id);
    std::function<void()> Changed;

    // The folder's entry names the library keeps out of the books.
    static constexpr const char* TempPrefix = ".tirilo-neu-";

private:
    void LoadOwn() const;
    TSong& OwnSong(const TSongId& id, const char* action);
    void SortOwn() const;
    TSongId FreeId(const std::string& stem) const;
    // The picture, its large form and the preview, each replaced in one
    // step; raises with the file system's reason (nothing half written).
    void WritePictures(const std::string& place, const TSongPictures& pictures);

    std::string folder_;
    std::unique_ptr<ILibraryFiles> ownFiles_;
    ILibraryFiles* files_;
    TBook builtIn_;
    mutable TBook own_;
    mutable bool ownLoaded_ = false;
    mutable std::vector<std::string> notices_;
    // Counts the pictures and titles changed, for the pictures' cache names.
    int pictureVersion_ = 0;
};

// The own song in `folder` (its index read and checked, its parts read
// when asked for), or nullopt with `problem` told.
// `pictureVersion` goes into the picture's and preview's cache names.
std::optional<TSong> ReadOwnSong(const std::string& folder, const std::string& id, std::string& problem,
                                 int pictureVersion = 0);

} // namespace tirilo
