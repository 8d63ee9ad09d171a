/*
 * Builds the panel through which one image series is picked, loaded and browsed, and forwards its
 * settings to the two setup windows it owns. A click on Select opens the image-file dialog, which
 * is built only then; the files chosen there leave through filesSelected together with the state
 * of the Load New/Add radios. Each loaded image comes back through addImageItem, which asks the
 * energy window (EOFSetup) for its energy and keeps that energy as the list entry's data. The
 * load-rule getters parse the cut and skip fields and clamp them on every read. Most slots pass
 * one value to EOFSetup or to SelectDataFilesAdditionalSetup.
 */
#include "imagedata/ui/selectdatafiles.h"

#include <QButtonGroup>
#include <QDebug>
#include <QVariant>
#include <cmath>

#include "display/selectimgdialog.h"
#include "display/widgethelpers.h"
#include "imagedata/ui/eofsetup.h"
#include "imagedata/ui/selectdatafilesadditionalsetup.h"
#include "ui_selectdatafiles.h"

namespace {

// setExpTimeMS gives the exposure-time field BadStyle (pink) when uniform is false and NormalStyle
// (white) otherwise.
const char *const NormalStyle = "background-color: rgb(255, 255, 255);";
const char *const BadStyle = "background-color: rgb(255, 192, 192);";

} // namespace

// Both setup windows are built without a parent, so each is a top-level window of its own; the
// unique_ptr members delete them together with the panel.
SelectDataFiles::SelectDataFiles(QWidget *parent)
    : QFrame(parent), ui(new Ui::SelectDataFiles), energyWindow(new EOFSetup()),
      moreSetup(new SelectDataFilesAdditionalSetup())
{
    ui->setupUi(this);

    // The maker runs at the dialog's first use, so it takes the caption set by then; setCaption
    // renames a dialog that already exists. ExistingFiles lets several existing files be chosen at
    // once, and each selection reaches emitFilesSelected.
    imageDialog.setMaker([this] {
        auto *d = new SelectImgDialog(caption);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFiles);
        d->setNameFilters(QStringList()
                          << tr("RVKT Files, IMG Files, Tiff Files (*.dat *.img *.tif *.tiff)")
                          << tr("Any Files (* *.*)"));
        connect(d, &QFileDialog::filesSelected, this, &SelectDataFiles::emitFilesSelected);
        return d;
    });

    // The exclusive group keeps exactly one of LoadNewFiles and AddFiles checked; LoadNewFiles
    // starts checked, so by default a selection is sent with clearFirst true.
    auto *loadMode = new QButtonGroup(this);
    loadMode->setExclusive(true);
    loadMode->addButton(ui->LoadNewFiles);
    loadMode->addButton(ui->AddFiles);
    ui->LoadNewFiles->setChecked(true);

    // A change of the list's index goes through newImageSelected, which passes it on only while
    // Show Latest is on.
    connect(ui->Selected, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectDataFiles::newImageSelected);
    imageDialog.showOnClick(ui->Select);
    // A click on Clear only re-emits clear(); the list is emptied by clearFiles when the owner
    // calls it.
    connect(ui->Clear, &QPushButton::clicked, this, &SelectDataFiles::clear);
    showOnClick(ui->EngOfFilesSetup, energyWindow.get());
    showOnClick(ui->AdditionalSetup, moreSetup.get());
    // The three dark-area buttons of the additional window are relayed unchanged as this panel's
    // own signals.
    connect(moreSetup.get(), &SelectDataFilesAdditionalSetup::setDarkArea, this,
            &SelectDataFiles::setDarkArea);
    connect(moreSetup.get(), &SelectDataFilesAdditionalSetup::updateDarkArea, this,
            &SelectDataFiles::updateDarkArea);
    connect(moreSetup.get(), &SelectDataFilesAdditionalSetup::clearDarkArea, this,
            &SelectDataFiles::clearDarkArea);
}

SelectImgDialog *SelectDataFiles::fileDialog() const
{
    // The cast holds because the maker always builds a SelectImgDialog.
    return static_cast<SelectImgDialog *>(imageDialog.get());
}

SelectDataFiles::~SelectDataFiles()
{
    // Only ui is a raw pointer; the two setup windows go with their unique_ptr members.
    delete ui;
}

void SelectDataFiles::setCaption(const QString &text)
{
    ui->Select->setText(text);
    caption = text;
    // A dialog not yet built takes the caption from the maker when it is made.
    if (imageDialog.made())
        imageDialog.get()->setWindowTitle(caption);
    energyWindow->setWindowTitle(text);
    moreSetup->setWindowTitle(text);
}

void SelectDataFiles::emitFilesSelected(const QStringList &files)
{
    emit filesSelected(files, ui->LoadNewFiles->isChecked());
}

// Invalid fields are marked first, so the user sees why an energy may come out as 0. The energy is
// stored as the combo entry's data, and Count shows the new size, e.g. "3" after the third image.
double SelectDataFiles::addImageItem(const QString &name, int i)
{
    energyWindow->markInvalidFields();
    const double e = energyWindow->energyOf(name, i);
    ui->Selected->addItem(name, QVariant(e));
    ui->Count->setText(QString::number(ui->Selected->count()));
    return e;
}

int SelectDataFiles::loadStart() const
{
    // Text that is not an integer gives 0 and a negative count is raised to 0, so "abc" and "-3"
    // both mean that no file is left out.
    return qMax(ui->CutFirst->text().toInt(nullptr, 10), 0);
}

int SelectDataFiles::loadTail() const
{
    return qMax(ui->CutLast->text().toInt(nullptr, 10), 0);
}

int SelectDataFiles::loadStep() const
{
    // The step is at least 1: an empty field or "0" both give 1, and every file is taken.
    return qMax(ui->Skip->text().toInt(nullptr, 10), 1);
}

bool SelectDataFiles::skipLive() const
{
    return moreSetup->ignoreLiveFiles();
}

bool SelectDataFiles::showLatest() const
{
    return moreSetup->showLatest();
}

ErrPoints *SelectDataFiles::errPoints()
{
    return moreSetup->errPoints();
}

int SelectDataFiles::imageCount() const
{
    return ui->Selected->count();
}

int SelectDataFiles::currentIndex() const
{
    return ui->Selected->currentIndex();
}

double SelectDataFiles::expTimeMS(bool *ok) const
{
    // isfinite also rejects a parsed value that is infinite or NaN, so the caller only ever gets a
    // finite time or 0 with ok set to false.
    bool parsed = false;
    double ms = ui->ExpTime->text().toDouble(&parsed);
    if (!parsed || !std::isfinite(ms)) {
        qDebug() << "Exposure time" << ui->ExpTime->text() << "is not a number";
        parsed = false;
        ms = 0;
    }
    if (ok)
        *ok = parsed;
    return ms;
}

// With Show Latest off, a change in the list is not passed on to the owner.
void SelectDataFiles::newImageSelected(int i)
{
    // -1: the list was emptied, no image was chosen.
    if (i >= 0 && showLatest())
        emit currentIndexChanged(i);
}

void SelectDataFiles::clearFiles()
{
    // Clearing makes the combo box report index -1, which newImageSelected drops; Count then reads
    // "0".
    ui->Selected->clear();
    ui->Count->setText(QString::number(ui->Selected->count()));
}

void SelectDataFiles::prev()
{
    // At the first entry, or with nothing selected (-1), nothing moves.
    const int i = ui->Selected->currentIndex();
    if (i > 0)
        ui->Selected->setCurrentIndex(i - 1);
}

void SelectDataFiles::next()
{
    // At the last entry nothing moves; on an empty list i is -1 and count - 1 is -1, so nothing
    // moves either.
    const int i = ui->Selected->currentIndex();
    if (i < ui->Selected->count() - 1)
        ui->Selected->setCurrentIndex(i + 1);
}

void SelectDataFiles::select(int i)
{
    // An index outside the list is ignored and the current entry stays as it was.
    if (i >= 0 && i < ui->Selected->count())
        ui->Selected->setCurrentIndex(i);
}

void SelectDataFiles::setSkip(int n)
{
    // Only the text is written. loadStep clamps it when it is read, so setSkip(0) reads back as a
    // step of 1.
    ui->Skip->setText(QString::number(n));
}

void SelectDataFiles::setCutF(int n)
{
    ui->CutFirst->setText(QString::number(n));
}

void SelectDataFiles::setCutL(int n)
{
    ui->CutLast->setText(QString::number(n));
}

void SelectDataFiles::setShowLatest(bool on)
{
    moreSetup->setShowLatest(on);
}

void SelectDataFiles::setEngByName(bool on)
{
    // Passing false cannot turn off the radio that is already selected, as EOFSetup's setters
    // state.
    energyWindow->setByName(on);
}

void SelectDataFiles::setEngByCalc(bool on)
{
    energyWindow->setByNumber(on);
}

void SelectDataFiles::setEngCalcStart(double v)
{
    energyWindow->setStart(v);
}

void SelectDataFiles::setEngCalcDelta(double v)
{
    energyWindow->setDelta(v);
}

void SelectDataFiles::setEngCalcEnd(double v)
{
    energyWindow->setEnd(v);
}

void SelectDataFiles::setEngCalcNum(int n)
{
    energyWindow->setNumOfPoints(n);
}

void SelectDataFiles::setEvenInEng(bool on)
{
    energyWindow->setEvenInEnergy(on);
}

void SelectDataFiles::setEvenInDeg(bool on)
{
    energyWindow->setEvenInAngle(on);
}

void SelectDataFiles::setDispUnit(int n)
{
    energyWindow->setDisplayUnit(n);
}

void SelectDataFiles::setEngByNameRegExp(const QString &pattern)
{
    energyWindow->setPattern(pattern);
}

void SelectDataFiles::setEngByNameFactor(double f)
{
    energyWindow->setFactor(f);
}

void SelectDataFiles::setExpTimeMS(double ms, bool uniform)
{
    // The time is shown with 6 significant digits, e.g. 12.3456789 becomes "12.3457".
    ui->ExpTime->setText(QString::number(ms, 'g', 6));
    ui->ExpTime->setStyleSheet(QString::fromLatin1(uniform ? NormalStyle : BadStyle));
}

QString SelectDataFiles::setEngByRef(const QString &path)
{
    // For a named file the Ref radio is selected before loading, so the rule switches to it even
    // when the file is refused.
    energyWindow->setByRef(!path.isEmpty());
    // A file that cannot be read leaves the path of the list in use.
    if (!path.isEmpty())
        return energyWindow->refFileSelected(path);
    // With no path named, only the path field is set (to empty) and the result is always empty.
    energyWindow->setRefFilePath(path);
    return QString();
}

void SelectDataFiles::darkArea(const QRectF &r)
{
    // The rectangle is only shown as text in the additional window.
    moreSetup->darkArea(r);
}
