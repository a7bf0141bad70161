#pragma once
// A directory of this process alone for its temporary files: made with
// mode 0700 on first use under $XDG_RUNTIME_DIR (where set) or else under the
// system's temporary directory, checked to be a real directory owned by us,
// and removed with everything in it when the object goes.
//
// A shared /tmp lets other users plant a symlink under a fixed name, and two
// songbooks running at once would overwrite each other's file; a directory
// with a fresh name and no access for others avoids both.
#include <QByteArray>
#include <string>

namespace tirilo {

class TPrivateTempDir {
public:
    // `base`: where the directory is made; empty: $XDG_RUNTIME_DIR, else the
    // system's temporary directory.
    explicit TPrivateTempDir(std::string base = {});
    ~TPrivateTempDir();
    TPrivateTempDir(const TPrivateTempDir&) = delete;
    TPrivateTempDir& operator=(const TPrivateTempDir&) = delete;

    // The directory's path without a trailing slash; made on first call.
    // EInOutError when it cannot be made or is not ours alone.
    const std::string& Path();
    // Path() + "/" + name.
    std::string FilePath(const std::string& name);
    // Replaces the named file by one holding `bytes` (mode 0600). An entry of
    // that name is removed first and the new file is created exclusively,
    // never through a symlink. EInOutError "Datei %s kann nicht erstellt
    // werden" on failure.
    void WriteFile(const std::string& name, const QByteArray& bytes);
    // Removes the named file; false if it was not there or could not go.
    bool DeleteFile(const std::string& name);

private:
    std::string base_;
    std::string path_; // empty until made
};

} // namespace tirilo
