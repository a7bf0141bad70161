// The LilyPond input of an own song's sheet, written from its notated
// model: every text escaped, the notes, key and chords moved to the chosen
// key, values, tuplets, ties and the upbeat as written.
#include "import/MusicXmlReader.h"
#include "print/OwnSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

std::string FixtureBytes(const char* name)
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TNotatedSong Hase()
{
    const std::string bytes = FixtureBytes("der-kleine-hase.musicxml");
    return ReadMusicXmlNotation({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "hase.musicxml");
}

TEST(OwnSheet, Scratch)
{
    if (const char* dump = std::getenv("TIRILO_DUMP_LY")) {
        for (int shift : {0, -1, 2, 6}) {
            std::ofstream(std::string(dump) + "/hase" + std::to_string(shift) + ".ly") << LilyPondInput(Transposed(Hase(), shift));
        }
    }
}

} // namespace
} // namespace tirilo
