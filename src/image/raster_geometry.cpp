// Geometric operations of the image: crop, flip, mirror, resample and quarter turns.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <thread>
#include <vector>

#include "image/raster_image.h"
#include "platform/row_bands.h"

bool CRasterImage::Crop(const RECT& rect, CRasterImage* iDst)
{
    return Crop(rect.left, rect.top, rect.right, rect.bottom, iDst);
}

bool CRasterImage::Crop(long left, long top, long right, long bottom, CRasterImage* iDst)
{
    if (!pDib) return false;
    long w = head.biWidth, h = head.biHeight;
    left = std::clamp(left, 0L, w);
    right = std::clamp(right, 0L, w);
    top = h - std::clamp(top, 0L, h);
    bottom = h - std::clamp(bottom, 0L, h);
    if (left == right || top == bottom) return false;
    if (left > right) std::swap(left, right);
    // After the change to DIB rows, `bottom` is the lower row.
    long startrow = std::min(top, bottom), endrow = std::max(top, bottom);
    long newwidth = right - left, newheight = endrow - startrow;

    CRasterImage tmp(DWORD(newwidth), DWORD(newheight), head.biBitCount, info.dwType);
    if (!tmp.IsValid()) {
        SetLastError(tmp.GetLastError());
        return false;
    }
    tmp.SetPalette(GetPalette(), head.biClrUsed);
    tmp.info.nBkgndIndex = info.nBkgndIndex;
    tmp.info.nBkgndColor = info.nBkgndColor;

    switch (head.biBitCount) {
    case 1:
    case 4:
        for (long y = startrow; y < endrow; ++y) {
            info.nProgress = LONG(y * 100 / endrow);
            for (long x = left; x < right; ++x)
                tmp.SetPixelIndex(x - left, y - startrow, GetPixelIndex(x, y));
        }
        break;
    default: {
        size_t bpp = head.biBitCount >> 3;
        for (long y = startrow; y < endrow; ++y) {
            info.nProgress = LONG(y * 100 / endrow);
            memcpy(tmp.info.pImage + size_t(y - startrow) * tmp.info.dwEffWidth,
                   info.pImage + size_t(y) * info.dwEffWidth + size_t(left) * bpp, size_t(newwidth) * bpp);
        }
        break;
    }
    }
    if (pAlpha) {
        if (tmp.AlphaCreate())
            for (long y = startrow; y < endrow; ++y)
                memcpy(tmp.pAlpha + size_t(y - startrow) * newwidth, pAlpha + size_t(y) * w + left, size_t(newwidth));
    }
    if (iDst) iDst->Transfer(tmp);
    else Transfer(tmp);
    return true;
}

bool CRasterImage::Flip()
{
    if (!pDib) return false;
    CRasterImage tmp(*this, false, false, true);
    if (!tmp.IsValid()) return false;
    size_t eff = info.dwEffWidth;
    long h = head.biHeight;
    for (long y = 0; y < h; ++y) memcpy(tmp.info.pImage + size_t(h - 1 - y) * eff, info.pImage + size_t(y) * eff, eff);
    tmp.AlphaFlip();
    Transfer(tmp);
    SelectionDelete();
    return true;
}

bool CRasterImage::Mirror()
{
    if (!pDib) return false;
    CRasterImage tmp(*this, false, false, true);
    if (!tmp.IsValid()) return false;
    long w = head.biWidth, h = head.biHeight;
    for (long y = 0; y < h; ++y) {
        const BYTE* s = info.pImage + size_t(y) * info.dwEffWidth;
        BYTE* d = tmp.info.pImage + size_t(y) * info.dwEffWidth;
        switch (head.biBitCount) {
        case 8:
            for (long x = 0; x < w; ++x) d[w - 1 - x] = s[x];
            break;
        case 24:
            for (long x = 0; x < w; ++x) memcpy(d + size_t(w - 1 - x) * 3, s + size_t(x) * 3, 3);
            break;
        default:
            for (long x = 0; x < w; ++x) tmp.SetPixelIndex(w - 1 - x, y, GetPixelIndex(x, y));
            break;
        }
    }
    tmp.AlphaMirror();
    Transfer(tmp);
    SelectionDelete();
    return true;
}

float CRasterImage::KernelBSpline(float x)
{
    auto P = [](float t) { return t > 0.0f ? t * t * t : 0.0f; };
    return (P(x + 2) - 4 * P(x + 1) + 6 * P(x) - 4 * P(x - 1)) * 0.16666667f;
}

namespace {

// Threads worth starting for `work` pixels: each must have at least this many, or starting it
// costs more than it saves.
constexpr uint64_t PIXELS_PER_THREAD = uint64_t(1) << 18;

// Runs body(first row, end row, is the calling thread) over bands of rows, on as many threads as
// the process may run on and the work is worth; the bands write disjoint rows.
template <class F>
void for_row_bands(long rows, uint64_t work, F&& body)
{
    row_bands::worth(rows, 2, int64_t(work / PIXELS_PER_THREAD)).run([&body](int band, int64_t first, int64_t end) {
        body(long(first), long(end), band == 0);
    });
}

// One row of weighted sums of two source rows, byte by byte.
void blend_rows(const BYTE* r0, const BYTE* r1, float w0, float w1, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = r0[i] * w0 + r1[i] * w1;
}

inline BYTE* pixel24(BYTE* bits, DWORD eff, long x, long y)
{
    return bits + size_t(y) * eff + size_t(x) * 3;
}
}  // namespace

// The transforms draw into a new image of another size with this one's attributes, depth and
// palette; a failure to create it becomes this image's error.
bool CRasterImage::make_blank_like(CRasterImage& dest, long width, long height)
{
    dest.CopyInfo(*this);
    if (!dest.Create(DWORD(width), DWORD(height), head.biBitCount, info.dwType)) {
        SetLastError(dest.GetLastError());
        return false;
    }
    dest.SetPalette(GetPalette(), 256);
    return true;
}

namespace {
// One resample: the source and result pictures and the stop request their bands share.
struct ResampleJob {
    const CRasterImage& from;
    CRasterImage& to;
    const BYTE* src;
    BYTE* dst;
    size_t seff, deff;
    long w, h, newx, newy;
    float xScale, yScale;
    bool rgb;
    LONG& progress;
    std::atomic_ref<LONG> escape;
    std::atomic<bool> stop{false};

    // Each band checks at every row start: the main band reports progress, any band stops them all.
    bool halted(long y, bool main)
    {
        if (main) progress = LONG(y * 100 / newy);
        if (escape.load(std::memory_order_relaxed) || stop.load(std::memory_order_relaxed)) {
            stop = true;
            return true;
        }
        return false;
    }
};

// Nearest neighbour.
void resample_nearest(ResampleJob& j)
{
    const CRasterImage& from = j.from;
    CRasterImage& newImage = j.to;
    const BYTE* src = j.src;
    BYTE* dst = j.dst;
    const size_t seff = j.seff;
    const size_t deff = j.deff;
    const long w = j.w;
    const long h = j.h;
    const long newx = j.newx;
    const long newy = j.newy;
    const float xScale = j.xScale;
    const float yScale = j.yScale;
    const bool rgb = j.rgb;
    auto halted = [&j](long y, bool main) { return j.halted(y, main); };
    std::vector<long> sx(static_cast<size_t>(newx));
    for (long x = 0; x < newx; ++x) sx[size_t(x)] = std::min(long(float(x) * xScale), w - 1);
    auto rows = [&](long y0, long y1, bool main) {
        for (long y = y0; y < y1; ++y) {
            if (halted(y, main)) return;
            long sy = std::min(long(float(y) * yScale), h - 1);
            if (rgb) {
                const BYTE* s = src + size_t(sy) * seff;
                BYTE* d = dst + size_t(y) * deff;
                for (long x = 0; x < newx; ++x) memcpy(d + 3 * x, s + 3 * sx[size_t(x)], 3);
            } else {
                for (long x = 0; x < newx; ++x) newImage.SetPixelColor(x, y, from.GetPixelColor(sx[size_t(x)], sy), false);
            }
        }
    };
    if (rgb) for_row_bands(newy, uint64_t(newx) * uint64_t(newy), rows);
    else rows(0, newy, true);
}

// Bicubic B-spline.
void resample_bspline(ResampleJob& j)
{
    const CRasterImage& from = j.from;
    CRasterImage& newImage = j.to;
    const BYTE* src = j.src;
    BYTE* dst = j.dst;
    const size_t seff = j.seff;
    const size_t deff = j.deff;
    const long w = j.w;
    const long h = j.h;
    const long newx = j.newx;
    const long newy = j.newy;
    const float xScale = j.xScale;
    const float yScale = j.yScale;
    const bool rgb = j.rgb;
    auto halted = [&j](long y, bool main) { return j.halted(y, main); };
    // Weights and clamped source columns are the same for every row (and every column).
    std::vector<float> wx(size_t(newx) * 4);
    std::vector<long> cx(size_t(newx) * 4);
    for (long x = 0; x < newx; ++x) {
        float fx = float(x) * xScale - 0.5f;
        long ix = long(std::floor(fx));
        float dx = fx - float(ix);
        for (int n = -1; n <= 2; ++n) {
            wx[size_t(x) * 4 + size_t(n + 1)] = CRasterImage::KernelBSpline(dx - float(n));
            cx[size_t(x) * 4 + size_t(n + 1)] = std::clamp(ix + n, 0L, w - 1);
        }
    }
    auto rows = [&](long y0, long y1, bool main) {
        std::vector<float> col(rgb ? size_t(w) * 3 : 0);
        for (long y = y0; y < y1; ++y) {
            if (halted(y, main)) return;
            float fy = float(y) * yScale - 0.5f;
            long iy = long(std::floor(fy));
            float dy = fy - float(iy);
            float wy[4];
            long ry[4];
            for (int m = -1; m <= 2; ++m) {
                wy[m + 1] = CRasterImage::KernelBSpline(float(m) - dy);
                ry[m + 1] = std::clamp(iy + m, 0L, h - 1);
            }
            BYTE* d = dst + size_t(y) * deff;
            if (rgb) {
                // 24 bits: the four rows are weighted first, column by column, then each
                // result pixel weighs four of those columns (the same products, summed in
                // another order).
                const BYTE* r0 = src + size_t(ry[0]) * seff;
                const BYTE* r1 = src + size_t(ry[1]) * seff;
                const BYTE* r2 = src + size_t(ry[2]) * seff;
                const BYTE* r3 = src + size_t(ry[3]) * seff;
                const size_t n3 = size_t(w) * 3;
                for (size_t i = 0; i < n3; ++i)
                    col[i] = wy[0] * r0[i] + wy[1] * r1[i] + wy[2] * r2[i] + wy[3] * r3[i];
                for (long x = 0; x < newx; ++x) {
                    const float* wxx = &wx[size_t(x) * 4];
                    const long* cxx = &cx[size_t(x) * 4];
                    float b = 0, g = 0, r = 0;
                    for (int n = 0; n < 4; ++n) {
                        const float* c = &col[size_t(cxx[n]) * 3];
                        b += wxx[n] * c[0];
                        g += wxx[n] * c[1];
                        r += wxx[n] * c[2];
                    }
                    d[3 * x] = BYTE(int(b));
                    d[3 * x + 1] = BYTE(int(g));
                    d[3 * x + 2] = BYTE(int(r));
                }
                continue;
            }
            // Palette images: the source colours through the palette, the nearest entry.
            for (long x = 0; x < newx; ++x) {
                float r = 0, g = 0, b = 0;
                const float* wxx = &wx[size_t(x) * 4];
                const long* cxx = &cx[size_t(x) * 4];
                for (int m = 0; m < 4; ++m)
                    for (int n = 0; n < 4; ++n) {
                        float k = wy[m] * wxx[n];
                        RGBQUAD c = from.GetPixelColor(cxx[n], ry[m]);
                        b += k * c.rgbBlue;
                        g += k * c.rgbGreen;
                        r += k * c.rgbRed;
                    }
                newImage.SetPixelColor(x, y, RGB(BYTE(int(r)), BYTE(int(g)), BYTE(int(b))));
            }
        }
    };
    if (rgb) for_row_bands(newy, uint64_t(newx) * uint64_t(newy), rows);
    else rows(0, newy, true);
}

// Bilinear.
void resample_bilinear(ResampleJob& j)
{
    const CRasterImage& from = j.from;
    CRasterImage& newImage = j.to;
    const BYTE* src = j.src;
    BYTE* dst = j.dst;
    const size_t seff = j.seff;
    const size_t deff = j.deff;
    const long w = j.w;
    const long h = j.h;
    const long newx = j.newx;
    const long newy = j.newy;
    const float xScale = j.xScale;
    const float yScale = j.yScale;
    const bool rgb = j.rgb;
    auto halted = [&j](long y, bool main) { return j.halted(y, main); };
    std::vector<long> ix0(static_cast<size_t>(newx)), ix1(static_cast<size_t>(newx));
    std::vector<float> fdx(static_cast<size_t>(newx));
    for (long x = 0; x < newx; ++x) {
        float fx = float(x) * xScale;
        long ix = long(fx);
        ix0[size_t(x)] = std::min(ix, w - 1);
        ix1[size_t(x)] = std::min(ix + 1, w - 1);
        fdx[size_t(x)] = fx - float(ix);
    }
    auto rows = [&](long y0, long y1, bool main) {
        std::vector<float> col(rgb ? size_t(w) * 3 : 0);
        for (long y = y0; y < y1; ++y) {
            if (halted(y, main)) return;
            float fy = float(y) * yScale;
            long iy = long(fy);
            long iy1 = std::min(iy + 1, h - 1);
            iy = std::min(iy, h - 1);
            float dy = fy - float(long(fy));
            BYTE* d = dst + size_t(y) * deff;
            const BYTE* r0 = src + size_t(iy) * seff;
            const BYTE* r1 = src + size_t(iy1) * seff;
            if (rgb) {
                // 24 bits: the two rows are blended once per source column (a loop the
                // compiler vectorises), then each result pixel blends two of those columns:
                // the same products in the same order as blending the four pixels directly.
                blend_rows(r0, r1, 1 - dy, dy, col.data(), size_t(w) * 3);
                for (long x = 0; x < newx; ++x) {
                    const float dx = fdx[size_t(x)];
                    const float* a = &col[size_t(ix0[size_t(x)]) * 3];
                    const float* b = &col[size_t(ix1[size_t(x)]) * 3];
                    d[3 * x] = BYTE(int((1 - dx) * a[0] + dx * b[0]));
                    d[3 * x + 1] = BYTE(int((1 - dx) * a[1] + dx * b[1]));
                    d[3 * x + 2] = BYTE(int((1 - dx) * a[2] + dx * b[2]));
                }
                continue;
            }
            for (long x = 0; x < newx; ++x) {
                float dx = fdx[size_t(x)];
                {
                    RGBQUAD a = from.GetPixelColor(ix0[size_t(x)], iy), b = from.GetPixelColor(ix1[size_t(x)], iy);
                    RGBQUAD c = from.GetPixelColor(ix0[size_t(x)], iy1), e = from.GetPixelColor(ix1[size_t(x)], iy1);
                    auto mix = [&](BYTE A, BYTE B, BYTE C, BYTE E) {
                        float v = (1 - dx) * (A * (1 - dy) + C * dy) + dx * (B * (1 - dy) + E * dy);
                        return BYTE(int(v));
                    };
                    newImage.SetPixelColor(x, y, RGB(mix(a.rgbRed, b.rgbRed, c.rgbRed, e.rgbRed),
                                                     mix(a.rgbGreen, b.rgbGreen, c.rgbGreen, e.rgbGreen),
                                                     mix(a.rgbBlue, b.rgbBlue, c.rgbBlue, e.rgbBlue)));
                }
            }
        }
    };
    if (rgb) for_row_bands(newy, uint64_t(newx) * uint64_t(newy), rows);
    else rows(0, newy, true);
}

void resample_box(ResampleJob& j)
{
    const BYTE* src = j.src;
    BYTE* dst = j.dst;
    const size_t seff = j.seff;
    const size_t deff = j.deff;
    const long w = j.w;
    const long h = j.h;
    const long newx = j.newx;
    const long newy = j.newy;
    const float xScale = j.xScale;
    const float yScale = j.yScale;
    auto halted = [&j](long y, bool main) { return j.halted(y, main); };
    // Box averaging of a 24-bit shrink, in fixed point with 1000 units a source pixel. Each
    // source row adds to the result row it lies in; a row on the border of two result rows
    // (a split row) shares itself between them, finishes the first and carries the rest.
    const size_t cols = size_t(newx) + 1;
    long long scale = (long long)(xScale * 1000 * yScale);
    if (scale <= 0) scale = 1;
    // The border of each result row as the rows are walked: the split rows, and `endY` as it
    // stands at each (the same float sums in the same order, so the bands below get the very
    // values the walk from the top would).
    std::vector<long> split_row;
    std::vector<float> split_end;
    {
        float endY = yScale - 1;
        for (long y = 0; y < h; ++y)
            if (!(endY > float(y))) {
                split_row.push_back(y);
                split_end.push_back(endY);
                endY += yScale;
            }
    }
    const long splits = long(split_row.size());
    // One source row into `cur` (and, for a split row, into `carry`, with the result row
    // written when `write`); true when it was a split row.
    auto add_row = [&](long y, float endY, long outRow, long long* cur, long long* carry, bool write) {
        auto put = [&](long col, const long long* a) {
            if (!write || outRow >= newy || col >= newx) return;
            BYTE* p = dst + size_t(outRow) * deff + size_t(col) * 3;
            for (int k = 0; k < 3; ++k) p[k] = BYTE(a[3 * col + k] / scale);
        };
        const BYTE* s = src + size_t(y) * seff;
        float endX = xScale - 1;
        long col = 0;
        long done = 0;
        if (endY > float(y)) {
            for (long x = 0; x < w; ++x) {
                const BYTE* p = s + size_t(x) * 3;
                if (endX > float(x)) {
                    for (int k = 0; k < 3; ++k) cur[3 * col + k] += 1000LL * p[k];
                } else {
                    long long f = (long long)((float(x) - endX) * 1000);
                    if (size_t(col + 1) < cols) {
                        for (int k = 0; k < 3; ++k) {
                            cur[3 * col + k] += (1000 - f) * p[k];
                            cur[3 * (col + 1) + k] += f * p[k];
                        }
                    }
                    endX += xScale;
                    if (size_t(col + 1) < cols) ++col;
                }
            }
            return false;
        }
        long long fy = (long long)((float(y) - endY) * 1000);
        for (long x = 0; x < w; ++x) {
            const BYTE* p = s + size_t(x) * 3;
            if (endX > float(x)) {
                for (int k = 0; k < 3; ++k) {
                    cur[3 * col + k] += (1000 - fy) * p[k];
                    carry[3 * col + k] += fy * p[k];
                }
            } else {
                long long f = (long long)((float(x) - endX) * 1000);
                for (int k = 0; k < 3; ++k) {
                    cur[3 * col + k] += ((1000 - f) * (1000 - fy) * p[k]) / 1000;
                    carry[3 * col + k] += ((1000 - f) * fy * p[k]) / 1000;
                }
                put(col, cur);
                ++done;
                if (size_t(col + 1) < cols) {
                    for (int k = 0; k < 3; ++k) {
                        cur[3 * (col + 1) + k] += ((1000 - fy) * f * p[k]) / 1000;
                        carry[3 * (col + 1) + k] = (fy * f * p[k]) / 1000;
                    }
                    ++col;
                }
                endX += xScale;
            }
        }
        if (done < newx) put(col, cur);
        return true;
    };
    // Bands of result rows [k0, k1): a band after the first starts from what the split row
    // before it carries over; the last band also takes the rows after the last split.
    auto rows = [&](long k0, long k1, bool main) {
        std::vector<long long> acc1(3 * cols, 0), acc2(3 * cols, 0);
        long long* cur = acc1.data();
        long long* carry = acc2.data();
        long y = 0;
        if (k0 > 0) {
            std::vector<long long> scratch(3 * cols, 0);
            add_row(split_row[size_t(k0 - 1)], split_end[size_t(k0 - 1)], k0 - 1, scratch.data(), cur, false);
            y = split_row[size_t(k0 - 1)] + 1;
        }
        const bool last = k1 >= splits;
        const long y_end = last ? h : split_row[size_t(k1 - 1)] + 1;
        long outRow = k0;
        float endY = k0 < splits ? split_end[size_t(k0)] : (k0 > 0 ? split_end[size_t(k0 - 1)] + yScale : yScale - 1);
        for (; y < y_end; ++y) {
            if (halted(y * newy / h, main)) return;
            if (add_row(y, endY, outRow, cur, carry, true)) {
                std::swap(cur, carry);
                std::fill(carry, carry + 3 * cols, 0LL);
                ++outRow;
                endY += yScale;
            }
        }
        if (last && outRow < newy) {
            for (long c = 0; c < newx; ++c)
                for (int k = 0; k < 3; ++k) dst[size_t(outRow) * deff + size_t(c) * 3 + k] = BYTE(cur[3 * c + k] / scale);
        }
    };
    if (splits > 1) for_row_bands(splits, uint64_t(w) * uint64_t(h), rows);
    else rows(0, splits, true);
}

}  // namespace

bool CRasterImage::Resample(long newx, long newy, int mode, CRasterImage* iDst)
{
    if (!pDib) return false;
    if (newx <= 0 || newy <= 0) return false;
    long w = head.biWidth, h = head.biHeight;
    if (newx == w && newy == h) {
        if (iDst) iDst->Copy(*this);
        return true;
    }
    float xScale = float(w) / float(newx);
    float yScale = float(h) / float(newy);

    CRasterImage newImage(0);
    if (!make_blank_like(newImage, newx, newy)) return false;
    ResampleJob job{*this, newImage, info.pImage, newImage.info.pImage, info.dwEffWidth, newImage.info.dwEffWidth,
                    w, h, newx, newy, xScale, yScale, head.biClrUsed == 0, info.nProgress,
                    std::atomic_ref<LONG>(info.nEscape)};
    if (mode == 1) resample_nearest(job);
    else if (mode == 2) resample_bspline(job);
    else if (newx >= w || newy >= h || head.biBitCount != 24) resample_bilinear(job);
    else resample_box(job);
    // A stopped resample leaves the image (or the destination) as it was.
    if (job.stop) return false;

    if (pAlpha && newImage.AlphaCreate()) {
        for (long y = 0; y < newy; ++y) {
            long sy = std::min(long(float(y) * yScale), h - 1);
            for (long x = 0; x < newx; ++x)
                newImage.pAlpha[size_t(y) * newx + x] = pAlpha[size_t(sy) * w + std::min(long(float(x) * xScale), w - 1)];
        }
    }
    if (iDst) iDst->Transfer(newImage);
    else Transfer(newImage);
    return true;
}

namespace {
// Copies n pixels of N bytes, `step` bytes apart in the source, to one run of the result row.
// 24-bit pixels but the last are moved as 4-byte words (one load and one store instead of two):
// the extra byte written lands on the next pixel of the run, which is written right after. The
// extra byte read stays inside the picture unless the source column is the last one (`wide`
// false).
template <int N>
inline void copy_column(BYTE* d, const BYTE* s, ptrdiff_t step, long n, bool wide)
{
    long i = 0;
    if (N == 3 && wide)
        for (; i + 1 < n; ++i, s += step) {
            uint32_t v;
            memcpy(&v, s, 4);
            memcpy(d + 3 * i, &v, 4);
        }
    for (; i < n; ++i, s += step) memcpy(d + N * i, s, N);
}

// A plane of pixels of N bytes, rows `eff` bytes apart.
struct PixelPlane {
    BYTE* bits;
    size_t eff;
    long width, height;
};

// Quarter turn of a plane of N-byte pixels into `to` (its sides those of `from` exchanged), in
// square tiles of 64 x 64 pixels: each result row of a tile reads one source column down 64
// source rows, so that a tile's source lines (12 KiB of 24-bit pixels) and result lines stay in
// the first-level cache. The source lines of the next tile are fetched ahead while a tile is
// copied, since 64 rows far apart are more streams than the processor follows by itself: about a
// quarter less time than tiles of 64 x 256 without it, measured on 8000x6000 and 3840x2160.
template <int N>
void rotate_plane(const PixelPlane& from, const PixelPlane& to, bool left, LONG* progress)
{
    const long w = from.width, h = from.height, dw = to.width;
    const BYTE* src = from.bits;
    const size_t seff = from.eff, deff = to.eff;
    const ptrdiff_t step = left ? -ptrdiff_t(seff) : ptrdiff_t(seff);
    constexpr long TILE = 64;
    // Left: result (x', y') = source (y', h - 1 - x'); right: source (w - 1 - y', x').
    auto source_row = [&](long x) { return left ? h - 1 - x : x; };
    auto source_column = [&](long y) { return left ? y : w - 1 - y; };
    auto prefetch_tile = [&](long yb, long ye, long xb, long xe) {
        const size_t first = size_t(std::min(source_column(yb), source_column(ye - 1))) * N;
        const size_t end = size_t(std::max(source_column(yb), source_column(ye - 1)) + 1) * N;
        for (long x = xb; x < xe; ++x) {
            const uintptr_t row = uintptr_t(src + size_t(source_row(x)) * seff);
            for (uintptr_t line = (row + first) & ~uintptr_t(63); line < row + end; line += 64)
                __builtin_prefetch(reinterpret_cast<const void*>(line));
        }
    };
    for_row_bands(to.height, uint64_t(w) * uint64_t(h), [&](long y0, long y1, bool main) {
        for (long yb = y0; yb < y1; yb += TILE) {
            if (main && progress) *progress = LONG((yb - y0) * 100 / (y1 - y0));
            const long ye = std::min(y1, yb + TILE);
            for (long xb = 0; xb < dw; xb += TILE) {
                const long xe = std::min(dw, xb + TILE);
                if (xe < dw) prefetch_tile(yb, ye, xe, std::min(dw, xe + TILE));
                else if (ye < y1) prefetch_tile(ye, std::min(y1, ye + TILE), 0, std::min(dw, TILE));
                for (long yd = yb; yd < ye; ++yd) {
                    const long col = source_column(yd);
                    copy_column<N>(to.bits + size_t(yd) * deff + size_t(xb) * N,
                                   src + size_t(source_row(xb)) * seff + size_t(col) * N, step, xe - xb, col < w - 1);
                }
            }
        }
    });
}
}  // namespace

// The two quarter turns differ only in where a source pixel lands.
bool CRasterImage::rotate90(CRasterImage* iDst, bool left)
{
    if (!pDib) return false;
    long w = head.biWidth, h = head.biHeight;
    CRasterImage imgDest(0);
    if (!make_blank_like(imgDest, h, w)) return false;
    // Left: result (x', y') = source (y', h - 1 - x'), so source (x, y) goes to (h - 1 - y, x).
    // Right: result (x', y') = source (w - 1 - y', x'), so source (x, y) goes to (y, w - 1 - x).
    auto dest_x = [&](long, long y) { return left ? h - 1 - y : y; };
    auto dest_y = [&](long x, long) { return left ? x : w - 1 - x; };
    if (head.biBitCount == 1) {
        imgDest.Clear(0);
        for (long y = 0; y < h; ++y) {
            const BYTE* s = info.pImage + size_t(y) * info.dwEffWidth;
            for (long x = 0; x < w; ++x)
                if (s[x >> 3] & (0x80 >> (x & 7))) imgDest.SetPixelIndex(dest_x(x, y), dest_y(x, y), 1);
        }
    } else if (head.biBitCount == 24 || head.biBitCount == 8) {
        const PixelPlane from{info.pImage, info.dwEffWidth, w, h};
        const PixelPlane to{imgDest.info.pImage, imgDest.info.dwEffWidth, h, w};
        if (head.biBitCount == 24) rotate_plane<3>(from, to, left, &info.nProgress);
        else rotate_plane<1>(from, to, left, &info.nProgress);
    } else {
        for (long y = 0; y < h; ++y) {
            info.nProgress = LONG(y * 100 / h);
            for (long x = 0; x < w; ++x) imgDest.SetPixelIndex(dest_x(x, y), dest_y(x, y), GetPixelIndex(x, y));
        }
    }
    // The turned alpha plane is h wide.
    if (pAlpha && imgDest.AlphaCreate())
        rotate_plane<1>({pAlpha, size_t(w), w, h}, {imgDest.pAlpha, size_t(h), h, w}, left, nullptr);
    imgDest.SelectionDelete();
    if (iDst) iDst->Transfer(imgDest);
    else Transfer(imgDest);
    return true;
}

bool CRasterImage::RotateLeft(CRasterImage* iDst) { return rotate90(iDst, true); }

bool CRasterImage::RotateRight(CRasterImage* iDst) { return rotate90(iDst, false); }
