#include "media/JpegDecoder.h"

#include "base/Errors.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace tirilo {

namespace {

// The songbook's pictures are at most 780 pixels wide; a header claiming more
// than this on a side or in all is refused before libjpeg allocates anything
// for it (a progressive picture otherwise gets coefficient buffers for the
// whole image at jpeg_start_decompress, 2 GB for a 96-byte file claiming
// 32768 x 32768). The pixel count also bounds the time every scan takes.
constexpr JDIMENSION MaxSide = 4096;
constexpr std::size_t MaxPixels = std::size_t(4) << 20;
// libjpeg's own allocations (bytes): a colour picture of MaxPixels at full
// chroma needs about 25 MB of coefficient buffers when progressive.
constexpr long MaxLibjpegMemory = 64L << 20;
// Progressive scans without data are legal and silent; each one still walks
// the whole picture, so thousands of them in a few kilobytes keep the decoder
// busy for minutes. Real pictures have about ten.
constexpr int MaxScans = 256;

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

// Stops a picture with too many scans; libjpeg calls it between the steps of
// reading every scan and of the output pass.
void ProgressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans) {
        cinfo->err->msg_code = JERR_EOI_EXPECTED;
        cinfo->err->error_exit(cinfo);
    }
}

// Returns false after a libjpeg error; the code is in cinfo->err->msg_code.
bool ReadHeader(jpeg_decompress_struct* cinfo, const unsigned char* data, std::size_t size)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    return true;
}

// Reads every scan of a progressive picture; false after a libjpeg error.
bool StartDecompress(jpeg_decompress_struct* cinfo, TJpegLayout layout)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(err->jump))
        return false;
    // Format_RGB32 is one 0xFFRRGGBB word a pixel; the alpha layouts make
    // libjpeg write the padding byte as 0xFF, as Qt requires.
    cinfo->out_color_space = layout == TJpegLayout::Rgb888       ? JCS_RGB
                             : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA
                                                               : JCS_EXT_ARGB;
    jpeg_start_decompress(cinfo);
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
    jpeg_progress_mgr progress{};

    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = EmitMessage;
        err.pub.output_message = OutputMessage;
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = MaxLibjpegMemory;
        progress.progress_monitor = ProgressMonitor;
        cinfo.progress = &progress;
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

QImage DecodeJpeg(const unsigned char* data, std::size_t size, TJpegLayout layout)
{
    Decompressor d;
    if (!ReadHeader(&d.cinfo, data, size))
        d.Fail();
    if (d.cinfo.image_width > MaxSide || d.cinfo.image_height > MaxSide ||
        std::size_t(d.cinfo.image_width) * d.cinfo.image_height > MaxPixels)
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_IMAGE_TOO_BIG));
    if (!StartDecompress(&d.cinfo, layout))
        d.Fail();
    const bool rgb32 = layout == TJpegLayout::Rgb32;
    if (d.cinfo.output_components != (rgb32 ? 4 : 3))
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_CONVERSION_NOTIMPL));
    QImage image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
                 rgb32 ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull())
        throw EJpegError("JPEG-Fehler #" + std::to_string(JERR_OUT_OF_MEMORY));
    if (!ReadScanLines(&d.cinfo, image.bits(), static_cast<std::size_t>(image.bytesPerLine())))
        d.Fail();
    return image;
}

QImage DecodeJpeg(const QByteArray& bytes, TJpegLayout layout)
{
    return DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                      layout);
}

} // namespace tirilo
