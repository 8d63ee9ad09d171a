/*
 * Builds the frame's display image from its stored rows. makeImage frees any earlier image and
 * buffer, checks the format and the frame size, and fills a fresh buffer row by row before
 * wrapping it as the image. Each stored value is normalised against the frame's min and max by
 * Normaliser and turned into display bytes by PixelPainter through the colour-scale snapshot. For
 * 16-bit frames a table of coloured entries from floor(min) to ceil(max) is built first, so
 * paintRow mostly copies entries. The image is shifted by shiftX and shiftY, and places with no
 * stored data show the colour of the value 0.
 */
#include "imagedata/tiffdata.h"

#include <algorithm>

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QtEndian>
#include <climits>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tiffio.h>
#include <vector>
#include "core/globals.h"
#include "imagedata/tiffdatalimits.h"
#include "core/ownallocation.h"

// The frame's display image, coloured through its colour-scale snapshot.

using namespace TiffDataLimits;

namespace {

// Writes the display bytes of a normalised value through a colour scale.
class PixelPainter
{
public:
    // usable is false when lookupFuncFor has no function for the format; makeImage checks it
    // before painting anything, so write is never used for such a format.
    PixelPainter(const ColorScale &scale, int format)
        : write(scale, format), bpp(::bytesPerPixel(format)),
          usableFormat(lookupFuncFor(format) != nullptr)
    {
    }
    bool usable() const { return usableFormat; }
    int bytes() const { return bpp; }
    void paint(double f, uchar *out) const { write(f, out); }

private:
    ColorScale::Writer write;
    int bpp;
    bool usableFormat;
};

// (v - min) / (max - min), with a flat or empty range mapped to 0 or 1.
class Normaliser
{
public:
    Normaliser(double lo, double hi) : lo(lo), span(hi - lo) {}
    double operator()(double v) const
    {
        // A zero, negative, infinite or NaN span skips the division; e.g. lo = hi = 5 gives span
        // 0, so 7 maps to 1 while 3 and 5 map to 0.
        if (span > 0 && std::isfinite(span)) {
            const double f = (v - lo) / span;
            // A finite span still gives an infinite or NaN f for an infinite or NaN v; those fall
            // to the step below, where NaN gives 0 and +inf gives 1.
            if (std::isfinite(f))
                return f;
        }
        return v > lo ? 1.0 : 0.0;
    }

private:
    double lo;
    double span;
};

// n copies of one pixel.
void fillPixels(uchar *out, int n, const uchar *pixel, int bpp)
{
    // One byte per pixel fills in a single memset; qMax keeps a negative count from turning into a
    // huge size_t.
    if (bpp == 1) {
        memset(out, pixel[0], size_t(qMax(n, 0)));
        return;
    }
    for (int i = 0; i < n; i++)
        memcpy(out + i * bpp, pixel, size_t(bpp));
}

// True when all n values lie in lo..hi.
template <typename T> bool insideTable(const T *, int, qint64, qint64) { return false; }
// The generic version returns false, so only quint16 rows can take paintRow's unchecked table
// branch. An empty or negative count is inside; otherwise the answer rests on the a and b that
// range16 sets for the n values.
template <> bool insideTable<quint16>(const quint16 *p, int n, qint64 lo, qint64 hi)
{
    int a = 0, b = 0;
    range16(p, n, a, b);
    return n <= 0 || (a >= lo && b <= hi);
}

// Colours one display row: columns [xa, xb) come from the stored row src
// (starting at column xa - shiftX), the others show the value 0.
template <typename T>
void paintRow(const T *src, int w, int xa, int xb, const uchar *zeroPixel,
              const PixelPainter &painter, const Normaliser &norm, const uchar *lut, qint64 lutLo,
              qint64 lutHi, uchar *out)
{
    const int bpp = painter.bytes();
    // Columns left of xa have no stored data and take the zero colour.
    fillPixels(out, xa, zeroPixel, bpp);
    // The table must cover the whole row here, so each pixel is one lookup with no range check;
    // src already starts at stored column xa - shiftX, hence the index x - xa.
    if (lut && bpp == 1 && insideTable(src, xb - xa, lutLo, lutHi)) {
        // The usual row: every value has its entry.
        const uint lo = uint(lutLo);
        for (int x = xa; x < xb; x++)
            out[x] = lut[uint(src[x - xa]) - lo];
    } else if (lut && bpp == 1) {
        // Branch-free table pass; values outside the table are put right after.
        const quint64 span = quint64(lutHi - lutLo);
        bool outside = false;
        for (int x = xa; x < xb; x++) {
            // Subtracting lutLo in unsigned form wraps values below lutLo to huge numbers, so one
            // comparison with span catches both sides; e.g. lutLo 100, lutHi 200: value 150 gives
            // 50, value 90 gives a huge i.
            const quint64 i = quint64(qint64(src[x - xa]) - lutLo);
            const bool in = i <= span;
            // Out-of-table pixels take entry 0 for now so the loop has no branch; the second pass
            // overwrites them.
            out[x] = lut[in ? i : 0];
            outside |= !in;
        }
        if (outside) {
            for (int x = xa; x < xb; x++) {
                const qint64 v = qint64(src[x - xa]);
                if (v < lutLo || v > lutHi)
                    painter.paint(norm(double(v)), out + x);
            }
        }
    } else if (lut) {
        // Wider pixels copy bpp bytes from the entry at (v - lutLo) * bpp and paint out-of-table
        // values directly.
        for (int x = xa; x < xb; x++) {
            const qint64 v = qint64(src[x - xa]);
            if (v >= lutLo && v <= lutHi)
                memcpy(out + x * bpp, lut + (v - lutLo) * bpp, size_t(bpp));
            else
                painter.paint(norm(double(v)), out + x * bpp);
        }
    } else {
        // No table: 32-bit and float rows, and 16-bit rows whose table was not made, send every
        // pixel through the normaliser.
        for (int x = xa; x < xb; x++)
            painter.paint(norm(double(src[x - xa])), out + x * bpp);
    }
    // Columns from xb up to w take the zero colour too.
    fillPixels(out + xb * bpp, w - xb, zeroPixel, bpp);
}

} // namespace

void TiffData::makeImage(const ColorScale &scale)
{
    colorScale = scale;
    makeImage();
}

void TiffData::makeImage()
{
    // Both are freed and nulled first, so every early return below leaves the frame with no image
    // rather than a stale one.
    delete image;
    image = nullptr;
    delete[] imageBuffer;
    imageBuffer = nullptr;

    const PixelPainter painter(colorScale, imageFormat);
    if (!painter.usable()) {
        qDebug() << "makeImage: unknown image format" << imageFormat;
        return;
    }
    // Frames past the limits keep no image; the check comes before width and height are cast to
    // int.
    if (width > MaxFrameSide || height > MaxFrameSide
        || qint64(width) * height > MaxFramePixels)
        return;
    const int w = int(width), h = int(height);
    imageBuffer = newImageBuffer(imageFormat, w, h);
    if (!imageBuffer) {
        qDebug() << "Not enough memory for the image of" << fileName;
        return;
    }

    const int bpp = painter.bytes();
    const int stride = rowStride(imageFormat, w);
    const Normaliser norm(min, max);
    uchar zeroPixel[3] = {0, 0, 0};
    // The colour of the value 0 fills shifted-in borders, missing rows and unknown pixel types.
    painter.paint(norm(0.0), zeroPixel);
    // The buffer comes zeroed: rows of zeros need no writing when 0 shows as zero bytes.
    const bool zeroIsBlank = std::all_of(zeroPixel, zeroPixel + bpp, [](uchar b) { return b == 0; });

    // 16-bit frames colour through a table of every value in their range.
    std::vector<uchar> lut;
    // lutHi below lutLo marks an empty table.
    qint64 lutLo = 0, lutHi = -1;
    const bool sixteen = pixelType == PixelTiff16 || pixelType == PixelImg16;
    if (sixteen && min <= max) {
        lutLo = qBound<qint64>(0, qint64(std::floor(min)), 65535);
        lutHi = qBound<qint64>(0, qint64(std::ceil(max)), 65535);
        // A table is built only if it has no more entries than the frame has pixels; e.g. a
        // 100×100 frame with min 0 and max 20000 needs 20001 entries, over 10000, so it is painted
        // pixel by pixel.
        bool made = lutHi - lutLo + 1 <= qint64(w) * h;
        if (made) {
            try {
                OwnAllocation own;
                lut.resize(size_t(lutHi - lutLo + 1) * size_t(bpp));
            } catch (const std::bad_alloc &) {
                made = false;   // each value is coloured on its own
            }
        }
        if (made) {
            for (qint64 v = lutLo; v <= lutHi; v++)
                painter.paint(norm(double(v)), lut.data() + (v - lutLo) * bpp);
        } else {
            // With lutHi reset and lut left empty, lutData below is null and rows are painted
            // without a table.
            lutHi = -1;
        }
    }
    const uchar *lutData = lut.empty() ? nullptr : lut.data();

    // xa and xb bound the columns that show stored data: with w = 100 and shiftX = 30 they are
    // 30..99 with offset 0; with shiftX = -30 they are 0..69 and offset 30 skips the first stored
    // columns.
    const int xa = int(qBound<qint64>(0, shiftX, w));
    const int xb = int(qBound<qint64>(0, qint64(shiftX) + w, w));
    const int nrows = qMin(rows.size(), h);
    for (int y = 0; y < nrows; y++) {
        uchar *out = imageBuffer + qint64(y) * stride;
        // Display row y shows stored row y - shiftY; rows shifted in from above or below have no
        // source and take the zero colour.
        const qint64 row = qint64(y) - shiftY;
        const void *src = row >= 0 && row < rows.size() ? rows[int(row)] : nullptr;
        if (!src || xa >= xb) {
            if (!zeroIsBlank)
                fillPixels(out, w, zeroPixel, bpp);
            continue;
        }
        const int offset = xa - shiftX;   // first stored column shown
        switch (pixelType) {
        case PixelTiff16:
        case PixelImg16:
            paintRow(static_cast<const quint16 *>(src) + offset, w, xa, xb, zeroPixel, painter,
                     norm, lutData, lutLo, lutHi, out);
            break;
        case PixelImg32:
            paintRow(static_cast<const quint32 *>(src) + offset, w, xa, xb, zeroPixel, painter,
                     norm, nullptr, 0, -1, out);
            break;
        case PixelFloat:
            paintRow(static_cast<const float *>(src) + offset, w, xa, xb, zeroPixel, painter,
                     norm, nullptr, 0, -1, out);
            break;
        default: fillPixels(out, w, zeroPixel, bpp); break;
        }
    }
    // On failure the buffer is freed too, so image and imageBuffer are null together.
    image = newImage(imageFormat, imageBuffer, w, h);
    if (!image) {
        delete[] imageBuffer;
        imageBuffer = nullptr;
        qDebug() << "Not enough memory for the image of" << fileName;
    }
}

