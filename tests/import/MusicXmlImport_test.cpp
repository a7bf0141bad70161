// The MusicXML row of the import table: a score a notation program exported
// becomes a melody in the songbook's dialect that sings all its verses.
#include "import/Importers.h"
#include "import/MusicXmlImporter.h"
#include "support/MelodyDialect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

// Binary mode hands the bytes on unchanged, which the packed .mxl needs. A file that cannot be
// opened gives an empty string and no error here.
std::string FixtureBytes(const char* name)
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The span views the string without copying it, so the string must outlive the span. A temporary
// such as FixtureBytes(file) lives until the full expression around it is done.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(MusicXmlImport, TheTableFindsScoresByEndingOrRoot)
{
    const std::vector<TImporter> importers = SongImporters();
    const std::string partwise = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\">";
    const std::string html = "<?xml version=\"1.0\"?><html>";
    // The first three cases carry an HTML head, so only the ending can win them the importer;
    // "Lied.MXL" also needs the ending compared without regard to case. "ohne-endung" has no
    // ending and is found by its root element. The last case has neither sign.
    struct {
        const char* name;
        const std::string& head;
        bool musicXml;
    } cases[] = {{"Lied.MXL", html, true}, {"lied.musicxml", html, true}, {"noten/lied.xml", html, true},
                 {"ohne-endung", partwise, true}, {"lied.txt", html, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ISongImporter* importer = ImporterFor(importers, c.name, Bytes(c.head));
        // A dynamic_cast of a null pointer is null again, so "lied.txt" passes both when no
        // importer is found and when another one is.
        EXPECT_EQ(dynamic_cast<const TMusicXmlImporter*>(importer) != nullptr, c.musicXml);
    }
    bool row = false;
    for (const TImporter& importer : importers)
        row = row || importer.Format.DialogFilter == "MusicXML-Dateien (*.musicxml *.mxl *.xml)";
    EXPECT_TRUE(row);
}

TEST(MusicXmlImport, AnExportedSongSingsAllItsVersesInTheDialect)
{
    for (const char* file : {"der-kleine-hase.musicxml", "der-kleine-hase.mxl"}) {
        SCOPED_TRACE(file);
        const TImportedSong song = TMusicXmlImporter().Import(Bytes(FixtureBytes(file)), file);
        EXPECT_EQ(song.Title, "Der kleine Hase");
        EXPECT_EQ(song.Format, "MusicXML-Datei");
        ASSERT_FALSE(song.FirstLines.empty());
        EXPECT_EQ(song.FirstLines[0], "Morgens früh im grünen Gras hüpft ein kleiner Hase,");
        const TDialectCheck check = CheckMelodyDialect(song.Melody);
        EXPECT_EQ(check.Fault, "");
        EXPECT_EQ(check.LearnedChannel, song.MelodyChannel);
        // three verses, each followed by its empty line
        int verses = 0;
        for (const std::string& line : check.Lines)
            verses += line.empty();
        EXPECT_EQ(verses, 3 + 2); // and the two the end of the pass adds
        // The blank after "zu." is part of the expected line.
        EXPECT_NE(std::find_if(check.Lines.begin(), check.Lines.end(),
                               [](const std::string& line) { return line.ends_with("Augen zu. "); }),
                  check.Lines.end());
    }
}

TEST(MusicXmlImport, ARefusalNamesTheFile)
{
    try {
        TMusicXmlImporter().Import(Bytes(std::string("<?xml version=\"1.0\"?><score-partwise/>")), "noten/leer.musicxml");
        FAIL() << "accepted";
    } catch (const EImportError& e) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The folder
        // "noten/" must be gone from the name.
        EXPECT_EQ(e.Message().rfind("„leer.musicxml“ ", 0), 0u) << e.Message();
    }
}

} // namespace
} // namespace tirilo
