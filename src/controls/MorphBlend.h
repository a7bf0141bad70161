#pragma once
// Pixel arithmetic of the morph button: one intermediate frame between a start
// and a target picture, and the weight of every step of a morph.
//
// Buffers hold 24-bit pixels, rows bottom-up (the first bytes are the bottom
// row), each row padded to a multiple of 4 bytes. The blend works on every byte
// of the buffer, padding included, so it does not care about the byte order
// of a pixel or the order of the rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tirilo {

// Bytes of one row of a 24-bit buffer: 3 x width rounded up to a multiple of 4.
constexpr int RowSize24(int width) { return (width * 3 + 3) & ~3; }

// Every byte of the frame becomes (start x (32 - weight) + target x weight) div 32.
// Weight 0..32; weight 0 writes nothing, weight 32 copies the target.
// `start`, `target` and `frame` are the first bytes (bottom row) of three
// distinct buffers of width x height pixels each.
void BlendPixels(const std::uint8_t* start, const std::uint8_t* target, std::uint8_t* frame, int width,
                 int height, int weight);

// The forms of the byte arithmetic: the portable one in every build, the
// x86-64 vector forms where built (not with TIRILO_PORTABLE_BLEND).
// BlendPixels uses the fastest the processor runs.
enum class TBlendKernel { Portable, Sse2, Avx2, Avx512 };

// The forms this build carries and this processor runs, slowest first.
std::vector<TBlendKernel> SupportedBlendKernels();
const char* BlendKernelName(TBlendKernel kernel);

// BlendPixels with the given form, one of SupportedBlendKernels().
void BlendPixelsWith(TBlendKernel kernel, const std::uint8_t* start, const std::uint8_t* target,
                     std::uint8_t* frame, int width, int height, int weight);

// The same result computed in 32-bit words, two bytes per multiplication
// through the lane masks: the classic form, kept as the reference the fast
// form is checked against.
void BlendPixelsLanes(const std::uint8_t* start, const std::uint8_t* target, std::uint8_t* frame, int width,
                      int height, int weight);

// Weight of step k (0..rate) of a morph with `rate` (1..255) steps after the first.
constexpr int MorphStepWeight(int k, int rate) { return (k * 32) / rate; }

} // namespace tirilo
