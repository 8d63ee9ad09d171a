/*
 * Holds the program-wide roots and flag, the colour and grey lookup tables built at compile time,
 * the curve palette, and helpers for image buffers, file names and header values. A value goes
 * through lutIndex to a pointer at a table entry's bytes, and lookupFuncFor picks the colour or
 * grey lookup by image format. newImageBuffer and newImage size rows by rowStride, which pads each
 * row to four bytes. newImage wraps the caller's buffer in a QImage without copying it.
 * tuneAllocator sets glibc's malloc options and does nothing elsewhere.
 */
#include "core/globals.h"
#include "core/ownallocation.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cmath>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif


QString dataRoot = "C:/Data";
QString batchRoot = "C:/Data";
bool showAnalyzer2Button = false;

namespace {

struct ColorTable
{
    uchar v[ColorLutSize * 3];
};
struct GreyTable
{
    uchar v[GreyLutSize];
};

// Black to red, red to yellow, yellow to white.
constexpr ColorTable makeColorTable()
{
    ColorTable t{};
    // There are three ramps of 255 steps each, then white: entry 0 is black, 255 red, 510 yellow,
    // and 765 and 766 white. For example, entry 300 gives (255, 45, 0).
    for (int i = 0; i < ColorLutSize; i++) {
        uchar *p = t.v + 3 * i;
        if (i < 256) {
            p[0] = uchar(i); p[1] = 0; p[2] = 0;
        } else if (i < 511) {
            p[0] = 255; p[1] = uchar(i - 255); p[2] = 0;
        } else if (i < 766) {
            p[0] = 255; p[1] = 255; p[2] = uchar(i - 510);
        } else {
            p[0] = p[1] = p[2] = 255;
        }
    }
    return t;
}

constexpr GreyTable makeGreyTable()
{
    GreyTable t{};
    for (int i = 0; i < GreyLutSize; i++)
        t.v[i] = uchar(i);
    return t;
}

// Constant initialisation makes colorLut and greyLut readable before any dynamic initialiser runs,
// including the static objects of other files.
constexpr ColorTable colorTable = makeColorTable();
constexpr GreyTable greyTable = makeGreyTable();

} // namespace

const uchar *const colorLut = colorTable.v;
const uchar *const greyLut = greyTable.v;

const QVector<QColor> &curvePalette()
{
    static const QVector<QColor> palette = {
        QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
        QColor(255, 200, 0), QColor(255, 0, 200), QColor(200, 255, 0),
        QColor(200, 0, 255), QColor(0, 255, 200), QColor(0, 200, 255)};
    return palette;
}

static void registerResources()
{
    Q_INIT_RESOURCE(vantoscope);
}

void initCoreResources()
{
    // A function-local static is initialised once even when several threads call at the same time.
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

void initGlobals()
{
    // Later calls return here and keep any roots set since the first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    initCoreResources();
    batchRoot = dataRoot = "C:/Data";
    showAnalyzer2Button = false;
}

// greyOf(0.5) gives 0.5 * 256 = 128, so entry 128. Every value from 255/256 upward gives entry
// 255.
const uchar *greyOf(double v) { return greyLut + lutIndex(v, GreySteps, GreyLutSize - 1); }
const uchar *greyOf(int i) { return greyLut + qBound(0, i, GreyLutSize - 1); }
const uchar *colorOf(double v) { return colorLut + 3 * lutIndex(v, ColorSteps, ColorLutSize - 1); }
const uchar *colorOf(int i) { return colorLut + 3 * qBound(0, i, ColorLutSize - 1); }

LookupFunc lookupFuncFor(int format)
{
    switch (format) {
    // The casts pick the double overloads, which the name alone cannot single out.
    case ImageFormatRGB888: return static_cast<const uchar *(*)(double)>(colorOf);
    case ImageFormatGrayscale8: return static_cast<const uchar *(*)(double)>(greyOf);
    default: return nullptr;
    }
}

QColor paletteColor(int i)
{
    const QVector<QColor> &palette = curvePalette();
    const int n = palette.size();
    // The index wraps both ways over the nine colours: i = -1 gives (-1 % 9 + 9) % 9 = 8, the last
    // colour.
    return palette[((i % n) + n) % n];
}

int bytesPerPixel(int format) { return format == ImageFormatRGB888 ? 3 : 1; }
// The size is rounded up to a multiple of four: 10 bytes give 12.
int alignedStride(int bytes) { return (bytes + 3) / 4 * 4; }
int rowStride(int format, int width)
{
    const qint64 bytes = qint64(width) * bytesPerPixel(format);
    // This keeps bytes + 3 in alignedStride within int.
    if (bytes < 0 || bytes > INT_MAX - 3)
        return 0;  // no such row fits in memory
    return alignedStride(int(bytes));
}

uchar *newImageBuffer(int format, int width, int height, bool zeroed)
{
    if (width < 1 || height < 1)
        return nullptr;
    const qint64 size = qint64(rowStride(format, width)) * height;
    // Buffers over 2^40 bytes are refused. The 0 that rowStride gives for too wide a row also ends
    // here.
    if (size < 1 || size > qint64(1) << 40)
        return nullptr;
    uchar *buf = OwnAllocation::makeArray<uchar>(size_t(size));
    if (buf && zeroed)
        memset(buf, 0, size_t(size));
    return buf;
}

QImage *newImage(int format, uchar *buffer, int width, int height)
{
    if (!buffer || (format != ImageFormatRGB888 && format != ImageFormatGrayscale8))
        return nullptr;
    // The image the program makes: null where memory ran short for it. What
    // Qt allocates in its constructor is Qt's own.
    void *place = nullptr;
    {
        // Inside the mark a failed allocation throws instead of ending the program, so the nothrow
        // new returns null.
        OwnAllocation own;
        place = ::operator new(sizeof(QImage), std::nothrow);
    }
    if (!place)
        return nullptr;
    QImage *image =
        new (place) QImage(buffer, width, height, rowStride(format, width), QImage::Format(format));
    // The caller keeps its buffer, because a QImage made over an external buffer does not free it.
    if (image->isNull()) {
        delete image;
        return nullptr;
    }
    return image;
}

void logDebug(const QString &text)
{
    qDebug() << text << QDateTime::currentDateTime().toString("yyMMdd hh:mm:ss.zzz");
}

QString addDefaultSuffix(const QString &fileName, const QString &defaultSuffix)
{
    QFileInfo fi(fileName);
    // "data/run" with "csv" gives the current folder's absolute path + "/data/run.csv". An
    // existing suffix stays as it is.
    QString suffix = fi.suffix().isEmpty() ? defaultSuffix : fi.suffix();
    return fi.absoluteDir().absolutePath() + "/" + fi.completeBaseName() + "." + suffix;
}

QString insertTag(const QString &fileName, const QString &tag)
{
    QFileInfo fi(fileName);
    return fi.absoluteDir().absolutePath() + "/" + fi.completeBaseName() + "-" + tag + "."
           + fi.suffix();
}

QString keyValue(const QByteArray &header, const QString &key, char delimiter,
                 const QString &defaultValue)
{
    const QByteArray k = key.toLatin1();
    const int at = header.indexOf(k);
    if (at < 0)
        return defaultValue;
    const int start = at + k.size();
    // For example, with header "Gain=2;Exp=5" and delimiter ';', key "Gain=" gives start 5 and end
    // 6, so "2". Key "Exp=" finds no ';' after it and reads to the end, giving "5".
    int end = header.indexOf(delimiter, at);
    if (end < start)  // no delimiter after the key: up to the end
        end = header.size();
    QByteArray value = header.mid(start, end - start);
    // Any bytes from the first NUL on are dropped.
    const int zero = value.indexOf('\0');
    if (zero >= 0)
        value.truncate(zero);
    return QString::fromLatin1(value);
}

int allocatorArenas()
{
    // One for the GUI thread and a few shared by the workers: their buffers
    // are made once a run and reused.
    return 4;
}

void tuneAllocator()
{
#ifdef __GLIBC__
    // Up to 256 MB of free memory at the top of the heap stays with the process. Blocks of 32 MB
    // or more get their own mapping.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_ARENA_MAX, allocatorArenas());
#endif
}
