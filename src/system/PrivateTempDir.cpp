/*
 * Makes the directory lazily and keeps its path in path_, which also tells whether there is
 * anything to clean up. Path() alone fills it; FilePath() and WriteFile() go through Path() and so
 * may create the directory or throw, while DeleteFile() and the destructor read path_ directly and
 * never create one.
 */
#include "system/PrivateTempDir.h"

#include "base/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDir>

namespace tirilo {

namespace {

std::string DefaultBase()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset.
    if (runtime && *runtime)
        return runtime;
    return QDir::tempPath().toStdString();
}

} // namespace

TPrivateTempDir::TPrivateTempDir(std::string base) : base_(std::move(base)) {}

TPrivateTempDir::~TPrivateTempDir()
{
    if (path_.empty())
        return;
    // Only what this process put there: plain names, no recursion needed.
    if (DIR* dir = ::opendir(path_.c_str())) {
        // Names are gathered first, so that nothing is unlinked while readdir is still walking the
        // directory.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names)
            ::unlink((path_ + "/" + name).c_str());
    }
    ::rmdir(path_.c_str());
}

const std::string& TPrivateTempDir::Path()
{
    if (!path_.empty())
        return path_;
    std::string base = base_.empty() ? DefaultBase() : base_;
    // "/tmp//" becomes "/tmp"; the size check keeps a base of "/" from ending up empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // mkdtemp replaces the X's in place, so afterwards this string holds the real path.
    std::string pattern = base + "/tirilo-XXXXXX";
    // mkdtemp makes a fresh name with mode 0700 and fails rather than reuse
    // anything that is there.
    if (!::mkdtemp(pattern.data()))
        throw EInOutError("Verzeichnis " + base + " kann nicht erstellt werden");
    // The mask 077 covers group and others: 0700 passes, 0750 leaves 050 and is refused.
    struct stat info{};
    if (::lstat(pattern.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 077) != 0) {
        ::rmdir(pattern.c_str());
        throw EInOutError("Verzeichnis " + pattern + " gehört nicht diesem Programm allein");
    }
    // Set only after the checks, so a failed call leaves path_ empty and the next one starts
    // afresh.
    path_ = pattern;
    return path_;
}

std::string TPrivateTempDir::FilePath(const std::string& name)
{
    return Path() + "/" + name;
}

void TPrivateTempDir::WriteFile(const std::string& name, const QByteArray& bytes)
{
    const std::string path = FilePath(name);
    const EInOutError failure("Datei " + path + " kann nicht erstellt werden");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw failure;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part: of 10000 bytes with 4096 taken, 5904 remain. Empty `bytes` skips
    // the loop and leaves an empty file.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            throw failure;
        }
        data += written;
        left -= written;
    }
    // close can still report a delayed write error.
    if (::close(fd) != 0)
        throw failure;
}

bool TPrivateTempDir::DeleteFile(const std::string& name)
{
    if (path_.empty())
        return false;
    return ::unlink((path_ + "/" + name).c_str()) == 0;
}

} // namespace tirilo
