#include "controls/MorphBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tirilo {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The per-byte definition, written out independently of the code under test.
Bytes Expected(const Bytes& s, const Bytes& t, const Bytes& before, int weight)
{
    if (weight == 0)
        return before;
    Bytes f(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        f[i] = std::uint8_t((s[i] * (32 - weight) + t[i] * weight) / 32);
    return f;
}

// Every form of the blend this build carries and this processor runs.
std::vector<TBlendKernel> Kernels()
{
    const std::vector<TBlendKernel> kernels = SupportedBlendKernels();
    std::string names;
    for (TBlendKernel k : kernels)
        names += std::string(names.empty() ? "" : ", ") + BlendKernelName(k);
    ::testing::Test::RecordProperty("blend_kernels", names);
    return kernels;
}

Bytes Random(std::mt19937& rng, std::size_t n)
{
    Bytes b(n);
    for (auto& x : b)
        x = std::uint8_t(rng());
    return b;
}

} // namespace

TEST(MorphBlend, RowSizesAndWordCountsIncludeTheAlignmentBytes)
{
    EXPECT_EQ(RowSize24(95), 288);
    EXPECT_EQ(RowSize24(162), 488);
    EXPECT_EQ(RowSize24(48), 144);
    EXPECT_EQ(RowSize24(1), 4);
}

TEST(MorphBlend, KnownBytes)
{
    const struct {
        int start, target, weight, frame;
    } cases[] = {
        {255, 0, 1, 247}, {255, 0, 31, 7}, {0, 255, 1, 7},  {0, 255, 16, 127},
        {0, 255, 31, 247}, {200, 100, 16, 150}, {77, 77, 5, 77}, {0, 255, 32, 255},
    };
    for (const auto& c : cases) {
        // One pixel wide, two rows: 8 bytes, the alignment byte of each row included.
        Bytes s(8, std::uint8_t(c.start)), t(8, std::uint8_t(c.target)), chosen(8, 0xAA), lanes(8, 0xAA);
        BlendPixels(s.data(), t.data(), chosen.data(), 1, 2, c.weight);
        BlendPixelsLanes(s.data(), t.data(), lanes.data(), 1, 2, c.weight);
        EXPECT_EQ(chosen, Bytes(8, std::uint8_t(c.frame))) << c.start << "->" << c.target << " @" << c.weight;
        EXPECT_EQ(lanes, Bytes(8, std::uint8_t(c.frame))) << c.start << "->" << c.target << " @" << c.weight;
        for (TBlendKernel kernel : Kernels()) {
            Bytes f(8, 0xAA);
            BlendPixelsWith(kernel, s.data(), t.data(), f.data(), 1, 2, c.weight);
            EXPECT_EQ(f, Bytes(8, std::uint8_t(c.frame)))
                << BlendKernelName(kernel) << " " << c.start << "->" << c.target << " @" << c.weight;
        }
    }
}

// Every form and the lane form against the per-byte definition, over every
// weight, on random buffers of the songbook's picture sizes and odd widths,
// with the frame starting as garbage so that weight 0 must leave it alone.
TEST(MorphBlend, EveryFormMatchesThePerByteFormulaOnRandomBuffers)
{
    std::mt19937 rng(20261215);
    const int widths[] = {48, 95, 162, 1, 3, 5, 7, 11, 33, 161, 255};
    const int heights[] = {48, 1, 7};
    const std::vector<TBlendKernel> kernels = Kernels();
    for (int w : widths)
        for (int h : heights) {
            const std::size_t n = std::size_t(RowSize24(w)) * h;
            const Bytes s = Random(rng, n), t = Random(rng, n), garbage = Random(rng, n);
            for (int weight = 0; weight <= 32; ++weight) {
                const Bytes expected = Expected(s, t, garbage, weight);
                Bytes lanes = garbage;
                BlendPixelsLanes(s.data(), t.data(), lanes.data(), w, h, weight);
                ASSERT_EQ(lanes, expected) << w << "x" << h << " weight " << weight;
                for (TBlendKernel kernel : kernels) {
                    Bytes f = garbage;
                    BlendPixelsWith(kernel, s.data(), t.data(), f.data(), w, h, weight);
                    ASSERT_EQ(f, expected) << BlendKernelName(kernel) << " " << w << "x" << h << " weight " << weight;
                }
            }
        }
}

// The AVX-512 form works in whole cache lines of the frame and does the
// bytes before the first and after the last line apart, the others in rounds
// of 16 or 32 bytes and a tail: in every form, every start of the frame
// within a line, against sources at other offsets, for buffers shorter than
// a line, of a line and a bit, and of many lines, changes exactly the
// frame's bytes and those as the formula says.
TEST(MorphBlend, EveryFrameOffsetWithinACacheLineBlendsExactlyItsBytes)
{
    std::mt19937 rng(64);
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {5, 3}, {21, 1}, {162, 1}, {162, 48}};
    constexpr std::size_t Guard = 64;
    for (TBlendKernel kernel : Kernels()) {
        for (const auto& size : sizes) {
            const std::size_t n = std::size_t(RowSize24(size.width)) * size.height;
            const Bytes s = Random(rng, n + 128), t = Random(rng, n + 128), garbage = Random(rng, n + 2 * Guard + 64);
            for (std::size_t offset = 0; offset < 64; ++offset) {
                const int weight = 1 + int(offset % 31);
                const std::size_t sourceOffset = (offset * 7 + 3) % 64;
                const Bytes source(s.begin() + sourceOffset, s.begin() + sourceOffset + n);
                const Bytes target(t.begin() + sourceOffset, t.begin() + sourceOffset + n);
                Bytes frame = garbage;
                BlendPixelsWith(kernel, s.data() + sourceOffset, t.data() + sourceOffset, frame.data() + Guard + offset,
                                size.width, size.height, weight);
                Bytes expected = garbage;
                const Bytes blended = Expected(source, target, Bytes(n), weight);
                std::copy(blended.begin(), blended.end(), expected.begin() + Guard + offset);
                ASSERT_EQ(frame, expected) << BlendKernelName(kernel) << " " << size.width << "x" << size.height
                                           << " at offset " << offset;
            }
        }
    }
}

TEST(MorphBlend, BuffersOfNoBytesAreLeftAlone)
{
    for (TBlendKernel kernel : Kernels()) {
        Bytes s(4, 1), t(4, 2), f(4, 9);
        BlendPixelsWith(kernel, s.data(), t.data(), f.data(), 0, 5, 16);
        BlendPixelsWith(kernel, s.data(), t.data(), f.data(), 5, 0, 32);
        EXPECT_EQ(f, Bytes(4, 9)) << BlendKernelName(kernel);
    }
}

TEST(MorphBlend, StepWeights)
{
    // Rate 250: the steps at which the weight goes up by one.
    const std::vector<int> rises = {8,   16,  24,  32,  40,  47,  55,  63,  71,  79,  86,
                                    94,  102, 110, 118, 125, 133, 141, 149, 157, 165, 172,
                                    180, 188, 196, 204, 211, 219, 227, 235, 243, 250};
    std::vector<int> seen;
    for (int k = 1; k <= 250; ++k) {
        const int d = MorphStepWeight(k, 250) - MorphStepWeight(k - 1, 250);
        ASSERT_TRUE(d == 0 || d == 1) << k;
        if (d == 1)
            seen.push_back(k);
    }
    EXPECT_EQ(seen, rises);
    EXPECT_EQ(MorphStepWeight(0, 250), 0);
    EXPECT_EQ(MorphStepWeight(250, 250), 32);
    for (int k = 0; k <= 32; ++k)
        EXPECT_EQ(MorphStepWeight(k, 32), k);
    EXPECT_EQ(MorphStepWeight(0, 1), 0);
    EXPECT_EQ(MorphStepWeight(1, 1), 32);
    for (int r = 1; r <= 255; ++r)
        EXPECT_EQ(MorphStepWeight(r, r), 32) << r;
}

} // namespace tirilo
