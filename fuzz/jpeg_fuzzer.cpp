// The JPEG decoding path: any bytes decode to a picture of at most 4096
// pixels a side or fail with the JPEG error; nothing else escapes.
#include "base/Errors.h"
#include "media/JpegDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QImage image = tirilo::DecodeJpeg(data, size);
        if (image.isNull() || image.width() > 4096 || image.height() > 4096 || image.format() != QImage::Format_RGB888)
            std::abort();
    } catch (const tirilo::EJpegError&) {
    }
    return 0;
}
