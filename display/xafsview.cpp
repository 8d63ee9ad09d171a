/*
 * Drives the spectrum plot: setters copy spectra or markers in and repaint, and mouse moves update
 * the x, y and point-index read-outs and pan with the left button. The wheel zooms the shown range
 * about the pointer, and Save writes each spectrum to its own tagged file. Each x range is a pair:
 * index 0 is the shown range, and index 1 is the full range of the last non-empty spectrum, which
 * resetXScale restores. The mapper is set again from the widget's size and the shown range before
 * each read-out.
 */
#include "display/xafsview.h"

#include <QDebug>
#include <cmath>

#include "core/globals.h"
#include "display/dispa.h"
#include "display/_filedialog.h"
#include "display/screenfit.h"
#include "display/widgethelpers.h"
#include "ui_xafsview.h"

// The starting ranges [0, 1] map an empty plot until a spectrum arrives.
XafsView::XafsView(QWidget *parent)
    : QFrame(parent),
      plotMouse(nullptr),
      xRangeMin{0.0, 0.0},
      xRangeMax{1.0, 1.0},
      followXRange(true),
      energyMarker(-1.0),
      ui(new Ui::XafsView)
{
    ui->setupUi(this);
    widenForTexts(ui->XVal, WidestText::energy());
    widenForTexts(ui->YVal, WidestText::number());

    // The plot widget's own zoom and pan are off; this view pans and zooms itself through
    // mouseMoved0 and wheelMoved0.
    ui->Xafs->zoomEnabled = false;
    ui->Xafs->panEnabled = false;
    connect(ui->Xafs, &DispA::drawImage1, this, &XafsView::draw);

    saveDialog.setMaker([this] {
        // A child window of the view: it goes with the view and does not
        // keep the program running when it is left open.
        auto *d = new _FileDialog(QString(), this);
        d->setFileMode(QFileDialog::AnyFile);
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setNameFilters(QStringList() << tr("Data File (*.dat)") << tr("Any Files (* *.*)"));
        connect(d, &QFileDialog::fileSelected, this, &XafsView::saveData);
        return d;
    });
    saveDialog.showOnClick(ui->Save);

    // The handlers read positions, buttons and modifiers from this mouse state of the plot widget.
    plotMouse = &ui->Xafs->mouse;
    connect(ui->Xafs, &DispA::mouseMoved0, this, &XafsView::onMouseMoved);
    connect(ui->Xafs, &DispA::wheelMoved0, this, &XafsView::onWheelMoved);
    connect(ui->ResetXScale, &QPushButton::clicked, this, &XafsView::resetXScale);
}

XafsView::~XafsView()
{
    delete ui;
}

double XafsView::setXafsSpectrum(const XafsSpectrum &s)
{
    current = s;
    // An empty spectrum has no x range of its own; the ranges stay as they are.
    if (followXRange && !current.isEmpty()) {
        // Ranges are kept in shown energy, the stored x less the offset when it is used; e.g. xMin
        // 8900 with offset 10 gives 8890.
        const double off = current.useOffset ? current.offset : 0.0;
        xRangeMin[0] = xRangeMin[1] = current.xMin - off;
        xRangeMax[0] = xRangeMax[1] = current.xMax - off;
    }
    ui->Xafs->update();
    emit updated();
    // e.g. a midx of 8981.5 against a standard's 8979.0 returns 2.5.
    return current.midx - standard.midx;
}

void XafsView::setRawSpectrum(const Spectrum &s)
{
    raw = s;
    ui->Xafs->update();
    emit updated();
}

void XafsView::setEdgeMarkers(const QVector<EdgeMarker> &list)
{
    markers = list;
    ui->Xafs->update();
}

bool XafsView::normalize() const
{
    return ui->Normalized->isChecked();
}

bool XafsView::energyCorrection() const
{
    return ui->ECorrect->isChecked();
}

void XafsView::setPlotWindow()
{
    // Taken from the widget's size at each call, so the mapping follows resizes without a resize
    // handler.
    mapper.setScreenRange(0, ui->Xafs->height(), ui->Xafs->width(), 0);
    mapper.setScreenWindowByMargins();
}

void XafsView::usableRange(double &lo, double &hi)
{
    // The check on hi − lo catches finite ends whose difference overflows, e.g. −1e308 and 1e308.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi || !std::isfinite(hi - lo)) {
        lo = 0.0;
        hi = 1.0;
    } else if (lo == hi) {
        // e.g. lo = hi = 4 becomes [2, 6]; lo = hi = 0 becomes [−0.5, 0.5].
        const double d = lo != 0.0 ? std::fabs(lo) * 0.5 : 0.5;
        lo -= d;
        hi += d;
    }
}

void XafsView::setReadOutRange()
{
    // The y range comes from the normalized copy when the Normalized box is checked, so the
    // read-out uses the same scale as that choice.
    const Spectrum &ys = ui->Normalized->isChecked() ? current.normalized : current;
    double y0 = ys.yMin;
    double y1 = ys.yMax;
    usableRange(y0, y1);
    // Only the shown x range is mapped; y always spans the chosen spectrum's full range.
    mapper.setRealRange(xRangeMin[0], y0, xRangeMax[0], y1);
}

int XafsView::pointIndexAt(const Spectrum &s, double e)
{
    const int n = s.points.size();
    // Each boundary is the midpoint of two neighbours; e.g. x = 10, 20, 30 and e = 16 return 1,
    // since 15 ≤ 16 but 25 > 16. An empty spectrum returns 0, and an e past the last midpoint
    // returns n − 1.
    for (int i = 0; i < n - 1; i++) {
        if ((s.points[i].x() + s.points[i + 1].x()) * 0.5 > e)
            return i;
    }
    return n > 0 ? n - 1 : 0;
}

void XafsView::onMouseMoved()
{
    if (current.isEmpty())
        return;
    setPlotWindow();
    setReadOutRange();

    const double mx = mapper.screenToRealX(plotMouse->curPos.x());
    const double my = mapper.screenToRealY(plotMouse->curPos.y());
    ui->XVal->setText(QString("%1").arg(mx, 0, 'f', 1));
    ui->YVal->setText(QString("%1").arg(my, 0, 'f', 3));

    // The read-out x is in shown energy; adding the offset back gives the stored energy that
    // pointIndexAt compares with.
    const double e = mx + (current.useOffset ? current.offset : 0.0);
    ui->Position->setText(QString::number(pointIndexAt(current, e)));

    if (plotMouse->isPressed
        && MouseC::mode(plotMouse->pressButton, plotMouse->pressModifiers) == MouseC::Left) {
        // d is the real distance the pointer moved, negated. Shifting both ends by it puts the
        // energy that was under the previous position under the current one, so the curve follows
        // the drag.
        const double d = mapper.screenToRealX(plotMouse->prevPos.x())
                         - mapper.screenToRealX(plotMouse->curPos.x());
        if (std::isfinite(d)) {
            xRangeMin[0] += d;
            xRangeMax[0] += d;
        }
    }
}

void XafsView::onWheelMoved()
{
    if (current.isEmpty())
        return;
    setPlotWindow();
    // Zoom about the energy under the pointer: take it in the shown range,
    // whatever range an overlay left in the mapper.
    mapper.setRealXRange(xRangeMin[0], xRangeMax[0]);
    const double m = mapper.screenToRealX(plotMouse->curPos.x());
    const double f = ui->Xafs->zoomFactor;

    // Scaling each end's distance from m keeps m at the same screen x; e.g. range [100, 200], m =
    // 150 and f = 0.5 give [125, 175].
    const double newMin = (xRangeMin[0] - m) * f + m;
    const double newMax = (xRangeMax[0] - m) * f + m;
    const double width = std::fabs(newMax - newMin);
    // A zoom in is refused only for being too narrow, and a zoom out only for being too wide, so a
    // range already past a limit can still move back toward it.
    const bool tooNarrow = f < 1.0 && width < minShownXWidth;
    const bool tooWide = f > 1.0 && width > maxShownXWidth;
    if (std::isfinite(newMin) && std::isfinite(newMax) && !tooNarrow && !tooWide) {
        xRangeMin[0] = newMin;
        xRangeMax[0] = newMax;
    }
    // Set again to the kept range, so the read-out below matches the range after the zoom, whether
    // it was applied or refused.
    mapper.setRealXRange(xRangeMin[0], xRangeMax[0]);

    ui->XVal->setText(QString::number(mapper.screenToRealX(plotMouse->curPos.x()), 'g', 6));
    ui->YVal->setText(QString::number(mapper.screenToRealY(plotMouse->curPos.y()), 'g', 6));
    ui->Xafs->update();
    emit updated();
}

void XafsView::resetXScale()
{
    // Index 1 holds the full range of the last non-empty spectrum set while followXRange was on.
    xRangeMin[0] = xRangeMin[1];
    xRangeMax[0] = xRangeMax[1];
    ui->Xafs->update();
    emit updated();
}

void XafsView::update()
{
    ui->Xafs->update();
    emit updated();
}

bool XafsView::saveData(QString name)
{
    if (name.trimmed().isEmpty()) {
        qDebug() << "XafsView: no file name to save the spectra to";
        return false;
    }
    bool ok = true;
    // ok stays false once any file fails, yet every spectrum is still attempted.
    auto write = [&](const XafsSpectrum &s, const QString &tag, bool withShift) {
        const QString file = addDefaultSuffix(insertTag(name, tag), "dat");
        if (!s.save(file, withShift)) {
            qDebug() << "XafsView: spectrum not saved to" << file;
            ok = false;
        }
    };
    // Only the current spectrum is written with its shift. A null further spectrum is skipped but
    // keeps its index, so the tags other0, other2 can appear without other1.
    write(current, "T", true);
    write(standard, "std", false);
    for (int i = 0; i < others.size(); i++) {
        if (others[i] != nullptr)
            write(*others[i], QString("other%1").arg(i), false);
    }
    return ok;
}

void XafsView::setNormalize(bool on)
{
    ui->Normalized->setChecked(on);
}

void XafsView::setEnergyCorrection(bool on)
{
    ui->ECorrect->setChecked(on);
}
