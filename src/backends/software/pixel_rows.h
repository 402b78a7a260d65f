#pragma once
// The software renderer's inner loops: a row of premultiplied samples tinted, mixed or laid
// over a row of the target. Four pixels go at once in 16-bit lanes where the machine has SSE2
// (every x86-64 does); each gives the very bytes of the one-pixel formula it stands for, so a
// frame looks the same whichever path painted it.
#include <cstdint>

#include "platform/ui/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TF_PIXEL_ROWS_SSE2 1
#endif
// Where the processor has AVX2 (most x86-64 of the last ten years; looked up once at start),
// eight pixels go at once.
#if TF_PIXEL_ROWS_SSE2 && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TF_PIXEL_ROWS_AVX2 1
#define TF_AVX2_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline
#endif

namespace tf::rows {

// Colour multipliers from 0 to 256, already folded with the tint's alpha so that they apply to
// premultiplied samples directly.
struct Tint {
    std::uint32_t r, g, b, a;
    bool identity;
};

[[gnu::always_inline]] inline std::uint32_t tinted(std::uint32_t s, const Tint& t) {
    using namespace pixel;
    return make((r(s) * t.r) >> 8, (g(s) * t.g) >> 8, (b(s) * t.b) >> 8, (a(s) * t.a) >> 8);
}

// x / 255 rounded, for two 8-bit products held in the 16-bit halves of a word.
[[gnu::always_inline]] inline std::uint32_t div255Pair(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Lerp of all four channels at once, two per 32-bit lane; f from 0 to 256.
[[gnu::always_inline]] inline std::uint32_t lerpPixel(std::uint32_t p, std::uint32_t q, std::uint32_t f) {
    const std::uint32_t nf = 256u - f;
    const std::uint32_t rb = (((p & 0x00FF00FFu) * nf + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((p >> 8) & 0x00FF00FFu) * nf + ((q >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// "Over" onto an opaque pixel. The source's alpha sits in the same byte as the destination's, so
// the sum stays opaque.
[[gnu::always_inline]] inline std::uint32_t overOpaque(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t inv = 255u - pixel::a(s);
    const std::uint32_t rb = div255Pair((d & 0x00FF00FFu) * inv);
    const std::uint32_t ga = div255Pair(((d >> 8) & 0x00FF00FFu) * inv);
    return s + (rb | (ga << 8));
}

// Light added channel by channel, each held at 255.
[[gnu::always_inline]] inline std::uint32_t addSaturated(std::uint32_t d, std::uint32_t s) {
    auto saturated = [](std::uint32_t sum) {
        const std::uint32_t carry = sum & 0x01000100u;
        return (sum | (carry - (carry >> 8))) & 0x00FF00FFu;
    };
    const std::uint32_t rb = saturated((d & 0x00FF00FFu) + (s & 0x00FF00FFu));
    const std::uint32_t ga = saturated(((d >> 8) & 0x00FF00FFu) + ((s >> 8) & 0x00FF00FFu));
    return rb | (ga << 8);
}

#if TF_PIXEL_ROWS_SSE2
namespace simd {

// Pixels in memory order R, G, B, A, widened to 16 bits: two pixels a register.
[[gnu::always_inline]] inline __m128i low(__m128i p) { return _mm_unpacklo_epi8(p, _mm_setzero_si128()); }
[[gnu::always_inline]] inline __m128i high(__m128i p) { return _mm_unpackhi_epi8(p, _mm_setzero_si128()); }
[[gnu::always_inline]] inline __m128i narrow(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }

// Each pixel's alpha in all four of its lanes.
[[gnu::always_inline]] inline __m128i alphas(__m128i wide) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// x / 255 rounded in every 16-bit lane, for x up to 255 * 255.
[[gnu::always_inline]] inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

[[gnu::always_inline]] inline __m128i overOpaqueWide(__m128i d, __m128i s) {
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), alphas(s));
    return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, inv)));
}

[[gnu::always_inline]] inline __m128i overOpaque(__m128i d, __m128i s) {
    // Four solid or four empty pixels at once: the inside of a sprite, the space around it.
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i sa = _mm_and_si128(s, alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xFFFF) return s;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) return d;
    return narrow(overOpaqueWide(low(d), low(s)), overOpaqueWide(high(d), high(s)));
}

[[gnu::always_inline]] inline __m128i add(__m128i d, __m128i s) { return _mm_adds_epu8(d, s); }

// The tint's four multipliers, twice: one register's worth of two pixels.
[[gnu::always_inline]] inline __m128i tintLanes(const Tint& t) {
    return _mm_setr_epi16(short(t.r), short(t.g), short(t.b), short(t.a), short(t.r), short(t.g), short(t.b),
                          short(t.a));
}

[[gnu::always_inline]] inline __m128i tinted(__m128i s, __m128i lanes) {
    return narrow(_mm_srli_epi16(_mm_mullo_epi16(low(s), lanes), 8),
                  _mm_srli_epi16(_mm_mullo_epi16(high(s), lanes), 8));
}

// p + (q - p) * f / 256 with f from 0 to 256 in each lane (`nf` = 256 - f).
[[gnu::always_inline]] inline __m128i lerpWide(__m128i p, __m128i q, __m128i f, __m128i nf) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, nf), _mm_mullo_epi16(q, f)), 8);
}

inline __m128i load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace simd
#endif

#if TF_PIXEL_ROWS_AVX2
// The same eight pixels at once. Widening and narrowing work within each half of a register, so
// the pixels come back in their order.
namespace avx2 {

inline const bool kAvailable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

TF_AVX2_INLINE __m256i low(__m256i p) { return _mm256_unpacklo_epi8(p, _mm256_setzero_si256()); }
TF_AVX2_INLINE __m256i high(__m256i p) { return _mm256_unpackhi_epi8(p, _mm256_setzero_si256()); }
TF_AVX2_INLINE __m256i narrow(__m256i lo, __m256i hi) { return _mm256_packus_epi16(lo, hi); }
TF_AVX2_INLINE __m256i alphas(__m256i wide) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
}
TF_AVX2_INLINE __m256i div255(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
TF_AVX2_INLINE __m256i overOpaqueWide(__m256i d, __m256i s) {
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alphas(s));
    return _mm256_add_epi16(s, div255(_mm256_mullo_epi16(d, inv)));
}
TF_AVX2_INLINE __m256i overOpaque(__m256i d, __m256i s) {
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i sa = _mm256_and_si256(s, alpha);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alpha)) == -1) return s;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256())) == -1) return d;
    return narrow(overOpaqueWide(low(d), low(s)), overOpaqueWide(high(d), high(s)));
}
TF_AVX2_INLINE __m256i add(__m256i d, __m256i s) { return _mm256_adds_epu8(d, s); }
TF_AVX2_INLINE __m256i tintLanes(const Tint& t) {
    const short r = short(t.r), g = short(t.g), b = short(t.b), a = short(t.a);
    return _mm256_setr_epi16(r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a);
}
TF_AVX2_INLINE __m256i tinted(__m256i s, __m256i lanes) {
    return narrow(_mm256_srli_epi16(_mm256_mullo_epi16(low(s), lanes), 8),
                  _mm256_srli_epi16(_mm256_mullo_epi16(high(s), lanes), 8));
}
TF_AVX2_INLINE __m256i lerpWide(__m256i p, __m256i q, __m256i f, __m256i nf) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, nf), _mm256_mullo_epi16(q, f)), 8);
}
TF_AVX2_INLINE __m256i load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
TF_AVX2_INLINE void store(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight at a time from `i` on, as far as whole groups of eight go; `i` says how far.
[[gnu::target("avx2")]] inline void lerpRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict p,
                                            const std::uint32_t* __restrict q, int n, std::uint32_t f,
                                            int& i) {
    const __m256i fw = _mm256_set1_epi16(short(f)), nfw = _mm256_set1_epi16(short(256 - f));
    for (; i + 8 <= n; i += 8) {
        const __m256i a = load(p + i), b = load(q + i);
        store(out + i, narrow(lerpWide(low(a), low(b), fw, nfw), lerpWide(high(a), high(b), fw, nfw)));
    }
}

template <class Blend>
[[gnu::target("avx2")]] inline void blendRow(std::uint32_t* __restrict row,
                                             const std::uint32_t* __restrict src, int n, const Tint& tint,
                                             int& i) {
    if (tint.identity) {
        for (; i + 8 <= n; i += 8) store(row + i, Blend::apply8(load(row + i), load(src + i)));
    } else {
        const __m256i lanes = tintLanes(tint);
        for (; i + 8 <= n; i += 8) store(row + i, Blend::apply8(load(row + i), tinted(load(src + i), lanes)));
    }
}

[[gnu::target("avx2")]] inline void lerpEach(std::uint32_t* __restrict out, const std::uint32_t* __restrict c,
                                             const std::int32_t* __restrict left,
                                             const std::int32_t* __restrict right,
                                             const std::uint64_t* __restrict weights, int n, int& i) {
    const __m256i full = _mm256_set1_epi16(256);
    for (; i + 8 <= n; i += 8) {
        const __m256i a =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(c),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + i)), 4);
        const __m256i b =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(c),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + i)), 4);
        // Widening takes pixels 0, 1, 4, 5 and 2, 3, 6, 7: their weights likewise.
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 4));
        const __m256i fLow = _mm256_permute2x128_si256(w0, w1, 0x20),
                      fHigh = _mm256_permute2x128_si256(w0, w1, 0x31);
        store(out + i, narrow(lerpWide(low(a), low(b), fLow, _mm256_sub_epi16(full, fLow)),
                              lerpWide(high(a), high(b), fHigh, _mm256_sub_epi16(full, fHigh))));
    }
}

[[gnu::target("avx2")]] inline void premultiplyRow(std::uint32_t* __restrict out,
                                                   const std::uint32_t* __restrict in, int n, int& i) {
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i p = load(in + i);
        const __m256i lo = div255(_mm256_mullo_epi16(low(p), alphas(low(p))));
        const __m256i hi = div255(_mm256_mullo_epi16(high(p), alphas(high(p))));
        store(out + i,
              _mm256_or_si256(_mm256_andnot_si256(alpha, narrow(lo, hi)), _mm256_and_si256(p, alpha)));
    }
}

}  // namespace avx2
#endif

// out[i] = in[i] with its colour multiplied by its alpha (rounded), its alpha kept.
inline void premultiplyRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int n) {
    int i = 0;
#if TF_PIXEL_ROWS_AVX2
    if (avx2::kAvailable) avx2::premultiplyRow(out, in, n, i);
#endif
#if TF_PIXEL_ROWS_SSE2
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i p = simd::load(in + i);
        const __m128i lo = simd::div255(_mm_mullo_epi16(simd::low(p), simd::alphas(simd::low(p))));
        const __m128i hi = simd::div255(_mm_mullo_epi16(simd::high(p), simd::alphas(simd::high(p))));
        simd::store(out + i,
                    _mm_or_si128(_mm_andnot_si128(alpha, simd::narrow(lo, hi)), _mm_and_si128(p, alpha)));
    }
#endif
    for (; i < n; ++i) out[i] = pixel::premultiply(in[i]);
}

// out[i] = lerp(p[i], q[i], f), f from 0 to 256 for the whole row.
inline void lerpRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict p,
                    const std::uint32_t* __restrict q, int n, std::uint32_t f) {
    int i = 0;
#if TF_PIXEL_ROWS_AVX2
    if (avx2::kAvailable) avx2::lerpRow(out, p, q, n, f, i);
#endif
#if TF_PIXEL_ROWS_SSE2
    const __m128i fw = _mm_set1_epi16(short(f)), nfw = _mm_set1_epi16(short(256 - f));
    for (; i + 4 <= n; i += 4) {
        const __m128i a = simd::load(p + i), b = simd::load(q + i);
        simd::store(out + i, simd::narrow(simd::lerpWide(simd::low(a), simd::low(b), fw, nfw),
                                          simd::lerpWide(simd::high(a), simd::high(b), fw, nfw)));
    }
#endif
    for (; i < n; ++i) out[i] = lerpPixel(p[i], q[i], f);
}

// Per-pixel weights of a row for `lerpEach`: each weight (0 to 256) four times over, one 16-bit
// lane for each channel of its pixel.
inline std::uint64_t spreadWeight(std::uint32_t f) { return std::uint64_t(f) * 0x0001000100010001ull; }

// out[i] = lerp(c[left[i]], c[right[i]], weight of i): one row of an enlarged picture from its
// texel columns.
inline void lerpEach(std::uint32_t* __restrict out, const std::uint32_t* __restrict c,
                     const std::int32_t* __restrict left, const std::int32_t* __restrict right,
                     const std::uint64_t* __restrict weights, int n) {
    int i = 0;
#if TF_PIXEL_ROWS_AVX2
    if (avx2::kAvailable) avx2::lerpEach(out, c, left, right, weights, n, i);
#endif
#if TF_PIXEL_ROWS_SSE2
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        const __m128i a =
            _mm_setr_epi32(int(c[left[i]]), int(c[left[i + 1]]), int(c[left[i + 2]]), int(c[left[i + 3]]));
        const __m128i b = _mm_setr_epi32(int(c[right[i]]), int(c[right[i + 1]]), int(c[right[i + 2]]),
                                         int(c[right[i + 3]]));
        const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
        const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i + 2));
        simd::store(out + i,
                    simd::narrow(simd::lerpWide(simd::low(a), simd::low(b), f0, _mm_sub_epi16(full, f0)),
                                 simd::lerpWide(simd::high(a), simd::high(b), f1, _mm_sub_epi16(full, f1))));
    }
#endif
    for (; i < n; ++i) out[i] = lerpPixel(c[left[i]], c[right[i]], std::uint32_t(weights[i] & 0xFFFFu));
}

// A row of samples onto a row of the target, tinted unless the tint is the identity. `Blend`
// gives the one-pixel formula (`apply`) and, where it has them, the four- and eight-pixel ones
// (`apply4`, `apply8`).
template <class Blend>
inline void blendRow(std::uint32_t* __restrict row, const std::uint32_t* __restrict src, int n,
                     const Tint& tint) {
    int i = 0;
#if TF_PIXEL_ROWS_AVX2
    if constexpr (Blend::kFourAtOnce) {
        if (avx2::kAvailable) avx2::blendRow<Blend>(row, src, n, tint, i);
    }
#endif
#if TF_PIXEL_ROWS_SSE2
    if constexpr (Blend::kFourAtOnce) {
        if (tint.identity) {
            for (; i + 4 <= n; i += 4)
                simd::store(row + i, Blend::apply4(simd::load(row + i), simd::load(src + i)));
        } else {
            const __m128i lanes = simd::tintLanes(tint);
            for (; i + 4 <= n; i += 4)
                simd::store(row + i,
                            Blend::apply4(simd::load(row + i), simd::tinted(simd::load(src + i), lanes)));
        }
    }
#endif
    if (tint.identity) {
        for (; i < n; ++i) row[i] = Blend::apply(row[i], src[i]);
    } else {
        for (; i < n; ++i) row[i] = Blend::apply(row[i], tinted(src[i], tint));
    }
}

}  // namespace tf::rows
