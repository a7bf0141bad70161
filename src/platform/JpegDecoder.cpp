#include "JpegDecoder.h"

#include "Errors.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace tirilo {

namespace {

constexpr std::size_t kMaxPixelBytes = std::size_t(256) << 20;

// libjpeg reports errors by calling error_exit, which must not return. We jump
// back to the setjmp of the running phase; the phases below keep only plain
// data in their frames, so no destructor is skipped, and the jump never
// crosses a C++ frame other than the one holding the setjmp.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Level -1 is a warning: libjpeg uses it for corrupt or truncated scan data and
// then fills the rest of the picture grey. We treat it as fatal instead.
// Other levels are trace messages and are ignored.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ErrorExit(cinfo);
}

// Nothing is ever printed; the code alone goes into the exception.
void OutputMessage(j_common_ptr) {}

struct Header {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
};

// Returns false after a libjpeg error; the code is in cinfo->err->msg_code.
bool ReadHeader(jpeg_decompress_struct* cinfo, const unsigned char* data, std::size_t size, Header* header)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    header->width = cinfo->output_width;
    header->height = cinfo->output_height;
    return true;
}

// Writes the scan lines top-down into rows of `stride` bytes starting at `bits`.
bool ReadScanLines(jpeg_decompress_struct* cinfo, unsigned char* bits, std::size_t stride)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(err->jump))
        return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = bits + stride * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Owns the decompressor so that it is destroyed on every way out.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};

    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = EmitMessage;
        err.pub.output_message = OutputMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void Fail() const
    {
        throw EJpegError("JPEG-Fehler #" + std::to_string(err.pub.msg_code));
    }
};

} // namespace

QImage DecodeJpeg(const unsigned char* data, std::size_t size)
{
    Decompressor d;
    Header header;
    if (!ReadHeader(&d.cinfo, data, size, &header))
        d.Fail();
    if (d.cinfo.output_components != 3)
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_CONVERSION_NOTIMPL));
    // A header may claim up to 65500 x 65500 pixels; like Qt's own readers we
    // refuse anything over 256 MiB of pixels rather than try to hold it.
    if (std::size_t(header.width) * header.height * 3 > kMaxPixelBytes)
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_IMAGE_TOO_BIG));
    QImage image(static_cast<int>(header.width), static_cast<int>(header.height), QImage::Format_RGB888);
    if (image.isNull())
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_OUT_OF_MEMORY));
    if (!ReadScanLines(&d.cinfo, image.bits(), static_cast<std::size_t>(image.bytesPerLine())))
        d.Fail();
    return image;
}

QImage DecodeJpeg(const QByteArray& bytes)
{
    return DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
}

} // namespace tirilo
