/*
 * Scales a 24-bit image one axis at a time. Contributions gives each target column and row its run
 * of source pixels and weights. ResampleRow stretches one source row across into floats, and
 * ResampleBgr sums cached stretched rows down into each target row, then rounds the sums to bytes.
 */
#include "image/Resample.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace image {

namespace {

// The source pixels one target pixel draws on, with weights summing to 1.
struct Contribution {
    std::int32_t first = 0;
    std::vector<float> weights;
};

// Target pixel i draws on consecutive source pixels from first onward. In both modes the weights
// sum to 1, so a flat area keeps its value.
std::vector<Contribution> Contributions(std::int32_t sourceSize, std::int32_t targetSize)
{
    std::vector<Contribution> result(static_cast<std::size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (std::int32_t i = 0; i < targetSize; ++i) {
        Contribution& c = result[static_cast<std::size_t>(i)];
        if (sourceSize >= targetSize) {
            // Reduction: the overlap of [i * scale, (i + 1) * scale) with each source pixel.
            const double begin = i * scale;
            const double end = (i + 1) * scale;
            c.first = static_cast<std::int32_t>(std::floor(begin));
            // Reducing 5 to 2 (scale 2.5): pixel 0 covers [0, 2.5) with weights 0.4, 0.4, 0.2 on
            // sources 0-2, and pixel 1 covers [2.5, 5) with 0.2, 0.4, 0.4 on sources 2-4.
            const std::int32_t last = std::min(sourceSize - 1, static_cast<std::int32_t>(std::ceil(end)) - 1);
            for (std::int32_t s = c.first; s <= last; ++s) {
                const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
                c.weights.push_back(static_cast<float>(std::max(0.0, overlap) / scale));
            }
        } else {
            // Enlargement: linear between the two nearest source pixel centres.
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, sourceSize - 1.0);
            // Enlarging 2 to 4 (scale 0.5): pixel 1 has centre 0.25, giving weights 0.75 and 0.25
            // on sources 0 and 1. Pixel 0 clamps to centre 0 and pixel 3 to centre 1, so each
            // takes one source with weight 1.
            c.first = std::min(static_cast<std::int32_t>(centre), sourceSize - 1);
            const double fraction = centre - c.first;
            if (c.first + 1 < sourceSize && fraction > 0) {
                c.weights = {static_cast<float>(1 - fraction), static_cast<float>(fraction)};
            } else {
                c.weights = {1.0f};
            }
        }
    }
    return result;
}

void ResampleRow(const std::uint8_t* in, const std::vector<Contribution>& columns, float* out)
{
    for (const Contribution& c : columns) {
        float b = 0, g = 0, r = 0;
        // A contribution's source pixels are adjacent, so p steps 3 bytes per weight.
        const std::uint8_t* p = in + 3 * static_cast<std::size_t>(c.first);
        for (float w : c.weights) {
            b += w * p[0];
            g += w * p[1];
            r += w * p[2];
            p += 3;
        }
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out += 3;
    }
}

std::uint8_t ToByte(float value)
{
    // Adding 0.5 before the truncating cast rounds to the nearest value, and the clamp keeps float
    // drift outside 0-255 from wrapping.
    return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

} // namespace

void ResampleBgr(const ConstBgrRows& source, const BgrRows& target)
{
    const auto columns = Contributions(source.width, target.width);
    const auto rows = Contributions(source.height, target.height);
    const std::size_t rowFloats = static_cast<std::size_t>(target.width) * 3;

    // Source rows already stretched across, kept while target rows still need
    // them; rows no longer needed are reused as they are, being written in full.
    std::int32_t cachedFirst = 0;
    std::vector<std::vector<float>> cache;
    std::vector<std::vector<float>> spare;
    std::vector<float> sum(rowFloats);
    for (std::int32_t y = 0; y < target.height; ++y) {
        const Contribution& c = rows[static_cast<std::size_t>(y)];
        const std::int32_t needEnd = c.first + static_cast<std::int32_t>(c.weights.size());
        // As y grows, c.first and the window's end never decrease. Rows above c.first therefore go
        // to the spare pool, and each source row is stretched at most once.
        while (!cache.empty() && cachedFirst < c.first) {
            spare.push_back(std::move(cache.front()));
            cache.erase(cache.begin());
            ++cachedFirst;
        }
        if (cache.empty()) {
            // When every cached row was dropped, the window may have jumped ahead, so the cache
            // restarts at c.first rather than filling rows no target needs.
            cachedFirst = c.first;
        }
        while (cachedFirst + static_cast<std::int32_t>(cache.size()) < needEnd) {
            const std::int32_t s = cachedFirst + static_cast<std::int32_t>(cache.size());
            if (spare.empty()) {
                cache.emplace_back(rowFloats);
            } else {
                cache.push_back(std::move(spare.back()));
                spare.pop_back();
            }
            // A negative stride walks a bottom-up bitmap. A reused spare row is overwritten in
            // full, so it needs no clearing.
            ResampleRow(source.top + source.stride * s, columns, cache.back().data());
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const float w = c.weights[k];
            const float* row = cache[static_cast<std::size_t>(c.first - cachedFirst) + k].data();
            for (std::size_t i = 0; i < rowFloats; ++i) {
                sum[i] += w * row[i];
            }
        }
        std::uint8_t* out = target.top + target.stride * y;
        for (std::size_t i = 0; i < rowFloats; ++i) {
            out[i] = ToByte(sum[i]);
        }
    }
}

} // namespace image
