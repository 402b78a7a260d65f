#pragma once
// Where a scaled picture's pixels read their texels. A pixel centre at target column x reads
// u = u0 + du * (x + 0.5) (and likewise v down the rows), in 16.16 fixed point counted from the
// target's first column, so a pixel samples the same texels however much of its quad is painted
// at once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/software/pixel_rows.h"

namespace tf {

// The texels a quad may read: its source rectangle, clamped to the picture.
struct Texels {
    const std::uint32_t* px;
    int stride;
    int minX, minY, maxX, maxY;  // inclusive

    // Bilinear sample at fixed-point 16.16 texel coordinates (texel centres at whole numbers).
    inline std::uint32_t bilinear(std::int32_t u, std::int32_t v) const {
        u = std::clamp(u, minX << 16, maxX << 16);
        v = std::clamp(v, minY << 16, maxY << 16);
        const int x0 = u >> 16, y0 = v >> 16;
        const int x1 = x0 + (x0 < maxX), y1 = y0 + (y0 < maxY);
        const std::uint32_t fx = (std::uint32_t(u) >> 8) & 255u, fy = (std::uint32_t(v) >> 8) & 255u;
        const std::uint32_t* r0 = px + std::size_t(y0) * stride;
        const std::uint32_t* r1 = px + std::size_t(y1) * stride;
        return rows::lerpPixel(rows::lerpPixel(r0[x0], r0[x1], fx), rows::lerpPixel(r1[x0], r1[x1], fx), fy);
    }
    inline std::uint32_t nearest(int x, int y) const {
        return px[std::size_t(std::clamp(y, minY, maxY)) * stride + std::clamp(x, minX, maxX)];
    }
};

inline constexpr double kFixedOne = 65536.0;

// u of the first of `n` pixels from target column x0, and the step from one to the next.
inline void columnSteps(double u0, double du, int x0, std::int32_t& first, std::int32_t& step) {
    step = std::int32_t(std::lround(du * kFixedOne));
    first = std::int32_t(std::llround((u0 + du * 0.5) * kFixedOne) + std::int64_t(step) * x0);
}

// The two texel columns each pixel of a row mixes, and the weight of the right one (0 to 255).
struct ColumnTaps {
    std::vector<std::int32_t> left, right;
    std::vector<std::uint32_t> weight;
    int first = 0, last = 0;  // the texel columns read, inclusive

    void compute(const Texels& tex, double u0, double du, int x0, int n) {
        left.resize(std::size_t(n));
        right.resize(std::size_t(n));
        weight.resize(std::size_t(n));
        std::int32_t u, step;
        columnSteps(u0, du, x0, u, step);
        u -= 1 << 15;
        const std::int32_t lo = tex.minX << 16, hi = tex.maxX << 16;
        first = tex.maxX, last = tex.minX;
        for (int i = 0; i < n; ++i, u += step) {
            const std::int32_t uc = std::clamp(u, lo, hi);
            const int c = uc >> 16;
            left[std::size_t(i)] = c;
            right[std::size_t(i)] = c + (c < tex.maxX);
            weight[std::size_t(i)] = (std::uint32_t(uc) >> 8) & 255u;
            first = std::min(first, c);
            last = std::max(last, right[std::size_t(i)]);
        }
    }
    // Shrinking a lot touches many more columns than pixels; mixing whole texel rows then costs
    // more than it saves.
    bool fewColumns(int n) const { return last - first + 1 <= 2 * n; }
};

// The two texel rows a target row mixes, and the weight of the lower one.
struct RowTap {
    int row0, row1;
    std::uint32_t weight;
};

inline RowTap rowTap(const Texels& tex, double v0, double dv, int y) {
    const double v = v0 + dv * (y + 0.5);
    const auto vf =
        std::clamp(std::int32_t(std::lround((v - 0.5) * kFixedOne)), tex.minY << 16, tex.maxY << 16);
    const int row0 = vf >> 16;
    return {row0, row0 + (row0 < tex.maxY), (std::uint32_t(vf) >> 8) & 255u};
}

}  // namespace tf
