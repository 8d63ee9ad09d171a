/*
 * Holds a 2D map of values over the cells of an AnalyzeCond. Only a rectangle of the map (stored)
 * is allocated, and every other cell reads as 0. setData and setCells grow that rectangle through
 * store(), first to the walk's boxes and then to the whole map, and track the extreme values and
 * where they lie. deglitch and deglitch2 write a processed copy of the same shape, which the
 * image, the scale and the TIFF export use when useProcImg is set. Images are made in two steps,
 * newImg allocating and paintImg colouring, so genImgs can allocate in the calling thread and
 * paint the images across a task pool.
 */
#include "imagedata/analyzed2dres.h"

#include <QDebug>
#include <QFile>
#include <QSemaphore>
#include <QTextStream>
#include "core/taskpool.h"
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>

#include "core/globals.h"
#include "core/wholefile.h"
#include "core/ownallocation.h"

namespace {

// min starts at Huge and max at −Huge so the first value noted replaces both; procMin and procMax
// are reset the same way before each deglitch pass.
const double Huge = 1e300;

// Zeros from calloc: fresh pages are not touched until values are stored, so
// a new map costs its first run no time up front. Given back by freeZeroArray.
double *newZeroArray(qint64 n)
{
    // A size of zero or less gives nullptr with no debug line; callers read nullptr as no storage.
    if (n <= 0)
        return nullptr;
    double *a = static_cast<double *>(std::calloc(size_t(n), sizeof(double)));
    if (a == nullptr)
        qDebug() << "Analyzed2DRes: can't allocate" << n << "values";
    return a;
}

void freeZeroArray(double *a)
{
    std::free(a);
}

double *copyArray(const double *src, qint64 n)
{
    if (src == nullptr || n <= 0)
        return nullptr;
    // Made through newZeroArray so that freeZeroArray releases it like every other array.
    double *a = newZeroArray(n);
    if (a != nullptr)
        std::memcpy(a, src, size_t(n) * sizeof(double));
    return a;
}

// Fraction of v on the scale [lo, hi], safe for NaN, infinities and a scale of
// zero width (values equal to it get the lowest colour).
double scaleFraction(double v, double lo, double hi)
{
    if (std::isnan(v))
        return 0.0;
    const double span = hi - lo;
    double f;
    // A zero or non-finite span puts every value above hi at 1 and all others at 0; e.g. on the
    // scale [5, 5], 6 gives 1 and 5 gives 0.
    if (span == 0.0 || !std::isfinite(span))
        f = v > hi ? 1.0 : 0.0;
    else
        f = (v - lo) / span;
    if (std::isnan(f))
        return 0.0;
    // The clamp keeps the fraction bounded: v = 1e300 on [0, 1] gives 1e6.
    return qBound(-1e6, f, 1e6);
}

// A value as a 16-bit sample of the scale [lo, hi]: lo is 0, hi 65535, also
// where hi lies below lo.
unsigned short sample16(double v, double lo, double hi)
{
    const double span = hi - lo;
    if (std::isnan(v) || span == 0.0 || !std::isfinite(span))
        return 0;
    // Clamped between the smaller and the larger end, so a reversed scale works; e.g. v = 2 on [4,
    // 0] gives (2 − 4) / −4 · 65535 = 32767.5, truncated to 32767.
    v = qBound(qMin(lo, hi), v, qMax(lo, hi));
    const double t = (v - lo) / span * 65535.0;
    // Written as !(t >= 0) so that a NaN t also gives 0.
    if (!(t >= 0.0))
        return 0;
    if (t >= 65535.0)
        return 65535;
    return static_cast<unsigned short>(t);
}

void trackRange(double v, double *lo, double *hi)
{
    if (v < *lo)
        *lo = v;
    if (v > *hi)
        *hi = v;
}

// Calls f for every centre of the walk, from the first, that lies inside the
// map; rowLog, when given, goes to the debug log with the y of every row.
template <typename F>
void walkInside(AnalyzeCond a, const char *rowLog, F f)
{
    // a is a copy, so resetting and stepping it leaves the caller's walk where it was.
    a.reset();
    // The position reset leaves is visited first, then one more position for each next() that
    // returns true.
    do {
        if (rowLog != nullptr && a.rowStart)
            qDebug() << rowLog << a.y;
        if (a.inside(a.x, a.y))
            f(a);
    } while (a.next());
}

// Cells lo..hi (inclusive) of a line of n cells, clipped; false when none is inside.
bool clipSpan(qint64 lo, qint64 hi, int n, int *c0, int *c1)
{
    // e.g. lo = −2 and hi = 3 in a line of 3 cells give cells 0..2; lo = 5 gives none.
    lo = qMax<qint64>(lo, 0);
    hi = qMin<qint64>(hi, qint64(n) - 1);
    if (lo > hi)
        return false;
    *c0 = int(lo);
    *c1 = int(hi);
    return true;
}

// The cells of the box of half sizes |halfW|, |halfH| at (x, y) inside a
// width x height map; empty when none is.
QRect boxInMap(qint64 x, qint64 y, int halfW, int halfH, int width, int height)
{
    // qint64 keeps x ± half from overflowing int, and qAbs lets negative half sizes mean the same
    // box.
    const qint64 a = qAbs(qint64(halfW)), b = qAbs(qint64(halfH));
    int c0, c1, r0, r1;
    if (!clipSpan(x - a, x + a, width, &c0, &c1) || !clipSpan(y - b, y + b, height, &r0, &r1))
        return QRect();
    return QRect(QPoint(c0, r0), QPoint(c1, r1));
}

// First and last centre of a line of the walk: the first is always visited,
// the others while below end.
void centreSpan(int first, int end, int step, qint64 *lo, qint64 *hi)
{
    *lo = first;
    *hi = first;
    // The last centre is the first plus whole steps below end; e.g. first 2, end 11, step 4 give 2
    // + (10 − 2) / 4 · 4 = 10. A step below 1, or an end not past first, leaves the first centre
    // alone.
    if (step >= 1 && end > first)
        *hi = first + (qint64(end) - 1 - first) / step * step;
}

// The cells the boxes of a walk cover inside its map.
QRect walkBounds(const AnalyzeCond &a)
{
    qint64 xl, xh, yl, yh;
    // The first centre sits half a box in from x0 or y0; x1 and y1 are the ends the centres stay
    // below.
    centreSpan(a.x0 + a.halfW, a.x1, a.stepX, &xl, &xh);
    centreSpan(a.y0 + a.halfH, a.y1, a.stepY, &yl, &yh);
    const qint64 ha = qAbs(qint64(a.halfW)), hb = qAbs(qint64(a.halfH));
    int c0, c1, r0, r1;
    // The centres' span is widened by the half sizes on each side, then clipped to the map.
    if (!clipSpan(xl - ha, xh + ha, a.width, &c0, &c1)
        || !clipSpan(yl - hb, yh + hb, a.height, &r0, &r1))
        return QRect();
    return QRect(QPoint(c0, r0), QPoint(c1, r1));
}

// The map's values seen on the grid of the walk's centres.
template <typename Read> struct CentreGrid
{
    // Steps below 1 count as 1, so a neighbour is always at least one cell away.
    CentreGrid(const AnalyzeCond &area, Read read)
        : read(read), sx(qMax(area.stepX, 1)), sy(qMax(area.stepY, 1))
    {
    }
    double at(int x, int y) const { return read(x, y); }

    Read read;
    int sx;
    int sy;
};

template <typename Read> CentreGrid<Read> centreGrid(const AnalyzeCond &area, Read read)
{
    return CentreGrid<Read>(area, read);
}

} // namespace

Analyzed2DRes::Analyzed2DRes(QString name)
    : QObject(nullptr), no(0), name(name), imageValid(false), image(nullptr),
      imageBuffer(nullptr), data(nullptr), min(Huge), max(-Huge), minX(0), minY(0), maxX(0),
      maxY(0), fixedMin(Huge), fixedMax(-Huge), fixedScale(false),
      imageFormat(ImageFormatGrayscale8), count(0), procMin(0), procMax(1.0), procData(nullptr),
      deglitchFactor(2.0), deglitchRatio(0.9), useProcImg(false)
{
    // clear() reaches freeArrays, which deletes image and imageBuffer and frees data and procData,
    // so each is initialized to null above.
    clear();
}

Analyzed2DRes::~Analyzed2DRes()
{
    freeArrays();
}

double Analyzed2DRes::cellOf(const double *cells, int x, int y) const
{
    // Cells outside the stored rectangle, or of a map with no array, read as 0, the value fresh
    // zeroed storage holds.
    if (cells == nullptr || !stored.contains(x, y))
        return 0.0;
    // Indexed relative to the stored rectangle; e.g. with stored at (10, 5) and width 20, cell
    // (12, 7) is at 2 · 20 + 2 = 42.
    return cells[qint64(y - stored.y()) * stored.width() + (x - stored.x())];
}

void Analyzed2DRes::fillBox(double *cells, int x, int y, int halfW, int halfH, double v) const
{
    if (cells == nullptr)
        return;
    // Only the part of the box that is both inside the map and stored is written.
    const QRect box = boxInMap(x, y, halfW, halfH, area.width, area.height) & stored;
    if (box.isEmpty())
        return;
    const int w = stored.width();
    for (int r = box.top(); r <= box.bottom(); r++) {
        // row is offset by −stored.x(), so map column c indexes it directly.
        double *row = cells + qint64(r - stored.y()) * w - stored.x();
        for (int c = box.left(); c <= box.right(); c++)
            row[c] = v;
    }
}

bool Analyzed2DRes::store(const QRect &need)
{
    // An empty need returns false, and one already stored returns true, both without allocating.
    if (need.isEmpty() || stored.contains(need))
        return !need.isEmpty();
    // After one failed allocation every later growth is refused, so setData logs once and does not
    // retry for each value.
    if (storeFailed)
        return false;
    // The walk's boxes at first; anything past them takes the whole map.
    const QRect whole(0, 0, area.width, area.height);
    // The first allocation covers the walk's boxes and need; any later growth takes the whole map,
    // so the values are reallocated at most twice between clears.
    const QRect next = data == nullptr ? (walkBounds(area) | need) & whole : whole;
    const qint64 n = qint64(next.width()) * next.height();
    double *cells = newZeroArray(n);
    // A processed copy grows alongside only when one exists, keeping both arrays the same shape.
    double *proc = procData != nullptr ? newZeroArray(n) : nullptr;
    // If either allocation fails, both new arrays are freed and the old storage stays in use.
    if (cells == nullptr || (procData != nullptr && proc == nullptr)) {
        freeZeroArray(cells);
        freeZeroArray(proc);
        storeFailed = true;
        return false;
    }
    // The cells held so far move into the new storage.
    for (int r = stored.top(); data != nullptr && r <= stored.bottom(); r++) {
        const qint64 from = qint64(r - stored.y()) * stored.width();
        // Each old row lands at its row and column offset inside next; e.g. with stored at (4, 3)
        // and next at (0, 0) with width 100, old row 3 starts at 3 · 100 + 4 = 304.
        const qint64 to = qint64(r - next.y()) * next.width() + (stored.x() - next.x());
        std::memcpy(cells + to, data + from, size_t(stored.width()) * sizeof(double));
        if (proc != nullptr)
            std::memcpy(proc + to, procData + from, size_t(stored.width()) * sizeof(double));
    }
    freeZeroArray(data);
    freeZeroArray(procData);
    data = cells;
    procData = proc;
    stored = next;
    return true;
}

bool Analyzed2DRes::storeProcessed()
{
    if (cellCount() == 0)
        return false;
    // A map without values still has a processed copy (of zeros) over its walk.
    if (data == nullptr && !store(walkBounds(area)))
        return false;
    // The processed copy starts at zero with the stored rectangle's shape, so cellOf indexes both
    // arrays alike.
    if (procData == nullptr)
        procData = newZeroArray(qint64(stored.width()) * stored.height());
    return procData != nullptr;
}

template <typename Stored, typename Empty>
void Analyzed2DRes::walkRow(int r, Stored out, Empty fill) const
{
    const int w = qMax(area.width, 0);
    // A row outside the stored rectangle, or any row when nothing is stored, is filled whole. out
    // receives a stored row's first and last column and the array offset of its first cell.
    if (data == nullptr || r < stored.top() || r > stored.bottom()) {
        fill(0, w - 1);
        return;
    }
    if (stored.left() > 0)
        fill(0, stored.left() - 1);
    out(stored.left(), stored.right(), qint64(r - stored.y()) * stored.width());
    if (stored.right() < w - 1)
        fill(stored.right() + 1, w - 1);
}

int Analyzed2DRes::cellCount() const
{
    if (area.width <= 0 || area.height <= 0)
        return 0;
    const qint64 n = qint64(area.width) * area.height;
    // A map of more than INT_MAX cells counts as having none.
    return n > INT_MAX ? 0 : int(n);
}

void Analyzed2DRes::freeArrays()
{
    // storeFailed is cleared with the arrays, so a new area may try to allocate again.
    stored = QRect();
    storeFailed = false;
    delete image;
    image = nullptr;
    delete[] imageBuffer;
    imageBuffer = nullptr;
    freeZeroArray(data);
    data = nullptr;
    freeZeroArray(procData);
    procData = nullptr;
}

const double *Analyzed2DRes::source() const
{
    return useProcImg ? procData : data;
}

// A fixed range that marks "no value" is never the scale: the free one is.
bool Analyzed2DRes::fixedInUse() const
{
    return fixedScale && ColorScale::isValueRange(fixedMin, fixedMax);
}

double Analyzed2DRes::scaleMin() const
{
    // The fixed range applies when in use; otherwise the processed or raw extremes apply, by which
    // values are shown.
    return fixedInUse() ? fixedMin : useProcImg ? procMin : min;
}

double Analyzed2DRes::scaleMax() const
{
    return fixedInUse() ? fixedMax : useProcImg ? procMax : max;
}

double Analyzed2DRes::value(int x, int y) const
{
    return cellOf(data, x, y);
}

double Analyzed2DRes::processedValue(int x, int y) const
{
    return cellOf(procData, x, y);
}

double Analyzed2DRes::shownValue(int x, int y) const
{
    return useProcImg ? processedValue(x, y) : value(x, y);
}

void Analyzed2DRes::setArea(AnalyzeCond walker)
{
    area = walker;
    // A new area resets the processed range to [0, 1] and the raw extremes to empty, so no old
    // scale carries over.
    procMin = 0;
    procMax = 1.0;
    min = Huge;
    max = -Huge;
    freeArrays();
    imageValid = false;
}

void Analyzed2DRes::clear()
{
    setArea(AnalyzeCond());
}

void Analyzed2DRes::setNo(int n)
{
    no = n;
}

void Analyzed2DRes::noteValue(int x, int y, double v)
{
    // Both checks run, so the first value sets max and min alike; a NaN passes neither comparison
    // and is not noted.
    if (v > max) {
        max = v;
        maxX = x;
        maxY = y;
    }
    if (v < min) {
        min = v;
        minX = x;
        minY = y;
    }
}

void Analyzed2DRes::setData(int x, int y, int halfW, int halfH, double v)
{
    noteValue(x, y, v);
    // A one-cell box among the stored cells, as runs of one-pixel boxes record them.
    if (halfW == 0 && halfH == 0 && data != nullptr && x >= stored.left() && x <= stored.right()
        && y >= stored.top() && y <= stored.bottom()) {
        data[qint64(y - stored.top()) * stored.width() + (x - stored.left())] = v;
        return;
    }
    // The box is clipped to the map. A box wholly outside stores nothing, though its value was
    // already noted in the extremes.
    const QRect box = boxInMap(x, y, halfW, halfH, area.width, area.height);
    if (box.isEmpty())
        return;
    const bool failedBefore = storeFailed;
    if (!store(box)) {
        if (!failedBefore)
            qDebug() << "Analyzed2DRes:" << name << "can't store the value at" << x << y;
        return;
    }
    fillBox(data, x, y, halfW, halfH, v);
}

bool Analyzed2DRes::setCells(const double *values)
{
    const int w = area.width, h = area.height;
    // No values, or a map with no cells, counts as success with nothing stored.
    if (values == nullptr || w <= 0 || h <= 0)
        return true;
    if (!store(QRect(0, 0, w, h))) {
        qDebug() << "Analyzed2DRes:" << name << "can't store" << w << "x" << h << "cells";
        return false;
    }
    for (int y = 0; y < h; y++) {
        const double *from = values + qint64(y) * w;
        for (int x = 0; x < w; x++)
            noteValue(x, y, from[x]);
        // After store() the whole map is held from (0, 0) with width w, so each row copies
        // straight across.
        std::memcpy(data + qint64(y) * w, from, size_t(w) * sizeof(double));
    }
    return true;
}

void Analyzed2DRes::genImg()
{
    newImg();
    paintImg();
}

void Analyzed2DRes::newImg()
{
    delete image;
    image = nullptr;
    delete[] imageBuffer;
    imageBuffer = nullptr;

    const int w = qMax(area.width, 0);
    const int h = qMax(area.height, 0);
    // Cleared by paintImg, in the thread that paints: a fresh buffer's pages
    // are first touched there.
    imageBuffer = cellCount() > 0 ? newImageBuffer(imageFormat, w, h, false) : nullptr;
    if (imageBuffer != nullptr)
        image = newImage(imageFormat, imageBuffer, w, h);
    // On any failure image becomes an empty QImage, so after newImg it is never a null pointer.
    if (image == nullptr) {
        delete[] imageBuffer;
        imageBuffer = nullptr;
        if (cellCount() > 0)
            qDebug() << "Not enough memory for the image of the map" << name << w << "x" << h;
        image = new QImage();
    }
}

void Analyzed2DRes::paintImg()
{
    if (imageBuffer != nullptr) {
        const int w = qMax(area.width, 0);
        const int h = qMax(area.height, 0);
        const double *src = source();
        const double lo = scaleMin();
        const double hi = scaleMax();
        const int stride = rowStride(imageFormat, w);
        // Cells without a stored value are 0: their pixel is made once.
        const ColorScale::Writer write(colorScale, imageFormat);
        uchar zero[8] = {};
        // write returns the pointer past the pixel it wrote, so the difference is the format's
        // bytes per pixel, and zero holds the pixel for the value 0.
        const int zeroBytes = int(write(scaleFraction(0.0, lo, hi), zero) - zero);
        for (int r = 0; r < h; r++) {
            uchar *line = imageBuffer + qint64(r) * stride;
            walkRow(
                r,
                [&](int c0, int c1, qint64 at) {
                    // Stored cells start at column c0; each write moves p on by one pixel, and at
                    // + c − c0 walks the stored row from its first cell.
                    uchar *p = line + qint64(c0) * zeroBytes;
                    for (int c = c0; c <= c1; c++) {
                        const double v = src != nullptr ? src[at + c - c0] : 0.0;
                        p = write(scaleFraction(v, lo, hi), p);
                    }
                },
                [&](int c0, int c1) {
                    // Unstored columns take copies of the zero pixel instead of a colour lookup
                    // for each cell.
                    for (uchar *p = line + qint64(c0) * zeroBytes,
                               *end = line + qint64(c1 + 1) * zeroBytes;
                         p < end; p += zeroBytes)
                        std::memcpy(p, zero, size_t(zeroBytes));
                });
            // Every pixel is written above; the row's padding is cleared.
            const qint64 used = qint64(w) * zeroBytes;
            if (stride > used)
                std::memset(line + used, 0, size_t(stride - used));
        }
    }
    // A map whose image could not be made shows nothing rather than a blank.
    imageValid = imageBuffer != nullptr || cellCount() == 0;
}

void Analyzed2DRes::genImgs(const QVector<Analyzed2DRes *> &maps, const ColorScale &scale,
                            TaskPool *helpers)
{
    QVector<Analyzed2DRes *> todo;
    // The images are made here, in this thread's heap, and painted anywhere.
    for (Analyzed2DRes *map : maps) {
        // Null and repeated maps are skipped, so no map is painted by two threads at once.
        if (map && !todo.contains(map)) {
            map->colorScale = scale;
            map->newImg();
            todo << map;
        }
    }
    std::atomic<int> next(0);
    auto paint = [&] {
        // Each thread takes the next index from the shared atomic counter until the list runs out,
        // so each map is painted exactly once.
        for (int i = next++; i < todo.size(); i = next++)
            todo[i]->paintImg();
    };
    // Only threads free at once help: the wait below never waits for a busy pool.
    QSemaphore helped;
    int started = 0;
    while (helpers && started + 1 < todo.size() && helpers->tryStart([&] {
        paint();
        helped.release();
    }))
        started++;
    paint();
    helped.acquire(started);
}

QImage *Analyzed2DRes::img()
{
    return image;
}

void Analyzed2DRes::tiffRange(bool useRange, double *lo, double *hi) const
{
    // With useRange the given lo and hi are kept; otherwise the shown values' extremes replace
    // them.
    if (useRange)
        return;
    *lo = useProcImg ? procMin : min;
    *hi = useProcImg ? procMax : max;
}

unsigned short *Analyzed2DRes::tiffDataForSave(bool useRange, double lo, double hi,
                                               bool areaOnly)
{
    // No value recorded (a map given an area by a run that filled none of it):
    // nothing to export.
    const int n = hasData() ? cellCount() : 0;
    if (n == 0)
        return nullptr;
    tiffRange(useRange, &lo, &hi);
    unsigned short *out = OwnAllocation::makeArray<unsigned short>(size_t(n), true);
    if (out == nullptr) {
        qDebug() << "Analyzed2DRes: can't allocate" << n << "samples";
        return nullptr;
    }
    if (areaOnly) {
        // Centres outside the map are left out, so at most one sample per cell.
        int k = 0;
        walkInside(area, nullptr, [&](const AnalyzeCond &a) {
            // k is also capped at n, the length of the array.
            if (k < n)
                out[k++] = sample16(shownValue(a.x, a.y), lo, hi);
        });
        // count records how many samples were written, fewer than n when the walk skips cells.
        count = k;
    } else {
        const double *src = source();
        // Unstored cells read as 0, so they all share this one sample.
        const unsigned short zero = sample16(0.0, lo, hi);
        const int w = area.width;
        for (int r = 0; r < area.height; r++) {
            // Rows are laid out at the map's width, so out holds width × height samples in row
            // order.
            unsigned short *line = out + qint64(r) * w;
            walkRow(
                r,
                [&](int c0, int c1, qint64 at) {
                    for (int c = c0; c <= c1; c++)
                        line[c] = sample16(src != nullptr ? src[at + c - c0] : 0.0, lo, hi);
                },
                [&](int c0, int c1) { std::fill(line + c0, line + c1 + 1, zero); });
        }
        count = n;
    }
    return out;
}

void Analyzed2DRes::deglitch()
{
    if (!storeProcessed())
        return;
    // grid reads raw values, with the walk's steps as neighbour distances, so a neighbour is the
    // adjacent centre.
    const auto grid = centreGrid(area, [this](int x, int y) { return value(x, y); });

    double gSum = 0;
    int centres = 0;
    walkInside(area, "deglitch", [&](const AnalyzeCond &a) {
        // The measure is the second difference, |2c − left − right| and |2c − up − down|, averaged
        // over the directions whose two neighbours are both inside; e.g. 1, 9, 1 gives |18 − 2| =
        // 16.
        const double c2 = 2 * grid.at(a.x, a.y);
        double g = 0;
        int terms = 0;
        if (a.inside(a.x - grid.sx, a.y) && a.inside(a.x + grid.sx, a.y)) {
            g += std::fabs(c2 - grid.at(a.x - grid.sx, a.y) - grid.at(a.x + grid.sx, a.y));
            terms++;
        }
        if (a.inside(a.x, a.y - grid.sy) && a.inside(a.x, a.y + grid.sy)) {
            g += std::fabs(c2 - grid.at(a.x, a.y - grid.sy) - grid.at(a.x, a.y + grid.sy));
            terms++;
        }
        // A centre with no complete pair keeps g = 0.
        if (terms > 0)
            g /= terms;
        // g is parked in procData; the second pass reads it back before overwriting it with the
        // result.
        fillBox(procData, a.x, a.y, a.halfW, a.halfH, g);
        gSum += g;
        centres++;
    });

    // A glitch needs g above the mean g times deglitchFactor; e.g. a mean of 3 with factor 2 gives
    // a threshold of 6.
    const double threshold = centres > 0 ? gSum / centres * deglitchFactor : 0.0;
    // The glitch must also lie in the lowest or highest band, deglitchRatio of the raw range wide;
    // e.g. range 0..10 and ratio 0.9 give band 9, so values below 9 or above 1 qualify, which
    // every value does.
    const double band = (max - min) * deglitchRatio;
    procMin = Huge;
    procMax = -Huge;
    walkInside(area, "deglitch 2", [&](const AnalyzeCond &a) {
        const double g = processedValue(a.x, a.y);
        double val = grid.at(a.x, a.y);
        if (g > threshold && (val < min + band || val > max - band)) {
            // A glitch is replaced by the mean of its up to four neighbours inside the map, read
            // from the raw values so that an earlier replacement does not feed a later one.
            const int nx[4] = {a.x - grid.sx, a.x + grid.sx, a.x, a.x};
            const int ny[4] = {a.y, a.y, a.y - grid.sy, a.y + grid.sy};
            double sum = 0;
            int used = 0;
            for (int i = 0; i < 4; i++) {
                if (a.inside(nx[i], ny[i])) {
                    sum += grid.at(nx[i], ny[i]);
                    used++;
                }
            }
            // With no neighbour inside, the value stays as it was.
            if (used > 0)
                val = sum / used;
        }
        // procMin and procMax are rebuilt from the processed values for the processed scale.
        trackRange(val, &procMin, &procMax);
        fillBox(procData, a.x, a.y, a.halfW, a.halfH, val);
    });

    // The image is remade only when it shows the processed values.
    if (useProcImg)
        genImg();
}

void Analyzed2DRes::setDeglitchConds(double factor, double ratio)
{
    deglitchFactor = factor;
    deglitchRatio = ratio;
}

void Analyzed2DRes::selectProcImg(bool b)
{
    useProcImg = b;
    // Switching between raw and processed values changes the source and the scale, so the image is
    // remade at once.
    genImg();
}

void Analyzed2DRes::deglitch2(double th)
{
    if (!storeProcessed())
        return;
    const auto grid = centreGrid(area, [this](int x, int y) { return value(x, y); });

    double sum = 0;
    int used = 0;
    walkInside(area, "deglitch2", [&](const AnalyzeCond &a) {
        const double val = grid.at(a.x, a.y);
        // The first pass takes the mean of the values whose magnitude is under th; e.g. th 5 and
        // values 1, 3, 100 give m = 2.
        if (std::fabs(val) < th) {
            sum += val;
            used++;
        }
    });
    // With no value under th, m is 0.
    const double m = used > 0 ? sum / used : 0.0;

    procMin = Huge;
    procMax = -Huge;
    walkInside(area, "deglitch 2", [&](const AnalyzeCond &a) {
        double val = grid.at(a.x, a.y);
        // A value more than th from m is replaced by the mean of its up to eight neighbours that
        // lie within th of m, or by 0 when none do.
        if (std::fabs(val - m) > th) {
            double nSum = 0;
            int nUsed = 0;
            for (int dx = -1; dx <= 1; dx++) {
                for (int dy = -1; dy <= 1; dy++) {
                    const int cx = a.x + dx * grid.sx;
                    const int cy = a.y + dy * grid.sy;
                    if ((dx == 0 && dy == 0) || !a.inside(cx, cy))
                        continue;
                    const double u = grid.at(cx, cy);
                    if (std::fabs(u - m) < th) {
                        nSum += u;
                        nUsed++;
                    }
                }
            }
            val = nUsed > 0 ? nSum / nUsed : 0.0;
        }
        trackRange(val, &procMin, &procMax);
        fillBox(procData, a.x, a.y, a.halfW, a.halfH, val);
    });

    if (useProcImg)
        genImg();
}

void Analyzed2DRes::copyProc2Data()
{
    if (cellCount() == 0)
        return;
    // Without a processed copy every cell of it is 0.
    const qint64 n = qint64(stored.width()) * stored.height();
    // The processed array has the stored rectangle's shape, so a single copy of n cells moves it
    // across.
    if (data != nullptr && procData != nullptr)
        std::memcpy(data, procData, size_t(n) * sizeof(double));
    else if (data != nullptr)
        std::fill(data, data + n, 0.0);
    // The raw extremes take the processed range; the recorded positions of the old extremes are
    // left as they were.
    min = procMin;
    max = procMax;
}

void Analyzed2DRes::setFixedScale(bool b)
{
    fixedScale = b;
    // Each scale change repaints at once with the new range.
    genImg();
}

void Analyzed2DRes::setScale(double lo, double hi)
{
    fixedMin = lo;
    fixedMax = hi;
    genImg();
}


void Analyzed2DRes::copyFrom(const Analyzed2DRes *source)
{
    // A null source or a copy onto itself does nothing; copying from itself would free its own
    // arrays before reading them.
    if (source == nullptr || source == this)
        return;
    no = source->no;
    name = source->name;
    area = source->area;
    imageFormat = source->imageFormat;
    count = source->count;
    min = source->min;
    max = source->max;
    fixedMin = source->fixedMin;
    fixedMax = source->fixedMax;
    fixedScale = source->fixedScale;
    procMin = source->procMin;
    procMax = source->procMax;
    useProcImg = source->useProcImg;
    colorScale = source->colorScale;
    deglitchFactor = source->deglitchFactor;
    deglitchRatio = source->deglitchRatio;

    // freeArrays drops the image and the storage; stored is taken from the source only when its
    // values were copied.
    freeArrays();
    const qint64 n = qint64(source->stored.width()) * source->stored.height();
    data = copyArray(source->data, n);
    procData = copyArray(source->procData, n);
    // If the values could not be copied, the processed copy is dropped too, so a map without data
    // holds no processed array.
    if (data != nullptr) {
        stored = source->stored;
    } else {
        freeZeroArray(procData);
        procData = nullptr;
    }

    imageValid = false;
    // Only an image the source marks valid is copied; otherwise imageValid stays false until the
    // next genImg.
    const QImage *srcImage = source->imageValid ? source->image : nullptr;
    if (srcImage == nullptr)
        return;
    const int fmt = int(srcImage->format());
    if (source->imageBuffer != nullptr && !srcImage->isNull()) {
        imageBuffer = newImageBuffer(fmt, srcImage->width(), srcImage->height());
        if (imageBuffer != nullptr) {
            // The byte count is the smaller of the new buffer's packed rows and the source image's
            // rows of bytesPerLine.
            const qint64 bytes = qMin<qint64>(qint64(rowStride(fmt, srcImage->width()))
                                                  * srcImage->height(),
                                              qint64(srcImage->bytesPerLine()) * srcImage->height());
            std::memcpy(imageBuffer, srcImage->constBits(), size_t(bytes));
            image = newImage(fmt, imageBuffer, srcImage->width(), srcImage->height());
        }
        if (image == nullptr) {
            delete[] imageBuffer;
            imageBuffer = nullptr;
        }
    }
    // When no buffer of its own could be made, the image falls back to QImage::copy, whose pixels
    // the QImage holds itself.
    if (image == nullptr)
        image = new QImage(srcImage->copy());
    // A copy that could not be allocated is null: no image to show.
    imageValid = srcImage->isNull() || !image->isNull();
    if (!imageValid)
        qDebug() << "Not enough memory for the image of the map" << name;
}

bool Analyzed2DRes::saveAsText(QFileInfo file, bool areaOnly, bool commaSeparated, bool xyValues)
{
    Q_UNUSED(areaOnly); // the text always lists the centres of the walk
    WholeFile f(file.filePath());
    if (!f.open())
        return false;
    QTextStream &out = f.stream();
    const QString sep = commaSeparated ? QStringLiteral(",") : QStringLiteral(" ");
    const QString xyFormat = commaSeparated ? QStringLiteral("%1,%2,%3\n")
                                            : QStringLiteral("%1 %2 %3\n");
    QStringList row;
    // A new line starts each time the centre's y changes, and each row is written after a newline,
    // so the text begins with one.
    int rowY = area.y0 + area.halfH;
    qint64 written = 0;
    auto flushRow = [&]() {
        if (!row.isEmpty())
            out << "\n" << row.join(sep);
        row.clear();
    };
    if (hasData() && cellCount() > 0) {
        walkInside(area, nullptr, [&](const AnalyzeCond &a) {
            ++written;
            const QString v = QString::number(value(a.x, a.y), 'g', 6);
            if (xyValues) {
                // With xyValues each centre gets its own line of x, y and value, e.g. "3 4 0.5".
                out << xyFormat.arg(a.x).arg(a.y).arg(v);
                return;
            }
            if (a.y != rowY)
                flushRow();
            rowY = a.y;
            row << v;
        });
    }
    // Nothing of the walk lies on the map: an earlier file stays as it is.
    if (written == 0) {
        f.fail(QStringLiteral("the map holds no data"));
        return false;
    }
    if (!xyValues) {
        flushRow();
        // A final newline ends the last row.
        out << "\n";
    }
    return f.commit();
}
