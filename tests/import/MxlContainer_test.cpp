// .mxl containers: the score is found where container.xml says (or alone at
// the top), and damaged or overlarge containers are refused.
#include "import/MusicXmlReader.h"
#include "import/SongImport.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace tirilo {
namespace {

// Packs small archives in memory with libzip and hands them to UnpackMxl, which must either return
// the score's bytes or throw an EImportError whose message opens with the quoted file name.
// Container writes the index that points at a score, and the table pairs each archive with a
// fragment of the expected refusal. An empty fragment stands for success, and both the normal path
// and the catch check it, so no case passes by taking the wrong way.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A zip file in memory with the given entries (name, content).
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's own reference to the source; this extra one keeps the
    // buffer readable until zip_source_free below.
    zip_source_keep(archive);
    zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries)
        zip_file_add(zip, name.c_str(), zip_source_buffer_create(content.data(), content.size(), 0, &error), 0);
    // The entries' bytes are borrowed, not copied, and libzip reads them on closing, so `entries`
    // must live until here.
    zip_close(zip);
    std::string bytes;
    zip_source_open(archive);
    // The position at the end is the size; the second seek goes back so that the read starts at
    // the first byte.
    zip_source_seek(archive, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(archive)));
    zip_source_seek(archive, 0, SEEK_SET);
    zip_source_read(archive, bytes.data(), bytes.size());
    zip_source_close(archive);
    zip_source_free(archive);
    return bytes;
}

std::string Container(const std::string& path)
{
    return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + path +
           "\" media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
}

TEST(MxlContainer, FindsTheScoreOrRefuses)
{
    const std::string score = "<score-partwise/>";
    struct {
        const char* what;
        std::string zip;
        const char* says; // empty: the score is read
    } cases[] = {
        {"named by container.xml", Zip({{"META-INF/container.xml", Container("noten/lied.xml")},
                                        {"aaa.xml", "<falsch/>"}, {"noten/lied.xml", score}}), ""},
        {"alone at the top", Zip({{"lied.musicxml", score}}), ""},
        {"named but missing", Zip({{"META-INF/container.xml", Container("weg.xml")}}), "keine Noten"},
        {"empty archive", Zip({{"bild.png", "x"}}), "keine Noten"},
        {"unpacks too far", Zip({{"lied.xml", std::string(40u << 20, ' ')}}), "zu groß"},
        {"packed too tightly", Zip({{"lied.xml", std::string(8u << 20, ' ')}}), "zu groß"},
        {"not a zip", "PK\x03\x04 kaputt", "beschädigt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            EXPECT_EQ(UnpackMxl(Bytes(c.zip), "lied.mxl"), score);
            EXPECT_STREQ(c.says, "");
        } catch (const EImportError& e) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // a prefix.
            EXPECT_EQ(e.Message().rfind("„lied.mxl“ ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
            EXPECT_STRNE(c.says, "");
        }
    }
}

} // namespace
} // namespace tirilo
