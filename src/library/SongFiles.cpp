/*
 * Brings files from outside the library into memory under a size limit and hands song files to an
 * importer. ImportSongFile reads through ReadOutsideFile, has the importer chosen by name and
 * first bytes, and returns the imported song together with the raw bytes. IsOutsideSongFile goes
 * by the name alone and opens nothing.
 */
#include "library/SongFiles.h"

#include "base/SystemErrorText.h"
#include "library/LibraryErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tirilo {

namespace {

std::string NameOf(const std::string& path)
{
    return std::string(BaseName(path));
}

} // namespace

QByteArray ReadOutsideFile(const std::string& path, qint64 limit)
{
    const std::string name = "„" + NameOf(path) + "“";
    // Non-blocking, so that a named pipe without a writer cannot hang the
    // open; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw ELibraryError("Die Datei " + name + " kann nicht geöffnet werden (" + SystemErrorText(errno) + ")");
    QFile file;
    // Once this succeeds, the QFile owns the descriptor and closes it on each throw below.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ELibraryError("Die Datei " + name + " kann nicht geöffnet werden");
    }
    // Asked of the open descriptor, not of the path, so that the check and the read concern the
    // same file even if the path is replaced in between.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ELibraryError("Die Datei " + name + " ist keine gewöhnliche Datei");
    if (st.st_size > limit)
        throw ELibraryError("Die Datei " + name + " ist zu groß");
    // One byte more than allowed, to notice a file that grew after the size check: with a limit of
    // 10, reading 11 bytes is refused.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        throw ELibraryError("Die Datei " + name + " kann nicht gelesen werden");
    return bytes;
}

TNewSong ImportSongFile(const std::vector<TImporter>& importers, const std::string& path)
{
    const QByteArray bytes = ReadOutsideFile(path, MaxOutsideSongBytes);
    const std::string name(BaseName(path));
    const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()));
    // An importer is chosen from at most 64 bytes; the minimum keeps first() within a shorter or
    // empty file.
    const ISongImporter* importer = ImporterFor(importers, name, all.first(std::min<std::size_t>(all.size(), 64)));
    if (!importer)
        throw ELibraryError(ImportErrorText(name, "Tirilo kennt diese Art Datei nicht"));
    TNewSong song;
    song.Imported = importer->Import(all, name);
    song.KeptFile = bytes;
    song.FileName = name;
    return song;
}

bool IsOutsideSongFile(const std::vector<TImporter>& importers, const std::string& path)
{
    return std::any_of(importers.begin(), importers.end(),
                       [&](const TImporter& importer) { return HasEnding(path, importer.Format.Endings); });
}

} // namespace tirilo
