/*
 * Reads detector frames from three file kinds into a TiffData. load resets the per-load state and
 * calls loadChosen, which picks readTiff, readImg or readText from the first 15 bytes. Each reader
 * takes the frame size from its header and checks it against the size and memory limits. It asks
 * admit for the bytes before any pixel is allocated, then fills rows and folds each row into min
 * and max before finishRead. A failure calls failRead, and a shortage of memory also calls
 * outOfMemory. load's guard passes the budget turn on when no reader asked for it.
 */
#include "imagedata/tiffdata.h"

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
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tiffio.h>
#include <unistd.h>
#include <vector>
#include "core/boundedlinereader.h"
#include "core/globals.h"
#include "core/stringutil.h"
#include "imagedata/errpoints.h"
#include "imagedata/tiffdatabudget.h"
#include "imagedata/tiffdatalimits.h"
#include "core/ownallocation.h"

// The three readers of detector frames: TIFF, ".img" and text images.

using namespace TiffDataLimits;

namespace TiffDataLimits {

// With n == 0, lo is 65535 and hi is 0.
void range16(const quint16 *p, qint64 n, int &lo, int &hi)
{
    int mn = 65535, mx = 0;
    qint64 i = 0;
#ifdef __SSE2__
    // 8 pixels at a time: offset to signed, min/max, back.
    if (n >= 8) {
        // SSE2 has only signed 16-bit min/max. XOR with 0x8000 maps 0..65535 onto -32768..32767 in
        // the same order: 0 becomes -32768 and 65535 becomes 32767.
        const __m128i flip = _mm_set1_epi16(short(0x8000));
        __m128i a = _mm_set1_epi16(SHRT_MAX), b = _mm_set1_epi16(SHRT_MIN);
        for (; i + 8 <= n; i += 8) {
            const __m128i v =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), flip);
            a = _mm_min_epi16(a, v);
            b = _mm_max_epi16(b, v);
        }
        alignas(16) short as[8], bs[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(as), a);
        _mm_store_si128(reinterpret_cast<__m128i *>(bs), b);
        for (int k = 0; k < 8; k++) {
            // The eight lanes are folded back through the same XOR to unsigned values.
            mn = qMin(mn, int(quint16(as[k]) ^ 0x8000u));
            mx = qMax(mx, int(quint16(bs[k]) ^ 0x8000u));
        }
    }
#endif
    // This loop takes the n mod 8 tail, or every pixel when n < 8 or without SSE2.
    for (; i < n; i++) {
        mn = qMin(mn, int(p[i]));
        mx = qMax(mx, int(p[i]));
    }
    lo = mn;
    hi = mx;
}

} // namespace TiffDataLimits

namespace {

const char TextImageMagic[] = "#RVKT-CTImg";

// Only widens lo and hi, so the rows of one frame can be folded one after another; an empty run
// leaves them as they are.
template <typename T> void foldRange(const T *p, unsigned int n, double &lo, double &hi)
{
    if (n == 0)
        return;
    T a = p[0], b = p[0];
    for (unsigned int i = 1; i < n; i++) {
        a = p[i] < a ? p[i] : a;
        b = p[i] > b ? p[i] : b;
    }
    if (double(b) > hi)
        hi = double(b);
    if (double(a) < lo)
        lo = double(a);
}

// Same result as the generic version through range16; mn and mx are always overwritten.
template <> void foldRange<quint16>(const quint16 *p, unsigned int n, double &lo, double &hi)
{
    if (n == 0)
        return;
    int mn = 0, mx = 0;
    range16(p, n, mn, mx);
    if (double(mx) > hi)
        hi = double(mx);
    if (double(mn) < lo)
        lo = double(mn);
}

// ExposureTime of the EXIF directory just read, in the width libtiff stores it
// (float or double, depending on the library version).
bool exposureTime(TIFF *tif, double &seconds)
{
    const TIFFField *field = TIFFFieldWithTag(tif, EXIFTAG_EXPOSURETIME);
    if (!field)
        return false;
    // TIFFGetField writes through the pointer in the size the field was registered with, so the
    // size picks the variable. Any other size gives false.
    if (TIFFFieldSetGetSize(field) == int(sizeof(float))) {
        float t = 0;
        if (!TIFFGetField(tif, EXIFTAG_EXPOSURETIME, &t))
            return false;
        seconds = t;
        return true;
    }
    if (TIFFFieldSetGetSize(field) != int(sizeof(double)))
        return false;
    double t = 0;
    if (!TIFFGetField(tif, EXIFTAG_EXPOSURETIME, &t))
        return false;
    seconds = t;
    return true;
}

// The TIFF library's errors as debug lines; one that says an allocation
// failed marks the read as short of memory, and its line goes straight to
// stderr without taking memory.
int tiffReadError(TIFF *, void *shortOfMemory, const char *module, const char *fmt, va_list ap)
{
    // Messages longer than the buffer are cut to 511 characters.
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    // The words of libtiff's failed allocations, a failed insertion into its
    // directory map among them.
    static const char *const memoryWords[] = {"alloc", "out of memory", "not enough memory",
                                              "no space", "insertion in"};
    bool memory = false;
    // A case-insensitive substring match on the formatted text.
    for (const char *word : memoryWords)
        memory = memory || strcasestr(text, word) != nullptr;
    if (memory) {
        *static_cast<bool *>(shortOfMemory) = true;
        std::fprintf(stderr, "TIFF: %s %s\n", module ? module : "", text);
        return 1;
    }
    qDebug().noquote() << "TIFF:" << QString::fromLocal8Bit(module ? module : "")
                       << QString::fromLocal8Bit(text);
    return 1;
}

// Once libtiff said an allocation of its own failed, its directory may be
// inconsistent (libtiff 4.5 counts a new tag before its array has grown),
// and freeing it could crash: the handle is then left, only its file closed.
struct TiffCloser
{
    // The flag is read only when the handle is closed, so a shortage reported after the open still
    // changes how it is closed.
    const bool *shortOfMemory;
    void operator()(TIFF *tif) const
    {
        if (*shortOfMemory)
            ::close(TIFFFileno(tif));
        else
            TIFFClose(tif);
    }
};

} // namespace

bool TiffData::allocPixelBlock(size_t bytes)
{
    // The previous block is freed first, so a frame holds at most one.
    freePixelBlock();
    pixelBlock = std::malloc(bytes);
    return pixelBlock != nullptr;
}

void TiffData::freePixelBlock()
{
    std::free(pixelBlock);
    pixelBlock = nullptr;
}

bool TiffData::load(const QString &fileName, const ErrPoints *list, TiffDataBudget *budget,
                    int turn)
{
    // A file not read as far as its size passes its turn on, however the
    // read ends.
    struct TurnPass
    {
        TiffData &frame;
        int turn;
        // admit clears frame.budget once it has asked, so only a load that never reached its size
        // passes here. This also runs when loadChosen ends by an exception.
        ~TurnPass()
        {
            if (frame.budget)
                frame.budget->pass(turn);
            frame.budget = nullptr;
        }
    } passing{*this, turn};
    this->budget = budget;
    budgetTurn = turn;
    // Cleared for each load, so failedForMemory reports only this load.
    shortOfMemory = false;
    return loadChosen(fileName, list);
}

bool TiffData::reserveRows(qint64 h, const QString &fileName)
{
    bool reserved = true;
    // A bad_alloc from the reserve is turned into a failed read with an out-of-memory line,
    // instead of propagating.
    try {
        OwnAllocation own;
        rows.reserve(int(h));
    } catch (const std::bad_alloc &) {
        reserved = false;
    }
    if (!reserved) {
        failRead();
        outOfMemory(fileName);
    }
    return reserved;
}

bool TiffData::loadChosen(const QString &fileName, const ErrPoints *list)
{
    // A null list keeps the errPoints the frame had.
    if (list)
        errPoints = list;
    QString why;
    QFile f(fileName);
    // Checked first: opening a FIFO would wait for a writer.
    if (!BoundedLineReader::isReadableFile(fileName, &why) || !f.open(QIODevice::ReadOnly)) {
        qDebug() << "Can not open (1)" << fileName << why;
        failRead();
        return false;
    }
    // Files shorter than 15 bytes are refused whatever their format.
    const QByteArray head = f.read(15);
    f.close();
    if (head.size() < 15) {
        qDebug() << "Error on reading file (1)" << fileName;
        failRead();
        return false;
    }
    // "II" and "MM" are the two byte-order marks a TIFF starts with.
    if (head.startsWith("II") || head.startsWith("MM"))
        return readTiff(fileName);
    if (head.startsWith("IM"))
        return readImg(fileName);
    // For the text magic, only the bytes before a NUL are compared, and the first 11 of them must
    // equal TextImageMagic.
    const int zero = head.indexOf('\0');
    const QByteArray text = zero >= 0 ? head.left(zero) : head;
    if (text.left(11) == TextImageMagic)
        return readText(fileName);
    qDebug() << "Unknown image format" << fileName;
    failRead();
    return false;
}

bool TiffData::readTiff(const QString &fileName)
{
    // "m": plain reads instead of mapping the file, "c": no chopping of a single
    // strip; libtiff then reads ahead in bounded chunks, which is fastest.
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options) {
        outOfMemory(fileName);
        failRead();
        return false;
    }
    // Set by libtiff's error handler where an allocation of its own failed.
    bool libraryShort = false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &tiffReadError, &libraryShort);
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFOpenExt(QFile::encodeName(fileName).constData(), "rmc", options),
        TiffCloser{&libraryShort});
    // The options are only needed by the open itself.
    TIFFOpenOptionsFree(options);
    // Nothing more is read from a file once libtiff ran short on it.
    auto libraryRanShort = [this, &fileName, &libraryShort] {
        if (!libraryShort)
            return false;
        outOfMemory(fileName);
        failRead();
        return true;
    };
    // Checked before the null handle, so an open that failed for memory is reported as such.
    if (libraryRanShort())
        return false;
    if (!tif) {
        qDebug() << "Can not open TIFF" << fileName;
        failRead();
        return false;
    }
    // The size is taken from the header; a missing tag leaves 0 for sizeAcceptable.
    clear();
    pixelType = PixelTiff16;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    width = w;
    height = h;
    this->fileName = fileName;
    resetRange();

    uint16_t samples = 1, bits = 1, sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // Tiles would need another read path; only strips are read below.
    if (TIFFIsTiled(tif.get())) {
        qDebug() << "Unsupported TIFF: tiled, only strips are read" << fileName;
        failRead();
        return false;
    }
    if (samples != 1 || bits != 16
        || (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_INT
            && sampleFormat != SAMPLEFORMAT_VOID)) {
        qDebug() << "Unsupported TIFF:" << samples << "samples of" << bits
                 << "bits per pixel, format" << sampleFormat
                 << "(only 1 sample of 16-bit integers is read)" << fileName;
        failRead();
        return false;
    }
    // Both checks come before any allocation; the frame is read as 2 bytes a pixel.
    if (!sizeAcceptable(w, h, fileName) || !memoryAcceptable(w, h, 2, fileName)) {
        failRead();
        return false;
    }

    // Without an EXIF exposure, the frame gets DefaultExposureMs (0.1 s).
    double seconds = DefaultExposureMs / 1000;
    toff_t exifOffset = 0;
    if (TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exifOffset)) {
        // Reading the EXIF directory makes it the current one, so the image directory is
        // remembered to return to.
        const tdir_t imageDir = TIFFCurrentDirectory(tif.get());
        const bool exif = TIFFReadEXIFDirectory(tif.get(), exifOffset);
        if (libraryRanShort())
            return false;
        if (exif) {
            double t = 0;
            if (exposureTime(tif.get(), t)) {
                if (std::isfinite(t) && t >= 0)
                    seconds = t;
                else
                    qDebug() << "Invalid exposure time" << t << "in" << fileName;
            }
        } else {
            qDebug() << "Can not read the EXIF directory of" << fileName;
        }
        // Back to the image before reading pixels.
        const bool back = TIFFSetDirectory(tif.get(), imageDir);
        if (libraryRanShort())
            return false;
        // Without the return, the strips below would be looked up in the EXIF directory.
        if (!back) {
            qDebug() << "Can not return to the image directory of" << fileName;
            failRead();
            return false;
        }
    }
    exposureMs = 1000.0 * seconds;

    scanlineSize = qint64(TIFFScanlineSize64(tif.get()));
    // Every row is later read as w quint16 values, so a scanline must hold at least 2 bytes a
    // pixel; padding beyond that is allowed.
    if (scanlineSize < qint64(w) * 2) {
        qDebug() << "Invalid TIFF scanline size" << scanlineSize << "for width" << w << fileName;
        failRead();
        return false;
    }
    // admit is asked with the scanline size, padding included, before the block is allocated.
    if (!admit(scanlineSize, h)) {
        failRead();
        return false;
    }
    // For example, 2048 rows of 4096-byte scanlines take one 8 MiB block.
    if (!allocPixelBlock(size_t(scanlineSize) * h)) {
        outOfMemory(fileName);
        failRead();
        return false;
    }
    if (!reserveRows(h, fileName))
        return false;
    uchar *block = static_cast<uchar *>(pixelBlock);
    // The rows point into the block and are not allocated one by one; every row is non-null.
    for (uint32_t row = 0; row < h; row++)
        rows.append(block + qint64(row) * scanlineSize);
    // Whole strips straight into the block: libtiff reads uncompressed ones
    // without a copy of its own.
    uint32_t perStrip = h;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &perStrip);
    // A missing tag or a value of 0 or above h means the whole image is one strip.
    if (perStrip == 0 || perStrip > h)
        perStrip = h;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    const uint32_t strips = TIFFNumberOfStrips(tif.get());
    // For example, h = 1000 with 256 rows a strip reads 256, 256, 256 and then 232 rows.
    for (uint32_t row = 0; row < h; row += perStrip) {
        const uint32_t n = qMin(perStrip, h - row);
        const tmsize_t want = tmsize_t(n) * tmsize_t(scanlineSize);
        uchar *at = block + qint64(row) * scanlineSize;
        const uint32_t strip = TIFFComputeStrip(tif.get(), row, 0);
        // A strip must hold its rows: the direct read does not look at its length.
        const bool tooShort = strip >= strips
                            || (compression == COMPRESSION_NONE
                                && TIFFGetStrileByteCount(tif.get(), strip) < uint64_t(want));
        if (tooShort || TIFFReadEncodedStrip(tif.get(), strip, at, want) < want) {
            // A read that failed for memory is reported as such, not as a read error.
            if (libraryRanShort())
                return false;
            qDebug() << "Error on reading TIFF row" << row << "of" << h << fileName;
            failRead();
            return false;
        }
        // Only the first w pixels of each scanline enter the range; the padding does not.
        for (uint32_t r = 0; r < n; r++)
            foldRange(reinterpret_cast<const quint16 *>(at + qint64(r) * scanlineSize), w, min, max);
    }
    // The handle is closed before finishRead, so the file is not held during it.
    tif.reset();
    return finishRead(true);
}

int TiffData::readImgHeader(const QString &fileName)
{
    // Width and height stay 0 on any failure and are set only at the end.
    width = height = 0;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        qDebug() << "Can not open" << fileName << "[" << f.error() << "]";
        return 0;
    }
    QByteArray head = f.read(40);
    // At least 10 bytes are needed; a shorter header up to 40 bytes is zero-padded, so the fields
    // read below stay inside the buffer.
    if (head.size() <= 9) {
        qDebug() << "Error on reading (4)" << fileName;
        return 0;
    }
    head.append(QByteArray(40 - head.size(), '\0'));
    const uchar *h = reinterpret_cast<const uchar *>(head.constData());
    // All header fields are little-endian 16-bit values at fixed offsets.
    const int commentLength = qFromLittleEndian<quint16>(h + 2);
    const unsigned int w = qFromLittleEndian<quint16>(h + 4);
    const unsigned int ht = qFromLittleEndian<quint16>(h + 6);
    errOriginX = qFromLittleEndian<quint16>(h + 8);
    errOriginY = qFromLittleEndian<quint16>(h + 10);
    f.close();

    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can not open" << fileName;
        return 0;
    }
    // The comment text starts at byte 64 and is at most commentLength bytes long.
    f.seek(64);
    const QByteArray comment = f.read(commentLength);
    f.close();

    // A value that is not a number gives 0, which readImg reads as 2-byte pixels.
    bytesPerPixel = keyValue(comment, "BytesPerPixel=", ',', "2").toInt();
    const QStringList exposure =
        keyValue(comment, "ExposureTime=", ',', "0.1").simplified().split(' ');
    const double t = exposure.value(0).toDouble();
    // A bare number is taken as seconds. For example, "5 us" gives 5 × 0.001 = 0.005 ms, "0.1"
    // gives 100 ms, and any other unit, such as "ms", keeps the number as it is.
    double factor = 1000;
    if (exposure.size() > 1) {
        const QString unit = exposure[1];
        if (unit == "us")
            factor = 0.001;
        else if (unit == "s")
            factor = 1000;
        else
            factor = 1;
    }
    exposureMs = t * factor;
    if (!std::isfinite(exposureMs) || exposureMs < 0) {
        qDebug() << "Invalid exposure time" << exposure.join(' ') << "in" << fileName;
        exposureMs = DefaultExposureMs;
    }
    width = w;
    height = ht;
    // Always at least 64, so 0 marks a failure.
    return 64 + commentLength;
}

bool TiffData::readImg(const QString &fileName)
{
    clear();
    const int offset = readImgHeader(fileName);
    if (offset < 1) {
        failRead();
        return false;
    }
    this->fileName = fileName;
    resetRange();
    // Only a value of exactly 4 selects 32-bit pixels.
    const bool wide = bytesPerPixel == 4;
    if (!sizeAcceptable(width, height, fileName)
        || !memoryAcceptable(width, height, wide ? 4 : 2, fileName)) {
        failRead();
        return false;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        qDebug() << "Can not open (2)" << fileName;
        failRead();
        return false;
    }
    const int pixelSize = wide ? 4 : 2;
    const qint64 rowBytes = qint64(width) * pixelSize;
    auto truncated = [&]() {
        qDebug() << "invalid file size. expected (h,w) = " << height << width;
        qDebug() << (wide ? "Error on reading (2)" : "Error on reading (3)") << fileName;
        failRead();
        return false;
    };
    // Checked before anything is allocated: a header may claim more than the file holds.
    if (f.size() - offset < rowBytes * height || !f.seek(offset))
        return truncated();
    if (!admit(rowBytes, height)) {
        failRead();
        return false;
    }

    pixelType = wide ? PixelImg32 : PixelImg16;
    if (!reserveRows(height, fileName))
        return false;
    for (unsigned int r = 0; r < height; r++) {
        // Each row has its own allocation, unlike the single block of a TIFF.
        void *row = wide ? static_cast<void *>(OwnAllocation::makeArray<quint32>(width))
                         : static_cast<void *>(OwnAllocation::makeArray<quint16>(width));
        if (!row) {
            outOfMemory(fileName);
            failRead();
            return false;
        }
        // The row is appended before it is read, so the frame already holds it when a short read
        // fails.
        rows.append(row);
        if (f.read(static_cast<char *>(row), rowBytes) != rowBytes)
            return truncated();
        if (wide) {
            quint32 *p = static_cast<quint32 *>(row);
            // The file is little-endian; rows are swapped in place on big-endian hosts only.
            if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
                qFromLittleEndian<quint32>(p, width, p);
            foldRange(p, width, min, max);
        } else {
            quint16 *p = static_cast<quint16 *>(row);
            if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
                qFromLittleEndian<quint16>(p, width, p);
            foldRange(p, width, min, max);
        }
    }
    f.close();
    return finishRead(true);
}

int TiffData::readTextHeader(const QString &fileName)
{
    width = height = 0;
    BoundedLineReader f(fileName);
    if (!f.open(QStringLiteral("TiffData::readTextHeader"))) {
        qDebug() << "Can not open" << fileName << "[" << f.errorString() << "]";
        return -1;
    }
    int lines = 0;
    qint64 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool numbersOk = true;
    QString line;
    // The header is every leading line whose first item starts with '#'. The first other line ends
    // it uncounted and becomes the first body line, because readText skips exactly the counted
    // lines.
    while (f.readLine(line)) {
        QString item;
        QString rest = splitItem(line, item);
        if (!item.startsWith('#'))
            break;
        if (lines == std::numeric_limits<int>::max()) {
            qDebug() << "Too many header lines in" << fileName;
            return -1;
        }
        lines++;
        QString key, sep, value;
        rest = splitItem(rest, key);
        // Each header line reads as '#', key, separator, value; keys match without regard to case.
        rest = splitItem(rest, sep);
        rest = splitItem(rest, value);
        qDebug() << "ksv" << key << sep << value;
        const QString k = key.toUpper();
        qint64 *target = k == "RANGE_X0"   ? &x0
                         : k == "RANGE_X1" ? &x1
                         : k == "RANGE_Y0" ? &y0
                         : k == "RANGE_Y1" ? &y1
                                           : nullptr;
        // A bad value is only flagged, so the loop goes on and every bad key gets its line.
        if (target && !truncatedInt(value.toDouble(), *target)) {
            qDebug() << "Header value out of range:" << key << value << fileName;
            numbersOk = false;
        }
    }
    if (f.failed())
        return -1;
    f.close();
    // For example, RANGE_X0 0 and RANGE_X1 512 give a width of 512.
    const qint64 w = x1 - x0, h = y1 - y0;
    qDebug() << "rrr" << x0 << x1 << y0 << y1 << w << h;
    if (!numbersOk || !sizeAcceptable(w, h, fileName))
        return -1;
    // The frame is cleared only once the header is accepted.
    clear();
    width = unsigned(w);
    height = unsigned(h);
    pixelType = PixelFloat;
    return lines;
}

bool TiffData::readText(const QString &fileName)
{
    clear();
    const int headerLines = readTextHeader(fileName);
    if (headerLines < 0) {
        failRead();
        return false;
    }
    this->fileName = fileName;
    resetRange();
    // The header alone decides what the frame holds: a short body reads as zeros.
    if (!memoryAcceptable(width, height, 4, fileName) || !admit(qint64(width) * 4, height)) {
        failRead();
        return false;
    }
    // The file is read again from its start, and the counted header lines are skipped.
    BoundedLineReader f(fileName);
    if (!f.open(QStringLiteral("TiffData::readText"))) {
        qDebug() << "Can not open (2)" << fileName;
        failRead();
        return false;
    }
    QString line;
    for (int i = 0; i < headerLines && f.readLine(line); i++) {
    }

    bool reportedBadValue = false;
    // After a failed skip, every pixel counts as missing and every row stays null.
    bool more = !f.failed();
    qint64 missing = more ? 0 : qint64(width) * height;
    pixelType = PixelFloat;
    if (!reserveRows(height, fileName))
        return false;
    for (unsigned int r = 0; r < height; r++) {
        if (!more) {
            // Past the body: a row of zeros, which no memory holds.
            rows.append(nullptr);
            continue;
        }
        // Zeroed: the pixels after the last line of the body stay 0.
        float *row = OwnAllocation::makeArray<float>(width, true);
        if (!row) {
            outOfMemory(fileName);
            failRead();
            return false;
        }
        rows.append(row);
        // The body is one line per pixel in row order; only the third item is used, and the x and
        // y items are ignored.
        for (unsigned int c = 0; more && c < width; c++) {
            if (!f.readLine(line)) {
                if (f.failed()) {
                    failRead();
                    return false;
                }
                more = false;
                // For example, width 4 and height 3 with the body ending at r = 1, c = 2 leave 12
                // − 6 = 6 pixels missing.
                missing = qint64(width) * height - (qint64(r) * width + c);
                break;
            }
            QString item;
            QString rest = splitItem(line, item);   // x
            rest = splitItem(rest, item);           // y
            rest = splitItem(rest, item);           // value
            // For example, 0.25 becomes 125. The clamp below turns negative values into 0 and
            // values past float's range, such as 1e300, into its largest finite value.
            double v = item.toDouble() * 500.0;
            if (std::isnan(v)) {
                if (!reportedBadValue)
                    qDebug() << "Invalid pixel value read as 0 in" << fileName;
                reportedBadValue = true;
                v = 0;
            }
            v = qBound(0.0, v, double(std::numeric_limits<float>::max()));
            row[c] = float(v);
        }
        // The whole row is folded, so a partly read row adds its zeros to the range.
        foldRange(row, width, min, max);
    }
    f.close();
    // The null rows hold zeros that were never folded, so 0 is folded into the range here.
    if (missing > 0) {
        const float zero = 0;
        foldRange(&zero, 1, min, max);
        qDebug() << "Text image" << fileName << ":" << missing << "of" << qint64(width) * height
                 << "pixels missing, read as 0";
    }
    return finishRead(false);   // text images get no bad-pixel replacement
}

