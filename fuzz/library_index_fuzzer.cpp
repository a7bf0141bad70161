// The index file of an own song's folder, as the library reads it at start:
// a damaged or hostile one is refused with a reason or read into an index
// that names no path and reads back the same once written.
#include "library/SongIndex.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::string problem;
    const std::optional<TSongIndex> index = ParseSongIndex(bytes, problem);
    if (!index) {
        if (problem.empty())
            std::abort();
        return 0;
    }
    if (index->Title.empty() || index->MelodyChannel < -1 || index->MelodyChannel > 15)
        std::abort();
    const std::string& file = index->KeptFile;
    if (!file.empty() && file.rfind("import", 0) != 0)
        std::abort();
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos)
        std::abort();
    for (const std::string* text : {&index->Title, &index->SourceNote, &index->Format, &index->FileName})
        for (char c : *text)
            if (static_cast<unsigned char>(c) < 0x20)
                std::abort();
    std::string again;
    const std::optional<TSongIndex> read = ParseSongIndex(WriteSongIndex(*index), again);
    if (!read || read->Title != index->Title || read->SourceNote != index->SourceNote || read->Format != index->Format
        || read->FileName != index->FileName || read->Date != index->Date
        || read->MelodyChannel != index->MelodyChannel || read->KeptFile != index->KeptFile)
        std::abort();
    return 0;
}
