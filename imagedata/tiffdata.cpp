/*
 * Checks whether a frame's size and memory need fit the machine, reads the pixel rows back as
 * values and sums them over boxes, and replaces listed bad pixels in place. machineMemory takes
 * the lowest of physical memory, the data and address-space soft limits and the process's
 * control-group limit. freeMemory takes the least room among available memory, the group's room
 * and those soft limits, after subtracting the thread stacks and allocator arenas still to come
 * and a work margin. Across the TiffData methods, shiftX and shiftY turn image coordinates into
 * stored columns and rows, and errOriginX and errOriginY turn them into the detector coordinates
 * of the bad-pixel list.
 */
#include "imagedata/tiffdata.h"

#include <algorithm>

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstdio>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <new>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>
#include "core/cgroupmemory.h"
#include "core/globals.h"
#include "core/procfile.h"
#include "core/workerthread.h"
#include "core/stringutil.h"
#include "imagedata/errpoints.h"
#include "imagedata/tiffdatabudget.h"
#include "imagedata/tiffdatalimits.h"
#include "core/ownallocation.h"

using namespace TiffDataLimits;

namespace TiffDataLimits {

bool sizeAcceptable(qint64 w, qint64 h, const QString &fileName)
{
    // Zero or negative sides are refused before the range test.
    if (w < 1 || h < 1) {
        qDebug() << "Empty image" << w << "x" << h << fileName;
        return false;
    }
    // The product is formed only after both sides have passed MaxFrameSide, so it is taken from
    // two bounded values.
    if (w > MaxFrameSide || h > MaxFrameSide || w * h > MaxFramePixels) {
        qDebug() << "Image size out of range" << w << "x" << h << fileName;
        return false;
    }
    return true;
}

qint64 machineMemory()
{
    // sysconf returns -1 when it can't tell, which makes have negative; lower() then takes the
    // first limit it is given as the figure.
    double have = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    const auto lower = [&have](double limit) {
        have = have > 0 ? qMin(have, limit) : limit;
    };
    // Only soft limits that are set count; an unlimited one leaves have as it is.
    for (int resource : {RLIMIT_DATA, RLIMIT_AS}) {
        struct rlimit lim;
        if (getrlimit(resource, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
            lower(double(lim.rlim_cur));
    }
    // A group's limit is read once: every frame read asks.
    static const qint64 group = CgroupMemory::ofProcess().limit();
    if (group > 0)
        lower(double(group));
    // 0 means nothing is known, or the figure lies beyond what a qint64 holds.
    return have > 0 && have < 9e18 ? qint64(have) : 0;
}

namespace {

// What is left under a limit of the process, -1 without one.
double leftUnder(int resource, const char *usedKey)
{
    // A missing key makes procBytes negative, so usage is counted as 0.
    return double(bytesLeftUnder(resource, qMax<qint64>(procBytes("/proc/self/status", usedKey), 0)));
}

// Address space each allocator arena may reserve.
const double ArenaBytes = double(64 << 20);

} // namespace

qint64 freeMemory()
{
    // The heap the allocator holds free (frames cleared) is taken again
    // before the process grows: it is room under every limit.
    double heldFree = 0;
#ifdef __GLIBC__
    // Free bytes that glibc keeps in its arenas after frames were deleted are added to every limit
    // below.
    heldFree = double(mallinfo2().fordblks);
#endif
    // The stacks of the threads still to be started (those there are count
    // in what the process uses) and, under an address-space limit, the
    // arenas they may make.
    struct rlimit lim;
    double stack = workerStackBytes();
    // Falls back to the soft stack limit, then to 8 MiB.
    if (stack <= 0)
        stack = getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur > 0
                    ? double(lim.rlim_cur)
                    : double(8 << 20);
    const double most =
        double(WorkThreadsPerCore * qMax(1, QThread::idealThreadCount()) + WorkThreadsBeside);
    // Stacks there are: those of the threads running and, kept for new
    // threads, of those that ended.
    noteThreads();
    const double running = threadsRunning();
    // Stacks already mapped are the threads running plus those the stack cache can hold, never
    // more than the peak thread count.
    const double mapped = qMin(double(threadsPeak()), running + StackCacheBytes / stack);
    // Example: most 18 and mapped 5 give 14 stacks still to reserve; the figure never goes below
    // 0.
    const double threads = qMax(most - (mapped - 1), 0.0);
    const double arenas = double(qMax(allocatorArenas() - 1, 0));
    double room = -1;
    // room stays -1 until a first source is known, then keeps the smallest non-negative figure.
    auto least = [&room](double left) {
        left = qMax(left, 0.0);
        room = room < 0 ? left : qMin(room, left);
    };
    // Less than a sixteenth of the machine left is no room at all.
    const qint64 available = procBytes("/proc/meminfo", "MemAvailable");
    const qint64 installed = procBytes("/proc/meminfo", "MemTotal");
    // Example: MemTotal 16 GiB, MemAvailable 4 GiB, nothing held free, 14 stacks of 8 MiB give
    // 4096 - 1024 - 112 = 2960 MiB.
    if (available >= 0)
        least(double(available) + heldFree - double(qMax<qint64>(installed, 0)) / 16
              - threads * stack);
    const qint64 group = CgroupMemory::ofProcess().room();
    if (group >= 0)
        least(double(group) + heldFree - threads * stack);
    const double data = leftUnder(RLIMIT_DATA, "VmData");
    if (data >= 0)
        least(data + heldFree - threads * stack);
    const double address = leftUnder(RLIMIT_AS, "VmSize");
    // Only the address-space limit also pays for each arena after the first, 64 MiB apiece.
    if (address >= 0)
        least(address + heldFree - threads * stack - arenas * ArenaBytes);
    // With no source at all, -1 is returned; beginJob then falls back to a fixed limit.
    if (room < 0)
        return -1;
    // The work margin comes off last; the result is clamped to 0 at the bottom and 9e18 at the
    // top.
    return qint64(qMin(qMax(room - double(WorkMarginBytes), 0.0), 9e18));
}

// Example: 4096 x 4096 at 2 bytes a pixel needs 16,777,216 x 6 = 100,663,296 bytes (96 MB); an
// unknown machine size (0) accepts any frame.
bool memoryAcceptable(qint64 w, qint64 h, int pixelBytes, const QString &fileName)
{
    // Pixel rows and a display image of up to 4 bytes a pixel.
    const double need = double(w) * double(h) * (pixelBytes + 4);
    const double have = double(machineMemory());
    if (have > 0 && need > have) {
        qDebug() << "Image too large for the memory:" << w << "x" << h << "needs"
                 << qint64(need / 1048576) << "MB of" << qint64(have / 1048576) << "MB" << fileName;
        return false;
    }
    return true;
}

bool truncatedInt(double v, qint64 &out)
{
    // NaN, infinities and magnitudes of 2^31 or more are refused; otherwise the value is cut
    // toward zero, so 3.7 gives 3 and -3.7 gives -3.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0)
        return false;
    out = qint64(std::trunc(v));
    return true;
}

} // namespace TiffDataLimits

namespace {

// Both halves go through quint32, so a negative x does not spread its sign into y's bits: (-1, 2)
// gives 0xFFFFFFFF00000002.
quint64 pointKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }

bool fitsInt(qint64 v) { return v >= INT_MIN && v <= INT_MAX; }


// Mean of the neighbours of (x, y) that lie inside the frame and are not
// listed; listed(px, py) is asked in detector coordinates (origin added).
template <typename Listed>
double meanOfGoodNeighbours(const TiffData &frame, qint64 x, qint64 y, Listed listed)
{
    // x and y are image coordinates: the shift is taken off to reach stored cells, and the error
    // origin is added only for the list lookup.
    double sum = 0;
    int count = 0;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0)
                continue;
            const qint64 nx = x + dx, ny = y + dy;
            const qint64 col = nx - frame.shiftX, row = ny - frame.shiftY;
            if (col < 0 || col >= qint64(frame.width) || row < 0 || row >= frame.rowCount())
                continue;
            const qint64 px = nx + frame.errOriginX, py = ny + frame.errOriginY;
            // A neighbour whose detector coordinate leaves the int range can't be listed, so it
            // counts as good.
            if (fitsInt(px) && fitsInt(py) && listed(int(px), int(py)))
                continue;
            sum += frame.storedValue(int(col), int(row));
            count++;
        }
    }
    // With no good neighbour at all the pixel becomes 0; example: a corner pixel has 3 neighbours
    // inside, and one of them listed leaves the mean of 2.
    return count > 0 ? sum / count : 0.0;
}

template <typename T> void freeRows(QVector<void *> &rows)
{
    // Each row is its own array, unlike PixelTiff16, whose rows share one block.
    for (void *p : rows)
        delete[] static_cast<T *>(p);
}

} // namespace

// No budget at first, so admit() lets every size through until one is set.
TiffData::TiffData()
    : imageFormat(ImageFormatGrayscale8), bytesPerPixel(2), width(0), height(0), errOriginX(0),
      errOriginY(0), errPoints(&globalErrPoints), scanlineSize(0), min(RangeStartMin),
      max(RangeStartMax), energy(0), imageBuffer(nullptr), image(nullptr),
      exposureMs(DefaultExposureMs), shiftX(0), shiftY(0), pixelType(PixelNone), displayImageOnLoad(true),
      budget(nullptr), budgetTurn(-1), shortOfMemory(false), pixelBlock(nullptr)
{
}

TiffData::~TiffData() { clear(); }

void TiffData::clear()
{
    // Memory is freed the way its pixel type allocated it; pixelType itself is left as it was, and
    // failRead resets it.
    switch (pixelType) {
    case PixelTiff16: freePixelBlock(); break;
    case PixelImg16: freeRows<quint16>(rows); break;
    case PixelImg32: freeRows<quint32>(rows); break;
    case PixelFloat: freeRows<float>(rows); break;
    default: break;
    }
    rows.clear();
    delete image;
    image = nullptr;
    delete[] imageBuffer;
    imageBuffer = nullptr;
}

qint64 TiffData::memoryBytes() const
{
    qint64 rowBytes = 0;
    switch (pixelType) {
    // PixelTiff16 rows are counted at the file's scanline size, the others at width times the
    // sample size.
    case PixelTiff16: rowBytes = scanlineSize; break;
    case PixelImg16: rowBytes = qint64(width) * 2; break;
    case PixelImg32:
    case PixelFloat: rowBytes = qint64(width) * 4; break;
    default: break;
    }
    qint64 bytes = 0;
    // Only rows that were allocated count; example: 500 rows of a 1000-wide PixelImg32 frame give
    // 2,000,000 bytes.
    for (const void *row : rows) {
        if (row)
            bytes += rowBytes;
    }
    if (imageBuffer)
        bytes += qint64(rowStride(imageFormat, int(width))) * height;
    return bytes;
}

bool TiffData::admit(qint64 rowBytes, qint64 h)
{
    TiffDataBudget *b = budget;
    if (!b)
        return true;
    // The budget is asked once per frame: clearing it first makes any later call admit for free.
    budget = nullptr;
    // The display image is reserved together with the rows only when it is made at load.
    const qint64 display = displayImageOnLoad ? qint64(rowStride(imageFormat, int(width))) * h : 0;
    const bool fits = b->reserve(budgetTurn, rowBytes * h + display, fileName, qint64(width) * h);
    shortOfMemory = !fits;
    return fits;
}

void TiffData::outOfMemory(const QString &fileName)
{
    shortOfMemory = true;
    qDebug() << "Out of memory reading" << fileName;
}

void TiffData::resetRange()
{
    min = RangeStartMin;
    max = RangeStartMax;
}

// A failed read keeps no pixel rows.
void TiffData::failRead()
{
    clear();
    pixelType = PixelNone;
}

// The end of every successful read.
bool TiffData::finishRead(bool replaceBadPixels)
{
    // A failure here can only come from building the lookup set, so it counts as short of memory.
    if (replaceBadPixels && errPoints && errPoints->valid && !applyErrPoints()) {
        failRead();
        outOfMemory(fileName);
        return false;
    }
    // The display image is made after replacement, so it shows the corrected pixels.
    if (displayImageOnLoad)
        makeImage();
    return true;
}

void clearTiffDataList(QVector<TiffData *> &frames)
{
    qDeleteAll(frames);
    frames.clear();
}

double TiffData::storedValue(int col, int row) const
{
    // Cells outside the frame and rows never allocated read as 0.
    if (col < 0 || qint64(col) >= qint64(width) || row < 0 || row >= rows.size())
        return 0.0;
    const void *p = rows[row];
    if (!p)
        return 0.0;
    switch (pixelType) {
    case PixelTiff16:
    case PixelImg16: return static_cast<const quint16 *>(p)[col];
    case PixelImg32: return static_cast<const quint32 *>(p)[col];
    case PixelFloat: return static_cast<const float *>(p)[col];
    default: return 0.0;
    }
}

double TiffData::pixelValue(int x, int y) const
{
    // Image coordinates minus the shift; a negative result falls outside and gives 0.
    const qint64 col = qint64(x) - shiftX, row = qint64(y) - shiftY;
    if (col < 0 || col >= qint64(width) || row < 0 || row >= rows.size())
        return 0.0;
    return storedValue(int(col), int(row));
}

// Sum over stored columns c0..c1 and rows r0..r1, all inside the frame.
template <typename T>
double TiffData::sumFrameRect(qint64 c0, qint64 c1, qint64 r0, qint64 r1) const
{
    // Integer samples add up exactly in 64 bits, row by row; rows never allocated add nothing.
    quint64 total = 0;
    for (qint64 r = r0; r <= r1; r++) {
        const T *p = static_cast<const T *>(rows[int(r)]);
        if (!p)
            continue;
        quint64 acc = 0;
        for (qint64 c = c0; c <= c1; c++)
            acc += p[c];
        total += acc;
    }
    return double(total);
}

template <> double TiffData::sumFrameRect<float>(qint64 c0, qint64 c1, qint64 r0, qint64 r1) const
{
    // Column by column, as the sums of text images have always been taken.
    double total = 0;
    // The order of additions fixes the rounding of float sums, so swapping the loops would change
    // results in the last bits.
    for (qint64 c = c0; c <= c1; c++) {
        for (qint64 r = r0; r <= r1; r++) {
            const float *p = static_cast<const float *>(rows[int(r)]);
            if (p)
                total += double(p[c]);
        }
    }
    return total;
}

// Sum over image columns x0..x1 and rows y0..y1 (inclusive) by the pixel rule.
double TiffData::sumRect(qint64 x0, qint64 x1, qint64 y0, qint64 y1, int dx, int dy) const
{
    // The box is clipped to the stored frame; example: x0 = -2, x1 = 3 and dx = 0 give columns
    // 0..3, and a box wholly outside gives 0.
    const qint64 c0 = qMax<qint64>(x0 - dx, 0);
    const qint64 c1 = qMin<qint64>(x1 - dx, qint64(width) - 1);
    const qint64 r0 = qMax<qint64>(y0 - dy, 0);
    const qint64 r1 = qMin<qint64>(y1 - dy, qint64(rows.size()) - 1);
    if (c0 > c1 || r0 > r1)
        return 0.0;
    switch (pixelType) {
    case PixelTiff16:
    case PixelImg16: return sumFrameRect<quint16>(c0, c1, r0, r1);
    case PixelImg32: return sumFrameRect<quint32>(c0, c1, r0, r1);
    case PixelFloat: return sumFrameRect<float>(c0, c1, r0, r1);
    default: return 0.0;
    }
}

double TiffData::boxSum(int x, int y, int hw, int hh) const
{
    return boxSum(x, y, hw, hh, shiftX, shiftY);
}

double TiffData::boxSum(int x, int y, int hw, int hh, int dx, int dy) const
{
    // Negative half sizes count by their size: hw = 2 and hh = 1 cover 5 columns by 3 rows.
    const qint64 a = qAbs(qint64(hw)), b = qAbs(qint64(hh));
    return sumRect(qint64(x) - a, qint64(x) + a, qint64(y) - b, qint64(y) + b, dx, dy);
}

// The boxes of one row band: the rows clipped once, the pixel type chosen once.
namespace {

// A one-pixel box as sumFrameRect adds it up.
// (through a signed type: the same value, a shorter conversion)
double pixelAsSum(quint16 v) { return double(qint64(v)); }
// Each overload converts as sumFrameRect does, so a one-pixel box gives the same value on either
// path.
double pixelAsSum(quint32 v) { return double(qint64(v)); }
// 0.0 + v matches the float path, which starts its total at 0 and adds.
double pixelAsSum(float v) { return 0.0 + double(v); }

} // namespace

template <typename T>
void TiffData::sumRects(const int *xs, int count, qint64 a, qint64 r0, qint64 r1, int dx,
                        double *out) const
{
    // Taken only for a single row and zero half width; sizes checked by the general path are not
    // needed here.
    if (a == 0 && r0 == r1) {
        // One-pixel boxes: a direct read of the row.
        const T *row = static_cast<const T *>(rows[int(r0)]);
        if (!row) {
            std::fill(out, out + count, 0.0);
            return;
        }
        const quint64 w = width;
        for (int k = 0; k < count; k++) {
            // Going through quint64 makes a negative column wrap past the width, so one comparison
            // catches both ends.
            const quint64 c = quint64(qint64(xs[k]) - dx);
            out[k] = c < w ? pixelAsSum(row[c]) : 0.0;
        }
        return;
    }
    // General case: only the columns are clipped per box; the rows were clipped once by the
    // caller.
    for (int k = 0; k < count; k++) {
        const qint64 c0 = qMax<qint64>(qint64(xs[k]) - a - dx, 0);
        const qint64 c1 = qMin<qint64>(qint64(xs[k]) + a - dx, qint64(width) - 1);
        out[k] = c0 > c1 || r0 > r1 ? 0.0 : sumFrameRect<T>(c0, c1, r0, r1);
    }
}

void TiffData::boxSums(const int *xs, int count, int y, int hw, int hh, int dx, int dy,
                       double *out) const
{
    const qint64 a = qAbs(qint64(hw)), b = qAbs(qint64(hh));
    const qint64 r0 = qMax<qint64>(qint64(y) - b - dy, 0);
    // The rows are clipped once for the whole band; an empty range (r0 > r1) makes every box 0 in
    // sumRects.
    const qint64 r1 = qMin<qint64>(qint64(y) + b - dy, qint64(rows.size()) - 1);
    switch (pixelType) {
    case PixelTiff16:
    case PixelImg16: sumRects<quint16>(xs, count, a, r0, r1, dx, out); break;
    case PixelImg32: sumRects<quint32>(xs, count, a, r0, r1, dx, out); break;
    case PixelFloat: sumRects<float>(xs, count, a, r0, r1, dx, out); break;
    // An unknown pixel type gives zeros, and a negative count writes nothing.
    default: std::fill(out, out + qMax(count, 0), 0.0); break;
    }
}

void TiffData::prefetchBand(int x0, int x1, int y, int hw, int hh, int dx, int dy) const
{
    int size = 0;
    switch (pixelType) {
    case PixelTiff16:
    case PixelImg16: size = 2; break;
    case PixelImg32:
    case PixelFloat: size = 4; break;
    default: return;
    }
    const qint64 a = qAbs(qint64(hw)), b = qAbs(qint64(hh));
    const qint64 c0 = qMax<qint64>(qint64(qMin(x0, x1)) - a - dx, 0);
    const qint64 c1 = qMin<qint64>(qint64(qMax(x0, x1)) + a - dx, qint64(width) - 1);
    const qint64 r0 = qMax<qint64>(qint64(y) - b - dy, 0);
    // Later rows of a tall box follow in the hardware's own prefetching.
    const qint64 r1 = qMin<qint64>(qMin<qint64>(qint64(y) + b - dy, r0 + 3), qint64(rows.size()) - 1);
    // 64 bytes are taken as the cache-line size.
    const int Line = 64;
    for (qint64 r = r0; r <= r1 && c0 <= c1; r++) {
        const char *p = static_cast<const char *>(rows[int(r)]);
        if (!p)
            continue;
        const char *last = p + c1 * size;
        for (const char *q = p + c0 * size; q <= last; q += Line)
            __builtin_prefetch(q);
        // The last byte is fetched again, so a span that doesn't end on a line step still has its
        // last line loaded.
        __builtin_prefetch(last);
    }
}

// The frames are searched as if their energies rose with the index; a null frame counts as energy
// 0 and sum 0.
double boxSumAtEnergy(const QVector<TiffData *> &frames, double E, int x, int y, int hw, int hh)
{
    const int n = frames.size();
    // No frames give 1.0, and one frame gives its own sum at any energy.
    if (n == 0)
        return 1.0;
    auto sum = [&](int i) { return frames[i] ? frames[i]->boxSum(x, y, hw, hh) : 0.0; };
    auto energy = [&](int i) { return frames[i] ? frames[i]->energy : 0.0; };
    if (n == 1)
        return sum(0);
    int lo, hi;
    // Below the first energy or at or above the last one, the end pair is used; otherwise a binary
    // search finds lo and hi with energy(lo) <= E < energy(hi).
    if (E < energy(0)) {
        lo = 0;
        hi = 1;
    } else if (E >= energy(n - 1)) {
        lo = n - 2;
        hi = n - 1;
    } else {
        lo = 0;
        hi = n - 1;
        while (lo + 1 < hi) {
            const int mid = (lo + hi) / 2;
            if (E >= energy(mid))
                lo = mid;
            else
                hi = mid;
        }
    }
    return linearInterpolate(E, energy(lo), sum(lo), energy(hi), sum(hi));
}

double TiffData::rectAverage(const QRectF &r) const
{
    // Width and height count as inclusive: a rectangle (0, 0, 2, 2) sums 3 x 3 pixels and divides
    // by 9.
    qint64 X, Y, W, H;
    if (!truncatedInt(r.x(), X) || !truncatedInt(r.y(), Y) || !truncatedInt(r.width(), W)
        || !truncatedInt(r.height(), H)) {
        qDebug() << "rectAverage: rectangle out of range" << r;
        return 0.0;
    }
    if (W < 0 || H < 0)
        return 0.0;
    // The area is the whole box even where it is clipped, so the part outside the frame counts as
    // zeros.
    return sumRect(X, X + W, Y, Y + H, shiftX, shiftY) / (double(W + 1) * double(H + 1));
}

double TiffData::valueErrCorrected(int x, int y) const
{
    // Without a valid list the value is the mean of all the neighbours inside the frame.
    const ErrPoints *list = errPoints && errPoints->valid ? errPoints : nullptr;
    return meanOfGoodNeighbours(*this, x, y,
                                [list](int px, int py) { return list && list->contains(px, py); });
}

void TiffData::storeValue(int col, int row, double v)
{
    // The column and row are not checked here; the callers pass cells already checked as inside
    // and allocated.
    void *p = rows[row];
    switch (pixelType) {
    case PixelTiff16:
    // Integer samples are cut toward zero through qint64.
    case PixelImg16: static_cast<quint16 *>(p)[col] = quint16(qint64(v)); break;
    case PixelImg32: static_cast<quint32 *>(p)[col] = quint32(qint64(v)); break;
    case PixelFloat: static_cast<float *>(p)[col] = float(v); break;
    default: break;
    }
}

bool TiffData::applyErrPoints()
{
    if (!errPoints || pixelType == PixelNone)
        return true;
    // The neighbour test looks every point up in a set instead of the list.
    QSet<quint64> listed;
    const bool inUse = errPoints->valid;
    bool made = true;
    if (inUse) {
        try {
            OwnAllocation own;
            // Building the set can throw; a failure then returns false, and finishRead reports it
            // as short of memory.
            listed.reserve(errPoints->points.size());
            for (const QPoint &p : errPoints->points)
                listed.insert(pointKey(p.x(), p.y()));
        } catch (const std::bad_alloc &) {
            made = false;
        }
    }
    if (!made)
        return false;
    auto isListed = [&](int px, int py) { return inUse && listed.contains(pointKey(px, py)); };
    // Listed points are never used as neighbours, so writing them in list order doesn't change any
    // mean.
    for (const QPoint &p : errPoints->points) {
        const qint64 fx = qint64(p.x()) - errOriginX, fy = qint64(p.y()) - errOriginY;
        const qint64 col = fx - shiftX, row = fy - shiftY;
        // Points outside the frame or on rows never allocated are skipped.
        if (col < 0 || col >= qint64(width) || row < 0 || row >= rows.size() || !rows[int(row)])
            continue;
        const double v = meanOfGoodNeighbours(*this, fx, fy, isListed);
        storeValue(int(col), int(row), v);
    }
    return true;
}

