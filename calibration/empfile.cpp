/*
 * Writes and reads the energy-shift map file: a text header of padded keys, then one row of
 * numbers per map line, where each number is the Bragg-angle offset that a shift causes at the
 * standard's edge energy. write turns each shift v into angle(E0 − v) − angle(E0), and readShifts
 * turns each angle a back into E0 − energy(angle(E0) + a). The two meet at 6 significant digits.
 * readHeader must run first on a stream: it stops at the end-of-header line, so readShifts starts
 * at the first data row. checkGeometry and areaOf then use the header it returns.
 */
#include "calibration/empfile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QStringRef>
#include <QTextStream>
#include <cmath>
#include <new>

#include "core/boundedlinereader.h"
#include "core/globals.h"
#include "core/physconst.h"
#include "core/stringutil.h"
#include "core/wholefile.h"
#include "imagedata/analyzed2dres.h"
#include "core/ownallocation.h"

namespace {

// Indexed by Key below, so the two lists must keep the same order.
const char *const Names[] = {"X Offset [pix]",       "Y Offset [pix]",     "Width [pix]",
                             "Height [pix]",         "Bin Half Width [pix]", "Bin Half Height [pix]",
                             "Area X0",              "Area X1",            "Area Y0",
                             "Area Y1",              "Std Edge Energy [eV]", "Spacing [nm]"};
// XOffset to AreaY1 are the ten integer fields, in the order of the ints arrays in write and
// readHeader. StdEdgeEnergy and Spacing come after them and are read as doubles.
enum Key { XOffset, YOffset, Width, Height, BinHalfWidth, BinHalfHeight,
           AreaX0, AreaX1, AreaY0, AreaY1, StdEdgeEnergy, Spacing, KeyCount };

double toRadians(double deg)
{
    return deg / PhysConst::HalfTurnDeg * PhysConst::BraggPi;
}

// The first item after the key; false when the line has none.
bool valueAfter(const QString &line, int keyLength, QString *value)
{
    // The item is taken only from the text after the padded key.
    splitItem(line.mid(keyLength), *value);
    return !value->isEmpty();
}

// Calls f(token) for every blank-separated token of line until f returns false.
template <typename F>
bool forEachToken(const QString &line, F f)
{
    // Splits at any QChar::isSpace. Each QStringRef points into line, so it is valid only while
    // line lives. The result is false only when f stopped the walk.
    const int n = line.size();
    const QChar *c = line.constData();
    int i = 0;
    while (i < n) {
        while (i < n && c[i].isSpace())
            i++;
        const int start = i;
        while (i < n && !c[i].isSpace())
            i++;
        if (i > start && !f(QStringRef(&line, start, i - start)))
            return false;
    }
    return true;
}

} // namespace

const char *const EmpFile::Magic = "###Vantoscope::VTSC";
const char *const EmpFile::OldMagic = "###VTSC";
const char *const EmpFile::EndOfHeader = "##-----------------";

// Pads the name to 24 characters and adds ": ". For example, "Width [pix]" gets 13 spaces. Longer
// names are not cut, and readers match the same padded text.
QString EmpFile::key(const char *name)
{
    return QString::fromLatin1(name).leftJustified(24, QLatin1Char(' ')) + QStringLiteral(": ");
}

// Degrees, or -1 when there is no angle. The !(x > 0) tests also reject NaN, and |s| > 1 means the
// energy is below what the spacing can reflect.
double EmpFile::braggAngle(double energy, double spacing)
{
    if (!(energy > 0.0) || !(spacing > 0.0))
        return -1.0;
    const double s = PhysConst::Hc / (2.0 * spacing * energy);
    if (!std::isfinite(s) || std::fabs(s) > 1.0)
        return -1.0;
    return std::asin(s) * PhysConst::HalfTurnDeg / PhysConst::BraggPi;
}

// Inverse of braggAngle. It gives 0 for a zero or negative sine, a bad spacing, or an infinite
// result.
double EmpFile::braggEnergy(double angle, double spacing)
{
    const double s = std::sin(toRadians(angle));
    if (!(spacing > 0.0) || !(s > 0.0))
        return 0.0;
    const double e = PhysConst::Hc / (2.0 * spacing * s);
    return std::isfinite(e) ? e : 0.0;
}

// 0 when either energy has no angle, so an unreachable shift reads as no offset.
double EmpFile::angleOf(double shift, double e0, double spacing)
{
    const double t0 = braggAngle(e0, spacing);
    const double t = braggAngle(e0 - shift, spacing);
    if (t0 < 0.0 || t < 0.0)
        return 0.0;
    return t - t0;
}

double EmpFile::shiftOf(double angle, double e0, double spacing)
{
    const double t0 = braggAngle(e0, spacing);
    // A zero angle returns exactly 0 rather than e0 minus the rounded energy of t0.
    if (t0 < 0.0 || angle == 0.0)
        return 0.0;
    const double e = braggEnergy(t0 + angle, spacing);
    return e > 0.0 ? e0 - e : 0.0;
}

// Refuses to write when the edge energy has no angle, because every value is stored relative to
// t0, or when the header size is not positive. The return value is that of commit.
bool EmpFile::write(const QString &fileName, const EMPHeader &h, const QString &stdFileName,
                    const Analyzed2DRes &map)
{
    const double t0 = braggAngle(h.stdEdgeEnergy, h.spacing);
    if (t0 < 0.0) {
        qDebug() << "EMap: the edge energy" << h.stdEdgeEnergy << "eV has no Bragg angle at"
                 << h.spacing << "A; not written:" << fileName;
        return false;
    }
    if (h.width <= 0 || h.height <= 0) {
        qDebug() << "EMap: no map to write (size" << h.width << "x" << h.height << "):" << fileName;
        return false;
    }
    WholeFile f(fileName);
    if (!f.open())
        return false;
    QTextStream &out = f.stream();
    out << Magic << '\n';
    out << key("Record Date") << QDateTime::currentDateTime().toString("yy/MM/dd hh:mm:ss.zzz")
        << '\n';
    // Energy and spacing come before the integer keys. readHeader accepts keys in any order.
    out << key(Names[StdEdgeEnergy]) << h.stdEdgeEnergy << '\n';
    out << key(Names[Spacing]) << h.spacing << '\n';
    const int ints[] = {h.xOffset, h.yOffset, h.width, h.height, h.binHalfWidth, h.binHalfHeight,
                        h.areaX0, h.areaX1, h.areaY0, h.areaY1};
    for (int k = XOffset; k <= AreaY1; k++)
        out << key(Names[k]) << ints[k] << '\n';
    out << key("Std File Name") << stdFileName << '\n';
    // The Map Width lines use the map's own area, while the data rows below use the header's width
    // and height.
    const int mapH = qMax(map.area.height, 0);
    out << key("Map Height") << mapH << '\n';
    for (int r = 0; r < mapH; r++)
        out << key("Map Width") << r << ' ' << map.area.width << '\n';
    out << EndOfHeader << '\n';

    logDebug("EMap Write Start : ");
    qint64 noAngle = 0;
    QString row;
    for (int y = 0; y < h.height; y++) {
        row.clear();
        for (int x = 0; x < h.width; x++) {
            const double v = map.value(x, y);
            // A non-finite shift or one with no angle is written as 0. It is counted only when it
            // is non-zero, so a true zero shift is not reported.
            const double t = std::isfinite(v) ? braggAngle(h.stdEdgeEnergy - v, h.spacing) : -1.0;
            if (t < 0.0 && v != 0.0)
                noAngle++;
            row += QString::number(t < 0.0 ? 0.0 : t - t0, 'g', 6);
            row += QLatin1Char(' ');
        }
        out << row << '\n';
    }
    logDebug("EMap Write End   : ");
    if (noAngle > 0)
        qDebug() << "EMap:" << noAngle << "shifts have no Bragg angle and were written as 0";
    return f.commit();
}

// Returns the header with valid false unless the end marker and the width, height, edge energy and
// spacing keys were all seen. Record Date, Std File Name and the Map lines are skipped.
EMPHeader EmpFile::readHeader(QTextStream &in)
{
    EMPHeader h;
    const QString who = QStringLiteral("EmpFile::readHeader");
    QString first;
    BoundedLineReader::readLine(in, first, who);
    // Both tests are needed: the new magic does not start with the old one.
    if (!first.startsWith(QLatin1String(OldMagic)) && !first.startsWith(QLatin1String(Magic))) {
        qDebug() << "Not a emp file.";
        return h;
    }
    QString keys[KeyCount];
    for (int k = 0; k < KeyCount; k++)
        keys[k] = key(Names[k]);
    int *const ints[] = {&h.xOffset, &h.yOffset, &h.width, &h.height, &h.binHalfWidth,
                         &h.binHalfHeight, &h.areaX0, &h.areaX1, &h.areaY0, &h.areaY1};
    bool seen[KeyCount] = {};
    bool ended = false;
    QString line;
    while (BoundedLineReader::readLine(in, line, who)) {
        for (int k = 0; k < KeyCount; k++) {
            QString v;
            // A key with no value does not count as seen. A later line with the same key
            // overwrites the earlier one.
            if (!line.startsWith(keys[k]) || !valueAfter(line, keys[k].size(), &v))
                continue;
            seen[k] = true;
            if (k == StdEdgeEnergy)
                h.stdEdgeEnergy = v.toDouble();
            else if (k == Spacing)
                h.spacing = v.toDouble();
            else
                *ints[k] = v.toInt();
            if (k == Width)
                qDebug() << "emp W" << h.width << line;
            else if (k == Height)
                qDebug() << "emp H" << h.height << line;
            break;
        }
        // Stopping here leaves the stream at the first data row for readShifts.
        if (line.startsWith(QLatin1String(EndOfHeader))) {
            ended = true;
            break;
        }
    }
    // A file with no area keys gets areaX1 and areaY1 set to the map's width and height.
    if (!seen[AreaX0] && !seen[AreaX1] && !seen[AreaY0] && !seen[AreaY1]) {
        h.areaX1 = h.width;
        h.areaY1 = h.height;
    }
    h.valid = ended && seen[Width] && seen[Height] && seen[StdEdgeEnergy] && seen[Spacing];
    if (h.valid)
        orderArea(h);
    return h;
}

// Swaps each inverted pair on its own. For example, (10, 5)-(2, 8) becomes (2, 5)-(10, 8).
void EmpFile::orderArea(EMPHeader &h)
{
    // A selection dragged from right to left.
    if (h.areaX0 <= h.areaX1 && h.areaY0 <= h.areaY1)
        return;
    qDebug().noquote() << QString("EMap: area (%1, %2)-(%3, %4) turned round")
                              .arg(h.areaX0).arg(h.areaY0).arg(h.areaX1).arg(h.areaY1);
    if (h.areaX0 > h.areaX1)
        qSwap(h.areaX0, h.areaX1);
    if (h.areaY0 > h.areaY1)
        qSwap(h.areaY0, h.areaY1);
}

// The first failing test gives the reason. The cell count is taken in 64 bits, so 70000 x 70000 is
// caught as too large instead of overflowing int. The area must be ordered and touch the map. why
// is set even on success, to an empty text.
bool EmpFile::checkGeometry(const EMPHeader &h, QString *why)
{
    QString reason;
    if (h.width <= 0 || h.height <= 0)
        reason = QString("map size %1 x %2 is not positive").arg(h.width).arg(h.height);
    else if (qint64(h.width) * h.height > MaxCells)
        reason = QString("map size %1 x %2 is too large").arg(h.width).arg(h.height);
    else if (h.areaX0 > h.areaX1 || h.areaY0 > h.areaY1 || h.areaX1 < 0 || h.areaY1 < 0
             || h.areaX0 > h.width || h.areaY0 > h.height)
        reason = QString("area (%1, %2)-(%3, %4) lies outside the %5 x %6 map")
                     .arg(h.areaX0).arg(h.areaY0).arg(h.areaX1).arg(h.areaY1)
                     .arg(h.width).arg(h.height);
    if (why)
        *why = reason;
    return reason.isEmpty();
}

// Builds the analysis area from the header's size, bin half sizes and area rectangle.
AnalyzeCond EmpFile::areaOf(const EMPHeader &h)
{
    AnalyzeCond c;
    c.init(h.width, h.height, h.binHalfWidth, h.binHalfHeight, h.areaRect(), -1, -1);
    return c;
}

// On failure shifts is left untouched. Angles are taken relative to e0, the caller's edge energy,
// not the header's edge energy.
bool EmpFile::readShifts(QTextStream &in, const EMPHeader &h, double e0,
                         std::unique_ptr<double[]> &shifts, QString *why)
{
    const double t0 = braggAngle(e0, h.spacing);
    if (t0 < 0.0) {
        if (why)
            *why = QString("the edge energy %1 eV has no Bragg angle at the spacing %2")
                       .arg(e0).arg(h.spacing);
        return false;
    }
    QString reason;
    if (!checkGeometry(h, &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    // checkGeometry has already bounded n by MaxCells, so the size_t casts below cannot wrap.
    const qint64 n = qint64(h.width) * h.height;
    std::unique_ptr<double[]> v(OwnAllocation::makeArray<double>(size_t(n), true));
    if (!v) {
        if (why)
            *why = QString("%1 values can not be held").arg(n);
        return false;
    }
    qint64 k = 0;
    qint64 notNumbers = 0;
    QString line;
    // Reads line by line until n values are in. Row breaks are not checked, so values carry over
    // across lines.
    while (k < n && BoundedLineReader::readLine(in, line, QStringLiteral("EmpFile::readShifts"))) {
        forEachToken(line, [&](const QStringRef &token) {
            bool ok = false;
            const double a = token.toDouble(&ok);
            double s = 0.0;
            if (ok && std::isfinite(a)) {
                // No angle offset is no shift, without the rounding of E(theta0).
                const double e = a == 0.0 ? e0 : braggEnergy(t0 + a, h.spacing);
                s = e > 0.0 ? e0 - e : 0.0;
            } else {
                notNumbers++;
            }
            v[size_t(k++)] = s;
            // Returning false once n values are stored drops the rest of the line, and the outer
            // loop stops as well.
            return k < n;
        });
    }
    if (notNumbers > 0)
        qDebug() << "EMap:" << notNumbers << "values are not numbers and read as 0";
    // Short data is only reported. The read still succeeds.
    if (k < n)
        qDebug().noquote() << QString("run out! : %1 of %2 values missing, read as 0")
                                  .arg(n - k).arg(n);
    shifts = std::move(v);
    return true;
}

void EmpFile::fillMap(Analyzed2DRes &map, const AnalyzeCond &area, const double *shifts)
{
    // The area is set before the cells are handed over.
    map.setArea(area);
    map.setCells(shifts);
}
