/*
 * Makes the three JPEGs of an own song, from a chosen picture or from a drawn scene.
 * MakeSongPictures decodes a choice once through ReadChosen and fits it to the large and the
 * preview size; without a choice DrawDefaultPicture paints the scene anew for each shape. The page
 * picture is then scaled down from the large one, so both show the same image. Unreadable choices
 * and failed encoding end in ELibraryError.
 */
#include "library/SongPictures.h"

#include "library/LibraryErrors.h"
#include "media/Fonts.h"
#include "media/Palette.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

constexpr int JpegQuality = 88;

// `image` fitted whole, centred, onto a canvas of `size` in the page colour.
QImage Fitted(const QImage& image, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(ToQColor(clPage));
    // A square of 1000 x 1000 on a 780 x 470 canvas becomes 470 x 470 with 155 pixels of page
    // colour on either side. Small pictures are enlarged in the same way.
    const QSize fitted = image.size().scaled(size, Qt::KeepAspectRatio);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                      image);
    return canvas;
}

// The song page's size for a picture of `source` pixels: the page's own
// size at least, at most what full screen shows, never more than it has.
QSize PictureSizeFor(QSize source)
{
    // The larger ratio decides, so that the tighter side keeps its pixels: 1560 x 470 gives the
    // ratios 2 and 1 and a canvas of 1560 x 940. At the upper bound of 2600 / 780 the height
    // rounds to 1567, just MaxSongPictureSize.
    const double byWidth = static_cast<double>(source.width()) / SongPictureSize.width();
    const double byHeight = static_cast<double>(source.height()) / SongPictureSize.height();
    const double scale = std::clamp(std::max(byWidth, byHeight), 1.0,
                                    static_cast<double>(MaxSongPictureSize.width()) / SongPictureSize.width());
    return {static_cast<int>(std::lround(SongPictureSize.width() * scale)),
            static_cast<int>(std::lround(SongPictureSize.height() * scale))};
}

QImage ReadChosen(const QByteArray& bytes, const std::string& name)
{
    const std::string refused = "Das Bild „" + name + "“ kann nicht gelesen werden";
    // QBuffer wants a pointer to a byte array it may change; the copy shares its data with
    // `bytes`, so it costs next to nothing.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // Told from the content, as the reader is given no file name; `name` serves the messages only.
    if (format != "jpeg" && format != "png")
        throw ELibraryError(refused + ": es ist kein JPEG- oder PNG-Bild");
    // The size comes from the image's header, so an oversized picture is refused before memory is
    // spent on its pixels. A side of exactly MaxChosenPictureSide still passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw ELibraryError(refused + ": es ist beschädigt");
    if (std::max(size.width(), size.height()) > MaxChosenPictureSide)
        throw ELibraryError(refused + ": es ist zu groß");
    // Never more pixels than full screen needs: a large photo is read at
    // that size (a JPEG decodes straight to it).
    const QSize wanted = size.scaled(MaxSongPictureSize, Qt::KeepAspectRatio);
    // scaled() enlarges as well, so only a smaller result is used: 5200 x 3134 is read at 2600 x
    // 1567, while 400 x 300 stays as it is.
    if (wanted.width() < size.width())
        reader.setScaledSize(wanted);
    // The turn noted in a photo is applied after the scaling: one stored as 4000 x 3000 is read at
    // 2089 x 1567 and comes back upright as 1567 x 2089. Later steps must therefore go by the
    // image's own size, not by `size`.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw ELibraryError(refused + ": es ist beschädigt");
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QByteArray EncodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(image))
        throw ELibraryError("Das Bild kann nicht gespeichert werden");
    return bytes;
}

QImage DrawDefaultPicture(const std::string& titleUtf8, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(clPage));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn 470 units high; across, the places follow the width, so that a
    // square preview keeps round suns and notes.
    const double scale = size.height() / 470.0;
    // The width in the same units: 1560 x 940 gives scale 2 and w 780, where x() changes nothing.
    // A 500 x 500 preview gives w 470, and x(110) moves the sun to about 66.
    const double w = size.width() / scale;
    const auto x = [w](double at780) { return at780 * w / 780.0; };
    p.scale(scale, scale);
    // The sun, top left, with its rays.
    const QColor sun(250, 196, 40);
    p.setPen(QPen(sun, 7, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(x(110), 95);
    // Twelve rays, 30 degrees apart, from 58 to 80 units out; the disc of radius 46 leaves a gap
    // before them.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        p.drawLine(centre + QPointF(58 * std::cos(a), 58 * std::sin(a)),
                   centre + QPointF(80 * std::cos(a), 80 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(centre, 46, 46);
    // Two green hills along the bottom.
    QPainterPath back;
    back.moveTo(0, 400);
    back.cubicTo(x(180), 320, x(360), 330, x(520), 390);
    back.cubicTo(x(620), 350, x(720), 340, w, 360);
    back.lineTo(w, 470);
    back.lineTo(0, 470);
    p.setBrush(QColor(150, 200, 110));
    p.drawPath(back);
    // Painted after the back hill, which it partly covers. Filling closes the path, so no line
    // back to the start is needed.
    QPainterPath front;
    front.moveTo(0, 440);
    front.cubicTo(x(220), 390, x(520), 400, w, 430);
    front.lineTo(w, 470);
    front.lineTo(0, 470);
    p.setBrush(QColor(110, 175, 85));
    p.drawPath(front);
    // Two beamed notes, upper right, in the text's blue.
    const QColor ink = ToQColor(clText);
    // Measured from the right edge and not through x(), so that the notes stay 80 units apart and
    // stems and beam keep their shape at any width.
    const double n1 = w - 190;
    const double n2 = w - 110;
    p.setBrush(ink);
    p.drawEllipse(QPointF(n1, 150), 17, 12);
    p.drawEllipse(QPointF(n2, 130), 17, 12);
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(n1 + 15, 148), QPointF(n1 + 15, 68));
    p.drawLine(QPointF(n2 + 15, 128), QPointF(n2 + 15, 48));
    p.setPen(Qt::NoPen);
    // The beam reaches from n1 + 12 to n2 + 18, just past the outer edges of the 5 units wide
    // stems, and rises by 20 as the note heads do.
    p.drawPolygon(QPolygonF({QPointF(n1 + 12, 66), QPointF(n2 + 18, 46), QPointF(n2 + 18, 60), QPointF(n1 + 12, 80)}));
    // The title, centred, in the songbook's face.
    p.setFont(SongbookFont(-40, true));
    p.setPen(ink);
    p.drawText(QRectF(30, 190, w - 60, 150), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(titleUtf8));
    return image;
}

TSongPictures MakeSongPictures(const QByteArray& chosen, const std::string& chosenName, const std::string& titleUtf8)
{
    QImage large;
    QImage preview;
    if (chosen.isEmpty()) {
        large = DrawDefaultPicture(titleUtf8, SongPictureSize * 2);
        // Drawn in its own square shape, since squeezing the wide picture would distort it; drawn
        // at twice the size and reduced for smoother edges.
        preview = DrawDefaultPicture(titleUtf8, SongPreviewSize * 2)
                      .scaled(SongPreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        const QImage image = ReadChosen(chosen, chosenName);
        large = Fitted(image, PictureSizeFor(image.size()));
        preview = Fitted(image, SongPreviewSize);
    }
    // `large` already has the page picture's proportions up to rounding, so ignoring the aspect
    // ratio does not visibly distort it.
    const QImage picture = large.scaled(SongPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {EncodeJpeg(picture), EncodeJpeg(large), EncodeJpeg(preview)};
}

} // namespace tirilo
