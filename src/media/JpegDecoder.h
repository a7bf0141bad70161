#pragma once
// Decodes the songbook's JPEG pictures (pages, songs, previews, buttons) with
// libjpeg. A picture libjpeg cannot decode raises EJpegError "JPEG-Fehler #%d"
// with libjpeg's message code; libjpeg's warnings about corrupt or truncated
// scan data count as errors too, so a damaged picture fails instead of being
// shown half grey. A picture larger than 4096 pixels on a side or 4 Mi
// pixels in all is refused right after its header (JERR_IMAGE_TOO_BIG), one
// of more than 256 scans at the 257th (JERR_EOI_EXPECTED), and libjpeg's own
// memory is capped.
#include <QByteArray>
#include <QImage>
#include <cstddef>

namespace tirilo {

// The pixel layout of the decoded picture: Rgb888 packs three bytes a pixel;
// Rgb32 is the screen's own layout, which a QPixmap takes without converting.
enum class TJpegLayout { Rgb888, Rgb32 };

// The picture as a QImage of Format_RGB888 or Format_RGB32 (grey pictures
// come out as RGB too).
QImage DecodeJpeg(const QByteArray& bytes, TJpegLayout layout = TJpegLayout::Rgb888);
QImage DecodeJpeg(const unsigned char* data, std::size_t size, TJpegLayout layout = TJpegLayout::Rgb888);

} // namespace tirilo
