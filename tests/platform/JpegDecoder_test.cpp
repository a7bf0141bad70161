#include "platform/Errors.h"
#include "platform/JpegDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

namespace tirilo {

namespace {

// A picture with a colour gradient, so that a grey fill of a damaged tail
// would differ from the real content.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, 40));
    return img;
}

QByteArray Encode(const QImage& img, int quality = 95)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return bytes;
}

std::string ErrorOf(const QByteArray& bytes)
{
    try {
        DecodeJpeg(bytes);
    } catch (const EJpegError& e) {
        return e.Message();
    }
    return "no error";
}

std::string Code(int code) { return "JPEG-Fehler #" + std::to_string(code); }

} // namespace

TEST(JpegDecoder, DecodesWhatQtEncodedAtItsSizeAndColours)
{
    const QImage source = Gradient(162, 49);
    const QImage decoded = DecodeJpeg(Encode(source));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB888);
    ASSERT_EQ(decoded.size(), source.size());
    // Lossy, but at quality 95 every channel stays close to the source.
    int worst = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QColor a = source.pixelColor(x, y), b = decoded.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 12);
}

TEST(JpegDecoder, GreyPictureComesOutAsRgb)
{
    QImage grey(17, 9, QImage::Format_Grayscale8);
    grey.fill(200);
    const QImage decoded = DecodeJpeg(Encode(grey));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB888);
    EXPECT_NEAR(decoded.pixelColor(8, 4).red(), 200, 3);
    EXPECT_EQ(decoded.pixelColor(8, 4).red(), decoded.pixelColor(8, 4).blue());
}

TEST(JpegDecoder, DamagedInputFailsWithLibjpegsCode)
{
    const QByteArray valid = Encode(Gradient(95, 48));
    QByteArray corruptScan = valid;
    // Bytes in the middle of the scan data replaced by a marker: libjpeg only
    // warns about such data and would fill the rest grey.
    corruptScan[corruptScan.size() / 2] = char(0xFF);
    corruptScan[corruptScan.size() / 2 + 1] = char(0xD9 - 4); // RST marker out of sequence
    const struct {
        const char* name;
        QByteArray bytes;
        std::string expected;
    } cases[] = {
        {"empty", QByteArray(), Code(JERR_INPUT_EMPTY)},
        {"garbage", QByteArray("this is not a picture at all"), Code(JERR_NO_SOI)},
        {"truncated scan", valid.left(valid.size() * 2 / 3), Code(JWRN_JPEG_EOF)},
        {"header only", valid.left(40), Code(JWRN_JPEG_EOF)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.bytes), c.expected) << c.name;
    EXPECT_NE(ErrorOf(corruptScan), "no error");
}

TEST(JpegDecoder, FailureLeavesTheDecoderUsable)
{
    const QByteArray valid = Encode(Gradient(48, 48));
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(DecodeJpeg(valid.left(valid.size() / 2)), EJpegError);
        EXPECT_EQ(DecodeJpeg(valid).size(), QSize(48, 48));
    }
}

} // namespace tirilo
