#include "base/Errors.h"
#include "media/JpegDecoder.h"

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

// A grey, progressive, arithmetic-coded picture of the given size made of
// `scans` first DC scans without data: legal, silent, and as short as a
// header claiming any size can be.
QByteArray ProgressiveArithmetic(int width, int height, int scans)
{
    QByteArray b("\xFF\xD8", 2);
    b += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, 1); // quantization table 0, all ones
    const char frame[] = {char(0xFF), char(0xCA), 0, 11, 8, char(height >> 8), char(height), char(width >> 8),
                          char(width), 1, 1, 0x11, 0};
    b += QByteArray(frame, sizeof frame);
    for (int i = 0; i < scans; ++i)
        b += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    return b + QByteArray("\xFF\xD9", 2);
}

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

TEST(JpegDecoder, ScreenLayoutHasTheSamePixelsOpaque)
{
    QImage grey(17, 9, QImage::Format_Grayscale8);
    grey.fill(200);
    for (const QImage& source : {Gradient(162, 49), grey}) {
        const QByteArray bytes = Encode(source);
        const QImage packed = DecodeJpeg(bytes);
        const QImage screen = DecodeJpeg(bytes, TJpegLayout::Rgb32);
        ASSERT_EQ(screen.format(), QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), packed.size());
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                // Qt requires the unused byte of Format_RGB32 to be 0xFF.
                ASSERT_EQ(reinterpret_cast<const QRgb*>(screen.constScanLine(y))[x], packed.pixel(x, y))
                    << x << "," << y;
            }
    }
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

TEST(JpegDecoder, AHugeHeaderIsRefusedBeforeLibjpegAllocatesForIt)
{
    // Refused by the side, before libjpeg's buffers for the whole picture
    // (2 GB for the first), which its memory cap would have refused with
    // another code.
    const struct {
        int width, height;
    } tooBig[] = {{32768, 32768}, {65500, 65500}, {4097, 8}, {1, 60000}, {2048, 2049}};
    for (const auto& c : tooBig)
        EXPECT_EQ(ErrorOf(ProgressiveArithmetic(c.width, c.height, 1)), Code(JERR_IMAGE_TOO_BIG)) << c.width << "x" << c.height;
    EXPECT_EQ(DecodeJpeg(ProgressiveArithmetic(4096, 8, 1)).size(), QSize(4096, 8));
    EXPECT_EQ(DecodeJpeg(ProgressiveArithmetic(8, 4096, 1)).size(), QSize(8, 4096));
}

TEST(JpegDecoder, APictureOfTooManyScansIsRefused)
{
    // Each empty scan walks the whole picture: thousands of them kept the
    // decoder busy for minutes.
    EXPECT_EQ(DecodeJpeg(ProgressiveArithmetic(16, 8, 256)).size(), QSize(16, 8));
    EXPECT_EQ(ErrorOf(ProgressiveArithmetic(16, 8, 257)), Code(JERR_EOI_EXPECTED));
    EXPECT_EQ(ErrorOf(ProgressiveArithmetic(16, 8, 3000)), Code(JERR_EOI_EXPECTED));
}

} // namespace tirilo
