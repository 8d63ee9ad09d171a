/*
 * Builds the window of less frequent series options: the dark-area buttons, Show Latest, Ignore
 * Live Files and the series' own bad-pixel list errList. The three dark-area buttons are wired
 * straight to this window's signals, which the owning panel relays. A bad-pixel file is loaded at
 * construction when the configuration names one, and later whenever the lazily built file dialog
 * picks one. errList.valid follows the UseErrPs check box, both when it is toggled and after each
 * successful load. areaText formats a rectangle for the DarkArea field.
 */
#include "imagedata/ui/selectdatafilesadditionalsetup.h"

#include <cmath>
#include <limits>

#include "core/cfg.h"
#include "display/_filedialog.h"
#include "display/widgethelpers.h"
#include "ui_selectdatafilesadditionalsetup.h"

SelectDataFilesAdditionalSetup::SelectDataFilesAdditionalSetup(QWidget *parent)
    : QFrame(parent), ui(new Ui::SelectDataFilesAdditionalSetup)
{
    ui->setupUi(this);

    connect(ui->SetDA, &QPushButton::clicked, this, &SelectDataFilesAdditionalSetup::setDarkArea);
    connect(ui->UpDateDA, &QPushButton::clicked, this,
            &SelectDataFilesAdditionalSetup::updateDarkArea);
    connect(ui->ClearDA, &QPushButton::clicked, this,
            &SelectDataFilesAdditionalSetup::clearDarkArea);

    // A configured bad-pixel file is in use in every series from the start;
    // without one nothing is opened.
    const QString configured = cfg.valueNoCase(QStringLiteral("ErrPoints"), QString()).trimmed();
    // This load runs before the dialog exists, and valid is taken from UseErrPs as the form first
    // set it up.
    if (!configured.isEmpty())
        errPsDefSelected(configured);

    errPsDialog.setMaker([this] {
        auto *d = new _FileDialog(QString());
        connect(d, &QFileDialog::fileSelected, this,
                &SelectDataFilesAdditionalSetup::errPsDefSelected);
        return d;
    });
    errPsDialog.showOnClick(ui->SelectErrPsDef);
    connect(ui->UseErrPs, &QCheckBox::toggled, this,
            &SelectDataFilesAdditionalSetup::toggledUseErrPs);
}

SelectDataFilesAdditionalSetup::~SelectDataFilesAdditionalSetup()
{
    delete ui;
}

QString SelectDataFilesAdditionalSetup::areaText(const QRectF &r)
{
    // Truncation toward zero; values beyond the range of int are held at its ends.
    auto corner = [](double v) {
        // Casting NaN to int is undefined behaviour, so NaN becomes 0. Bounding to the int range
        // first keeps the cast defined for huge values.
        if (std::isnan(v))
            return 0;
        return static_cast<int>(qBound<double>(std::numeric_limits<int>::min(), v,
                                               std::numeric_limits<int>::max()));
    };
    // The far corner is x + width, truncated after the sum: x 10.7 with width 5.6 gives 16.3,
    // which is shown as 16; x -2.5 is shown as -2.
    return QStringLiteral("(%1,%2)-(%3,%4)")
        .arg(corner(r.x()))
        .arg(corner(r.y()))
        .arg(corner(r.x() + r.width()))
        .arg(corner(r.y() + r.height()));
}

bool SelectDataFilesAdditionalSetup::showLatest() const
{
    return ui->ShowLatest->isChecked();
}

void SelectDataFilesAdditionalSetup::setShowLatest(bool on)
{
    ui->ShowLatest->setChecked(on);
}

bool SelectDataFilesAdditionalSetup::ignoreLiveFiles() const
{
    return ui->IgnoreLiveFiles->isChecked();
}

void SelectDataFilesAdditionalSetup::setIgnoreLiveFiles(bool on)
{
    ui->IgnoreLiveFiles->setChecked(on);
}

QString SelectDataFilesAdditionalSetup::darkAreaText() const
{
    return ui->DarkArea->text();
}

QString SelectDataFilesAdditionalSetup::errPsFile() const
{
    return ui->ErrPsFile->text();
}

void SelectDataFilesAdditionalSetup::errPsDefSelected(const QString &path)
{
    // On failure only the path field is emptied, so errPsFile() returns empty; errList.valid is
    // not touched here.
    if (errList.load(path, false)) {
        ui->ErrPsFile->setText(path);
        // A newly loaded list is applied only while UseErrPs is checked.
        errList.valid = ui->UseErrPs->isChecked();
    } else {
        ui->ErrPsFile->setText(QString());
    }
}

void SelectDataFilesAdditionalSetup::toggledUseErrPs(bool on)
{
    // Toggling the box switches the loaded list on or off without reloading it.
    errList.valid = on;
}

void SelectDataFilesAdditionalSetup::darkArea(const QRectF &r)
{
    ui->DarkArea->setText(areaText(r));
}
