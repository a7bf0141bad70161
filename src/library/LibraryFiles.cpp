/*
 * Carries out the library's disk operations with plain system calls where order and durability
 * matter, and with Qt for folders and the trash. Writing, syncing and renaming raise EInOutError
 * with the reason; removing stays silent, and the trash answers with a bool. A caller gets a whole
 * file by writing a new one and renaming it over the old.
 */
#include "library/LibraryFiles.h"

#include "base/Errors.h"
#include "base/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

// Callers pass errno as an argument, so it is read before the message is put together.
[[noreturn]] void Fail(const std::string& what, int error)
{
    throw EInOutError(what + " (" + SystemErrorText(error) + ")");
}

// Closes the descriptor when an exception leaves the function.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

void TLibraryFiles::MakeFolders(const std::string& path)
{
    if (!QDir().mkpath(QString::fromStdString(path)))
        throw EInOutError("Der Ordner " + path + " kann nicht angelegt werden");
}

void TLibraryFiles::WriteNew(const std::string& path, const QByteArray& bytes)
{
    // O_EXCL refuses a name that exists, even as a link, so nothing is written over.
    TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
        Fail("Die Datei " + path + " kann nicht angelegt werden", errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.Get(), data, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes is reported as a full disk; otherwise the loop might never
        // end.
        if (n <= 0)
            Fail("Die Datei " + path + " kann nicht geschrieben werden", n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
    }
    if (::fsync(fd.Get()) != 0)
        Fail("Die Datei " + path + " kann nicht geschrieben werden", errno);
    // Release comes first, so the destructor does not close the same number a second time.
    if (::close(fd.Release()) != 0)
        Fail("Die Datei " + path + " kann nicht geschrieben werden", errno);
}

void TLibraryFiles::SyncFolder(const std::string& path)
{
    TFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0)
        Fail("Der Ordner " + path + " kann nicht gesichert werden", errno);
}

void TLibraryFiles::RenameFolder(const std::string& from, const std::string& to)
{
    // RENAME_NOREPLACE: an existing song of that name is never replaced,
    // also when it appeared after the name was chosen.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    // Only these two errors mean that the flag is not supported. Others, such as EEXIST, are
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        Fail("Der Ordner " + to + " kann nicht angelegt werden", errno);
    // A file system without the flag: a folder of that name must not exist.
    struct stat st;
    // Needed because plain rename would replace an empty folder. lstat also notices a link that
    // leads nowhere.
    if (::lstat(to.c_str(), &st) == 0)
        Fail("Der Ordner " + to + " kann nicht angelegt werden", EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0)
        Fail("Der Ordner " + to + " kann nicht angelegt werden", errno);
}

void TLibraryFiles::ReplaceFile(const std::string& from, const std::string& to)
{
    // rename swaps the name in one step: readers find the old file or the new one.
    if (::rename(from.c_str(), to.c_str()) != 0)
        Fail("Die Datei " + to + " kann nicht ersetzt werden", errno);
}

// Failures are not reported, since Add calls this while another error is being handled.
void TLibraryFiles::RemoveFolder(const std::string& path) noexcept
{
    QDir(QString::fromStdString(path)).removeRecursively();
}

void TLibraryFiles::RemoveFile(const std::string& path) noexcept
{
    ::unlink(path.c_str());
}

bool TLibraryFiles::MoveToTrash(const std::string& path, std::string& problem)
{
    // Set in advance for each return of false below.
    problem = "der Papierkorb des Desktops ist nicht erreichbar";
    // The home trash made where it is missing: without it Qt may move the
    // folder beside the working folder instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    for (const char* sub : {"/Trash/files", "/Trash/info"})
        QDir().mkpath(data + sub);
    ::chmod(QFile::encodeName(data + "/Trash").constData(), 0700);
    QFile folder(QString::fromStdString(path));
    if (!folder.moveToTrash())
        return false;
    // Only a trash's "files" folder counts (the home trash, or a disk's
    // ".Trash-<uid>" or ".Trash/<uid>"); anywhere else it goes back.
    const QString moved = QFileInfo(folder.fileName()).absoluteFilePath();
    if (moved.contains("/Trash/files/") || moved.contains("/.Trash-") || moved.contains("/.Trash/"))
        return true;
    ::rename(QFile::encodeName(moved).constData(), path.c_str());
    // The folder is back under its old name, so the caller treats the song as not removed.
    return false;
}

} // namespace tirilo
