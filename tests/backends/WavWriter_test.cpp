// The WAV writer: a file whole after every flush, growing across flushes.
#include "backends/WavWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tirilo {

namespace {

std::uint32_t Le32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

QByteArray ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// After each flush the header's sizes match the samples written so far,
// and what was written stays in place: writing goes on after the flush.
TEST(WavWriter, HeaderMatchesTheSamplesAfterEveryFlush)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.wav").toStdString();
    TWavWriter wav(44100, 2);
    ASSERT_TRUE(wav.Open(path));
    const std::int16_t first[] = {1, -1, 2, -2};
    const float second[] = {1.0f, -1.0f, 2.0f /* clipped */, 0.5f};
    const struct {
        std::size_t frames;
        std::uint32_t dataBytes;
    } steps[] = {{0, 0}, {2, 8}, {2, 16}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (i == 1)
            wav.Write(first, 2);
        if (i == 2)
            wav.WriteFloat(second, 2);
        wav.Flush();
        const QByteArray b = ReadAll(path);
        ASSERT_EQ(b.size(), 44 + static_cast<int>(steps[i].dataBytes)) << "step " << i;
        EXPECT_EQ(b.left(4), "RIFF");
        EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le32(b, 4), 36 + steps[i].dataBytes);
        EXPECT_EQ(Le32(b, 24), 44100u);
        EXPECT_EQ(Le32(b, 40), steps[i].dataBytes);
    }
    wav.Finish();
    const QByteArray b = ReadAll(path);
    std::int16_t samples[8];
    std::memcpy(samples, b.constData() + 44, sizeof samples);
    const std::int16_t expected[8] = {1, -1, 2, -2, 32767, -32767, 32767, 16384};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(samples[i], expected[i]) << "sample " << i;
    EXPECT_TRUE(wav.Good());
}

// Appending goes on after the samples of a file of the same format; a file
// of another rate, a foreign one or none at all is made afresh.
TEST(WavWriter, AppendGoesOnWithAFileOfItsFormatOnly)
{
    const std::int16_t frame[] = {7, -7};
    const struct {
        const char* name;
        int firstRate; // 0: no file before; -1: a file that is not a WAV file
        std::uint32_t dataBytes;
    } cases[] = {
        {"the same format", 44100, 8},
        {"another rate", 48000, 4},
        {"a foreign file", -1, 4},
        {"no file", 0, 4},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.wav").toStdString();
        if (c.firstRate > 0) {
            TWavWriter first(c.firstRate, 2);
            ASSERT_TRUE(first.Open(path));
            first.Write(frame, 1);
        } else if (c.firstRate < 0) {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'x'));
        }
        TWavWriter wav(44100, 2);
        ASSERT_TRUE(wav.Append(path)) << c.name;
        wav.Write(frame, 1);
        wav.Finish();
        const QByteArray b = ReadAll(path);
        ASSERT_EQ(b.size(), 44 + static_cast<int>(c.dataBytes)) << c.name;
        EXPECT_EQ(Le32(b, 40), c.dataBytes) << c.name;
        EXPECT_EQ(Le32(b, 24), 44100u) << c.name;
        EXPECT_EQ(b.right(4), QByteArray("\x07\x00\xf9\xff", 4)) << c.name;
    }
}

TEST(WavWriter, AFileThatCannotBeMadeIsNotGood)
{
    QTemporaryDir dir;
    TWavWriter wav(44100, 2);
    EXPECT_FALSE(wav.Open(dir.filePath("no/such/folder/w.wav").toStdString()));
    EXPECT_FALSE(wav.Good());
    const std::int16_t s[] = {0, 0};
    wav.Write(s, 1); // nothing to write to, no crash
    wav.Finish();
}

} // namespace

} // namespace tirilo
