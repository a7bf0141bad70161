#include "MorphBlend.h"

#include <cstdint>
#include <cstring>

// The vector forms need x86-64, where SSE2 is always there; a build may
// leave them out (TIRILO_PORTABLE_BLEND) to test the portable form alone.
#if defined(__x86_64__) && !defined(TIRILO_PORTABLE_BLEND)
#define TIRILO_BLEND_X86 1
#include <immintrin.h>
#endif

namespace tirilo {

namespace {

// frame = start + floor((target - start) x weight / 32), which equals
// floor((start x (32 - weight) + target x weight) / 32) because 32 x start
// divides evenly; the difference times the weight fits a signed 16-bit lane
// (at most 255 x 32), and the arithmetic shift floors.
inline std::uint8_t BlendByte(unsigned s, unsigned t, unsigned weight)
{
    return static_cast<std::uint8_t>((s * (32 - weight) + t * weight) >> 5);
}

void BlendTail(const std::uint8_t* s, const std::uint8_t* t, std::uint8_t* f, std::size_t n, unsigned weight)
{
    for (std::size_t i = 0; i < n; ++i)
        f[i] = BlendByte(s[i], t[i], weight);
}

#ifdef TIRILO_BLEND_X86
// 16 bytes per round, SSE2 is part of every x86-64.
void BlendSse2(const std::uint8_t* s, const std::uint8_t* t, std::uint8_t* f, std::size_t n, unsigned weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        const __m128i tlo = _mm_unpacklo_epi8(tv, zero), thi = _mm_unpackhi_epi8(tv, zero);
        const __m128i lo = _mm_add_epi16(slo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(tlo, slo), w), 5));
        const __m128i hi = _mm_add_epi16(shi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(thi, shi), w), 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), _mm_packus_epi16(lo, hi));
    }
    BlendTail(s + i, t + i, f + i, n - i, weight);
}

// 32 bytes per round with AVX2: the start and target bytes are interleaved so
// that one multiply-add per 16 pairs gives start x (32 - weight) + target x
// weight in 16-bit lanes (at most 8160: no saturation). Unpack and pack work
// within each 128-bit half, so the bytes come back in their order.
__attribute__((target("avx2"))) void BlendAvx2(const std::uint8_t* s, const std::uint8_t* t, std::uint8_t* f,
                                               std::size_t n, unsigned weight)
{
    // Byte pairs (32 - weight, weight): the start's weight first, as interleaved.
    const __m256i w = _mm256_set1_epi16(static_cast<short>(((weight) << 8) | (32 - weight)));
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(sv, tv), w), 5);
        const __m256i hi = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(sv, tv), w), 5);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + i), _mm256_packus_epi16(lo, hi));
    }
    BlendSse2(s + i, t + i, f + i, n - i, weight);
}

// 64 bytes per round with AVX-512BW, the same steps as the AVX2 form on
// twice the width. The frame's stores fall on whole cache lines (a store
// that straddles two lines costs both; the morph button's bitmaps start on a
// line, so then the loads do too), the ragged start and end take byte masks
// instead of the narrower forms, and two rounds a loop keep more loads in
// flight. On pictures that fit the first-level cache that is about 1.5 times
// the speed of one unaligned round a loop; at a cover button's size the two
// pictures and the frame (70 KB) do not fit it together, and the blend waits
// on refilling it from the second level whatever the form.
__attribute__((target("avx512bw"))) inline __m512i Blend64(__m512i sv, __m512i tv, __m512i w)
{
    const __m512i lo = _mm512_srli_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(sv, tv), w), 5);
    const __m512i hi = _mm512_srli_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(sv, tv), w), 5);
    return _mm512_packus_epi16(lo, hi);
}

__attribute__((target("avx512bw"))) inline void BlendMasked(const std::uint8_t* s, const std::uint8_t* t,
                                                            std::uint8_t* f, std::size_t n, __m512i w)
{
    const __mmask64 m = (std::uint64_t{1} << n) - 1; // n < 64
    _mm512_mask_storeu_epi8(f, m, Blend64(_mm512_maskz_loadu_epi8(m, s), _mm512_maskz_loadu_epi8(m, t), w));
}

__attribute__((target("avx512bw"))) void BlendAvx512(const std::uint8_t* s, const std::uint8_t* t, std::uint8_t* f,
                                                    std::size_t n, unsigned weight)
{
    const __m512i w = _mm512_set1_epi16(static_cast<short>(((weight) << 8) | (32 - weight)));
    std::size_t i = (64 - (reinterpret_cast<std::uintptr_t>(f) & 63)) & 63; // bytes up to the first line
    if (i >= n) {
        BlendMasked(s, t, f, n, w);
        return;
    }
    if (i > 0)
        BlendMasked(s, t, f, i, w);
    for (; i + 128 <= n; i += 128) {
        const __m512i a = Blend64(_mm512_loadu_si512(s + i), _mm512_loadu_si512(t + i), w);
        const __m512i b = Blend64(_mm512_loadu_si512(s + i + 64), _mm512_loadu_si512(t + i + 64), w);
        _mm512_store_si512(f + i, a);
        _mm512_store_si512(f + i + 64, b);
    }
    if (i + 64 <= n) {
        _mm512_store_si512(f + i, Blend64(_mm512_loadu_si512(s + i), _mm512_loadu_si512(t + i), w));
        i += 64;
    }
    if (i < n)
        BlendMasked(s + i, t + i, f + i, n - i, w);
}

#endif

using BlendFn = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t, unsigned);

BlendFn KernelFunction(TBlendKernel kernel)
{
    switch (kernel) {
#ifdef TIRILO_BLEND_X86
    case TBlendKernel::Sse2:
        return BlendSse2;
    case TBlendKernel::Avx2:
        return BlendAvx2;
    case TBlendKernel::Avx512:
        return BlendAvx512;
#endif
    default:
        return BlendTail;
    }
}

// The fastest form the processor runs, asked once.
const BlendFn blendBytes = KernelFunction(SupportedBlendKernels().back());

std::size_t BufferBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<std::size_t>(RowSize24(width)) * static_cast<std::size_t>(height);
}

void Blend(BlendFn kernel, const std::uint8_t* start, const std::uint8_t* target, std::uint8_t* frame,
           int width, int height, int weight)
{
    const std::size_t n = BufferBytes(width, height);
    if (weight <= 0 || n == 0)
        return;
    if (weight >= 32) {
        std::memcpy(frame, target, n);
        return;
    }
    kernel(start, target, frame, n, static_cast<unsigned>(weight));
}

} // namespace

std::vector<TBlendKernel> SupportedBlendKernels()
{
    std::vector<TBlendKernel> kernels{TBlendKernel::Portable};
#ifdef TIRILO_BLEND_X86
    __builtin_cpu_init();
    kernels.push_back(TBlendKernel::Sse2);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(TBlendKernel::Avx2);
    if (__builtin_cpu_supports("avx512bw"))
        kernels.push_back(TBlendKernel::Avx512);
#endif
    return kernels;
}

const char* BlendKernelName(TBlendKernel kernel)
{
    switch (kernel) {
    case TBlendKernel::Sse2:
        return "SSE2";
    case TBlendKernel::Avx2:
        return "AVX2";
    case TBlendKernel::Avx512:
        return "AVX-512";
    default:
        return "portable";
    }
}

void BlendPixelsWith(TBlendKernel kernel, const std::uint8_t* start, const std::uint8_t* target,
                     std::uint8_t* frame, int width, int height, int weight)
{
    Blend(KernelFunction(kernel), start, target, frame, width, height, weight);
}

void BlendPixels(const std::uint8_t* start, const std::uint8_t* target, std::uint8_t* frame, int width,
                 int height, int weight)
{
    Blend(blendBytes, start, target, frame, width, height, weight);
}

void BlendPixelsLanes(const std::uint8_t* start, const std::uint8_t* target, std::uint8_t* frame, int width,
                      int height, int weight)
{
    const std::size_t words = BufferBytes(width, height) / 4;
    if (weight == 0)
        return;
    const std::uint32_t ws = 32 - static_cast<std::uint32_t>(weight), wt = static_cast<std::uint32_t>(weight);
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t s, t;
        std::memcpy(&s, start + 4 * i, 4);
        std::memcpy(&t, target + 4 * i, 4);
        // The lanes are little-endian words: byte 0 is the lowest address.
        const std::uint32_t even = (((s & 0x00FF00FFu) * ws + (t & 0x00FF00FFu) * wt) >> 5) & 0x00FF00FFu;
        const std::uint32_t odd = (((s & 0xFF00FF00u) >> 5) * ws + ((t & 0xFF00FF00u) >> 5) * wt) & 0xFF00FF00u;
        const std::uint32_t f = even | odd;
        std::memcpy(frame + 4 * i, &f, 4);
    }
}

} // namespace tirilo
