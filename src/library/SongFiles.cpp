#include "library/SongFiles.h"

#include "base/SystemErrorText.h"
#include "library/LibraryErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace tirilo {

namespace {

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ELibraryError("Die Datei " + name + " kann nicht geöffnet werden");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ELibraryError("Die Datei " + name + " ist keine gewöhnliche Datei");
    if (st.st_size > limit)
        throw ELibraryError("Die Datei " + name + " ist zu groß");
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        throw ELibraryError("Die Datei " + name + " kann nicht gelesen werden");
    return bytes;
}

TNewSong ImportSongFile(std::span<const ISongImporter* const> importers, const std::string& path)
{
    const QByteArray bytes = ReadOutsideFile(path, MaxOutsideSongBytes);
    const std::string name = NameOf(path);
    const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()));
    const auto head = all.first(std::min<std::size_t>(all.size(), 64));
    for (const ISongImporter* importer : importers) {
        if (!importer || !importer->Accepts(name, head))
            continue;
        TNewSong song;
        song.Imported = importer->Import(all, name);
        song.Original = bytes;
        song.FileName = name;
        return song;
    }
    throw ELibraryError("„" + name + "“ ist keine Datei, die Tirilo als Lied lesen kann");
}

bool IsOutsideSongFile(std::span<const TImportFormat> formats, const std::string& path)
{
    std::string lower = NameOf(path);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const TImportFormat& format : formats)
        for (const std::string& ending : format.Endings)
            if (lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
                return true;
    return false;
}

} // namespace tirilo
