// Every picture the songbook shows, read from the compiled-in resources: it
// must be there, decode with the program's own JPEG decoder, be a baseline
// colour JPEG and have the size its place on the page is laid out for.
#include "base/Resources.h"
#include "media/JpegDecoder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tirilo {

namespace {

struct TPictureSize {
    std::string Name;
    int Width;
    int Height;
};

std::vector<TPictureSize> Pictures()
{
    std::vector<TPictureSize> list = {
        {"TITELBILD", 780, 470}, {"LIEDER1", 162, 48}, {"LIEDER2", 162, 49}, {"BEENDEN1", 162, 48},
        {"BEENDEN2", 162, 49}, {"ZURUECK1", 95, 48}, {"ZURUECK2", 95, 48}, {"PLAY1", 48, 48}, {"PLAY2", 48, 48},
        {"PAUSE1", 48, 48}, {"PAUSE2", 48, 48}, {"STOP1", 48, 48}, {"STOP2", 48, 48}, {"BUCHSEITE", 395, 470},
        {"RAHMEN", 314, 314}, {"BLUME1", 70, 100}, {"BLUME2", 70, 74}, {"ENTCHEN", 70, 63},
        {"TEXTSTREIFEN", 654, 84}, {"NACHTBILD", 780, 470},
    };
    for (int song : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        list.push_back({std::to_string(song) + "BILD", song == 3 ? 500 : 780, 470});
        list.push_back({std::to_string(song + 100) + "BILD", 250, 250});
    }
    return list;
}

// The frame type of a JPEG: the first start-of-frame marker's code (0xC0
// baseline, 0xC2 progressive, ...) and its number of colour components.
struct TFrame {
    int Marker = 0;
    int Components = 0;
};

TFrame FirstFrame(const QByteArray& jpeg)
{
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const int n = jpeg.size();
    int i = 2; // after SOI
    while (i + 4 <= n && p[i] == 0xFF) {
        const int marker = p[i + 1];
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {marker, i + 9 < n ? p[i + 9] : 0};
        i += 2 + length;
    }
    return {};
}

TEST(Pictures, EveryPictureIsABaselineColourJpegOfItsSize)
{
    for (const TPictureSize& picture : Pictures()) {
        SCOPED_TRACE(picture.Name);
        ASSERT_TRUE(HasResource(picture.Name));
        const QByteArray bytes = LoadResource(picture.Name);
        const TFrame frame = FirstFrame(bytes);
        EXPECT_EQ(frame.Marker, 0xC0) << "not a baseline JPEG";
        EXPECT_EQ(frame.Components, 3) << "not a colour JPEG";
        const QImage image = DecodeJpeg(bytes);
        EXPECT_EQ(image.width(), picture.Width);
        EXPECT_EQ(image.height(), picture.Height);
    }
}

TEST(Pictures, SongSevenHasNoPictures)
{
    EXPECT_FALSE(HasResource("7BILD"));
    EXPECT_FALSE(HasResource("107BILD"));
}

TEST(Pictures, ProgramIconIsA32PixelColourPicture)
{
    QImage icon;
    ASSERT_TRUE(icon.loadFromData(LoadResource("ICON")));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_FALSE(icon.isGrayscale());
}

} // namespace

} // namespace tirilo
