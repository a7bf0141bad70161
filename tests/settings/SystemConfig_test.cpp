// The machine's settings for every user: what a file gives, what a damaged
// one is told as, and that it is then left out whole.
#include "settings/SystemConfig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace tirilo {

// Feeds settings as text to ParseSystemConfig and as files to ReadSystemConfig, and checks values
// and notice together. A good text fills the config and leaves the notice empty; one bad line
// gives a notice and the defaults, even for lines that were right.
TEST(SystemConfig, ValuesAndDamagedLines)
{
    const struct {
        const char* text;
        bool parses;
        bool kiosk;
        std::optional<bool> askSum;
        const char* told; // a part of the notice
    } cases[] = {
        {"", true, false, std::nullopt, ""},
        {"# Klassenzimmer\n\nkiosk = ja\n", true, true, std::nullopt, ""},
        {"Kiosk=1\r\nelternfrage = NEIN  # ohne Aufgabe\r\n", true, true, false, ""},
        {"elternfrage = an\nkiosk = aus\n", true, false, true, ""},
        {"kiosk = ja\nkiosk ja\n", false, false, std::nullopt, "Zeile 2 „kiosk ja“"},
        {"kiosk = vielleicht", false, false, std::nullopt, "„ja“ oder „nein“"},
        {"\n\npasswort = geheim\n", false, false, std::nullopt, "Zeile 3"},
        {"kiosk = \x01\x02", false, false, std::nullopt, "„kiosk = ??“"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TSystemConfig config{.Kiosk = false, .AskSum = std::nullopt};
        std::string problem;
        EXPECT_EQ(ParseSystemConfig(c.text, config, problem), c.parses);
        EXPECT_EQ(config.Kiosk, c.kiosk);
        EXPECT_EQ(config.AskSum, c.askSum);
        EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
        EXPECT_EQ(problem.empty(), c.parses);
    }
}

TEST(SystemConfig, AMissingFileIsNoProblemADamagedOneIsToldAndLeftOut)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("tirilo.conf").toStdString();
    std::string problem;
    EXPECT_FALSE(ReadSystemConfig(path, problem).Kiosk);
    EXPECT_EQ(problem, "");

    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path) << "kiosk = ja\nelternfrage = ja\nfarbe = blau\n";
    const TSystemConfig damaged = ReadSystemConfig(path, problem);
    EXPECT_FALSE(damaged.Kiosk) << "left out whole";
    EXPECT_EQ(damaged.AskSum, std::nullopt);
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
    EXPECT_NE(problem.find("beschädigt"), std::string::npos) << problem;

    // The length is given because a plain literal would end at the first zero byte: 11 characters
    // and two zeros make 13.
    std::ofstream(path, std::ios::binary) << std::string("kiosk = ja\n\0\0", 13);
    problem.clear();
    EXPECT_FALSE(ReadSystemConfig(path, problem).Kiosk);
    EXPECT_NE(problem.find("keinen Text"), std::string::npos) << problem;

    std::ofstream(path) << "kiosk = ja\n";
    problem.clear();
    EXPECT_TRUE(ReadSystemConfig(path, problem).Kiosk);
    EXPECT_EQ(problem, "");
}

} // namespace tirilo
