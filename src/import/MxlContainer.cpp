// The .mxl container: a zip file whose META-INF/container.xml names the
// score. Read from memory with libzip; nothing is written to disk.
#include "import/MusicXmlReader.h"
#include "import/Importers.h"
#include "import/SongImport.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <string>

namespace tirilo {
namespace {

// A score of a children's song is well under a megabyte; a container that
// would unpack beyond these is refused before it is read.
constexpr zip_uint64_t MaxEntryBytes = 32u << 20;
constexpr zip_uint64_t MaxRatio = 200;          // unpacked per packed byte, beyond the first megabyte
constexpr zip_uint64_t SmallEntryBytes = 1u << 20;
constexpr zip_uint64_t MaxContainerXmlBytes = 1u << 20;

[[noreturn]] void Refuse(std::string_view fileName, const std::string& reason)
{
    throw EImportError(ImportErrorText(fileName, reason));
}

struct TZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct TFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string ReadEntry(zip_t* zip, zip_int64_t index, zip_uint64_t limit, std::string_view fileName)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        Refuse(fileName, "das MusicXML-Archiv ist beschädigt");
    if (stat.size > limit ||
        (stat.size > SmallEntryBytes && stat.size / std::max<zip_uint64_t>(1, stat.comp_size) > MaxRatio))
        Refuse(fileName, "das MusicXML-Archiv würde beim Auspacken viel zu groß");
    std::unique_ptr<zip_file_t, TFileCloser> file(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        Refuse(fileName, "das MusicXML-Archiv ist beschädigt oder verschlüsselt");
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_uint64_t done = 0;
    while (done < stat.size) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + done, stat.size - done);
        if (got <= 0)
            Refuse(fileName, "das MusicXML-Archiv ist beschädigt");
        done += static_cast<zip_uint64_t>(got);
    }
    // More than the directory said: the entry lies about its size.
    char extra = 0;
    if (zip_fread(file.get(), &extra, 1) != 0)
        Refuse(fileName, "das MusicXML-Archiv ist beschädigt");
    return bytes;
}

// The first root file that container.xml names; empty if it names none.
std::string RootFile(const std::string& containerXml)
{
    QXmlStreamReader xml(QByteArray::fromStdString(containerXml));
    xml.setEntityExpansionLimit(64);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("rootfile")) {
            const QString mediaType = xml.attributes().value(QLatin1String("media-type")).toString();
            const QString path = xml.attributes().value(QLatin1String("full-path")).toString();
            if (!path.isEmpty() && (mediaType.isEmpty() || mediaType.contains(QLatin1String("musicxml"))))
                return path.toStdString();
        }
    }
    return {};
}

} // namespace

bool IsZip(std::span<const std::uint8_t> head)
{
    return head.size() >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

std::string UnpackMxl(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr)
        Refuse(fileName, "das MusicXML-Archiv ist beschädigt");
    std::unique_ptr<zip_t, TZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        Refuse(fileName, "es ist kein MusicXML-Archiv, oder es ist beschädigt");
    }
    std::string path;
    const zip_int64_t container = zip_name_locate(zip.get(), "META-INF/container.xml", 0);
    if (container >= 0)
        path = RootFile(ReadEntry(zip.get(), container, MaxContainerXmlBytes, fileName));
    if (path.empty()) {
        // Without a container entry: the one score at the archive's top.
        const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < count && path.empty(); ++i) {
            const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
            const std::string entry = name ? name : "";
            if (entry.find('/') == std::string::npos && (entry.ends_with(".xml") || entry.ends_with(".musicxml")))
                path = entry;
        }
    }
    const zip_int64_t score = path.empty() ? -1 : zip_name_locate(zip.get(), path.c_str(), 0);
    if (score < 0)
        Refuse(fileName, "im MusicXML-Archiv sind keine Noten");
    return ReadEntry(zip.get(), score, MaxEntryBytes, fileName);
}

} // namespace tirilo
