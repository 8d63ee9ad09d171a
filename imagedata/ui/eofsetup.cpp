/*
 * Runs a setup panel that decides how each image gets its energy: from its file name through a
 * pattern, from its file number, or from a reference file. The widgets hold the settings; rule()
 * reads them all into a fresh EnergyRule whenever energyOf or markInvalidFields needs one, adding
 * the crystal spacing and the reference list kept as members. Finishing an edit of Start or Delta
 * recomputes End, finishing an edit of End or the point count recomputes Delta, and each recompute
 * repaints the invalid-field marks. Typing a pattern or picking one from the list keeps field and
 * list in step and resets the factor.
 */
#include "imagedata/ui/eofsetup.h"

#include <QButtonGroup>
#include <QDebug>
#include <cmath>

#include "core/physconst.h"
#include "display/_filedialog.h"
#include "display/widgethelpers.h"
#include "ui_eofsetup.h"

namespace {

const char *const NormalStyle = "background-color: rgb(255, 255, 255);";
const char *const BadStyle = "background-color: rgb(255, 192, 192);";
const char *const RefPathStyle = "background-color: rgb(255, 255, 231);";

// The presets fill the pattern list in this order, and the first one becomes the starting pattern.
const char *const PresetPatterns[] = {
    "(\\d|)\\d\\d\\d\\d_\\d\\d\\d\\d",
    "\\d\\d\\d\\d_\\d\\d\\d\\d",
    "\\d\\d\\d\\d_\\d\\d",
    "\\d\\d\\d\\d_\\d\\deV",
    "\\d\\d\\d\\d\\.\\d\\d\\d\\d",
    "\\d\\d\\d\\d\\.\\d\\d",
    "\\d\\d\\d\\d\\.\\d\\deV",
    "\\d\\d\\d\\d\\.\\d",
    "\\d\\d_\\d\\d\\d\\d\\d\\dKeV",
    "\\d_\\d\\d\\d\\d\\d\\dKeV",
};

// The style is set only when it differs, so repeated checks leave a field that already has the
// right colour alone; normalStyle lets the reference path keep its own colour when it is not bad.
void markField(QLineEdit *field, bool bad, const char *normalStyle = NormalStyle)
{
    const QString style = QString::fromLatin1(bad ? BadStyle : normalStyle);
    if (field->styleSheet() != style)
        field->setStyleSheet(style);
}

QString realText(double v)
{
    // Six significant digits; e.g. 8333.3333 is written as 8333.33.
    return QString::number(v, 'g', 6);
}

} // namespace

EOFSetup::EOFSetup(QWidget *parent)
    : QFrame(parent), ui(new Ui::EngOfFilesSetup), crystal(PhysConst::DefaultSpacing)
{
    ui->setupUi(this);

    // The exclusive groups allow one energy source and one spacing rule at a time, which rule()
    // relies on when it tests the buttons in turn.
    ruleGroup = new QButtonGroup(this);
    ruleGroup->setExclusive(true);
    ruleGroup->addButton(ui->FromFileName);
    ruleGroup->addButton(ui->FromFileNum);
    ruleGroup->addButton(ui->FromRefFile);
    ui->FromFileName->setChecked(true);

    spacingGroup = new QButtonGroup(this);
    spacingGroup->setExclusive(true);
    spacingGroup->addButton(ui->EvenInEnergy);
    spacingGroup->addButton(ui->EvenInAngle);
    ui->EvenInAngle->setChecked(true);

    // The maker builds the file dialog; its fileSelected signal goes to refFileSelected, which
    // reads the chosen file at once.
    refDialog.setMaker([this] {
        auto *d = new _FileDialog(QString());
        d->setFileMode(QFileDialog::AnyFile);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setNameFilters(QStringList() << tr("XAFS Data File (*.dat)") << tr("Any Files (* *.*)"));
        connect(d, &QFileDialog::fileSelected, this, &EOFSetup::refFileSelected);
        return d;
    });

    // Each setCurrentIndex moves to the newest preset, but the list's signal is connected only
    // below, so nothing runs yet; newPattern then finds the first preset at index 0 and selects
    // it.
    for (const char *preset : PresetPatterns) {
        ui->PatternList->addItem(QString::fromLatin1(preset));
        ui->PatternList->setCurrentIndex(ui->PatternList->count() - 1);
    }
    ui->Pattern->setText(ui->PatternList->itemText(0));
    newPattern();

    // editingFinished fires on Return or when the field loses focus, so recomputing waits until
    // the user leaves the field.
    connect(ui->Start, &QLineEdit::editingFinished, this, &EOFSetup::newStart);
    connect(ui->Delta, &QLineEdit::editingFinished, this, &EOFSetup::newDelta);
    connect(ui->End, &QLineEdit::editingFinished, this, &EOFSetup::newEnd);
    connect(ui->NumOfPoints, &QLineEdit::editingFinished, this, &EOFSetup::newNumOfPoints);
    connect(ui->Pattern, &QLineEdit::editingFinished, this, &EOFSetup::newPattern);
    connect(ui->PatternList, &QComboBox::currentTextChanged, this, &EOFSetup::newPatternSelected);
    refDialog.showOnClick(ui->SelRefFile);

    // The marks on the range fields follow the unit and the spacing rule.
    connect(ui->DisplayUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EOFSetup::markInvalidFields);
    // Only EvenInEnergy needs connecting: in the exclusive group its toggled signal fires whenever
    // either spacing button changes.
    connect(ui->EvenInEnergy, &QAbstractButton::toggled, this, &EOFSetup::markInvalidFields);
}

EOFSetup::~EOFSetup()
{
    delete ui;
}

EnergyRule EOFSetup::rule() const
{
    // Each call builds a new rule from the current widget text; text that does not parse as a
    // number gives 0.
    EnergyRule r(crystal.d());
    if (ui->FromFileName->isChecked())
        r.setMethod(EnergyRule::ByName);
    else if (ui->FromRefFile->isChecked())
        r.setMethod(EnergyRule::ByRef);
    else
        r.setMethod(EnergyRule::ByNumber);
    r.setPattern(ui->Pattern->text());
    r.setFactor(ui->Factor->text().toDouble());
    r.setRange(ui->Start->text().toDouble(), ui->Delta->text().toDouble(),
               ui->End->text().toDouble(), ui->NumOfPoints->text().toInt(nullptr, 10));
    r.setUnit(ui->DisplayUnit->currentIndex());
    // Angle spacing is whatever energy spacing is not, so the rule always holds exactly one of the
    // two.
    r.setEvenInAngle(!ui->EvenInEnergy->isChecked());
    r.setRefEnergies(refList);
    return r;
}

double EOFSetup::energyOf(const QString &name, int i) const
{
    double e = 0;
    // A failed lookup yields 0 rather than whatever e holds; rule() reads every widget again on
    // each call.
    if (!rule().energyOf(name, i, e)) {
        qDebug() << "Image" << i << name << "gets the energy 0";
        e = 0;
    }
    return e;
}

void EOFSetup::markInvalidFields()
{
    // The reference path is not marked here; refFileSelected marks it.
    const EnergyRule::Params bad = rule().invalidParams();
    markField(ui->Start, bad.testFlag(EnergyRule::StartParam));
    markField(ui->End, bad.testFlag(EnergyRule::EndParam));
    markField(ui->NumOfPoints, bad.testFlag(EnergyRule::NumParam));
    markField(ui->Pattern, bad.testFlag(EnergyRule::PatternParam));
}

bool EOFSetup::byName() const
{
    return ui->FromFileName->isChecked();
}

void EOFSetup::setByName(bool on)
{
    ui->FromFileName->setChecked(on);
}

bool EOFSetup::byNumber() const
{
    return ui->FromFileNum->isChecked();
}

void EOFSetup::setByNumber(bool on)
{
    ui->FromFileNum->setChecked(on);
}

bool EOFSetup::byRef() const
{
    return ui->FromRefFile->isChecked();
}

void EOFSetup::setByRef(bool on)
{
    ui->FromRefFile->setChecked(on);
}

bool EOFSetup::evenInEnergy() const
{
    return ui->EvenInEnergy->isChecked();
}

void EOFSetup::setEvenInEnergy(bool on)
{
    ui->EvenInEnergy->setChecked(on);
}

bool EOFSetup::evenInAngle() const
{
    return ui->EvenInAngle->isChecked();
}

void EOFSetup::setEvenInAngle(bool on)
{
    ui->EvenInAngle->setChecked(on);
}

int EOFSetup::displayUnit() const
{
    return ui->DisplayUnit->currentIndex();
}

void EOFSetup::setDisplayUnit(int n)
{
    // An index past the list is only logged, and the current unit stays.
    if (n < ui->DisplayUnit->count())
        ui->DisplayUnit->setCurrentIndex(n);
    else
        qDebug() << "Unit" << n << "is not in the unit list; the unit is kept";
}

QString EOFSetup::startText() const
{
    return ui->Start->text();
}

void EOFSetup::setStart(double v)
{
    // These setters run the same recompute as an edit, so order matters: setting Start then Delta
    // derives End from both, while setting End or the point count afterwards replaces Delta.
    ui->Start->setText(realText(v));
    newStart();
}

QString EOFSetup::deltaText() const
{
    return ui->Delta->text();
}

void EOFSetup::setDelta(double v)
{
    ui->Delta->setText(realText(v));
    newDelta();
}

QString EOFSetup::endText() const
{
    return ui->End->text();
}

void EOFSetup::setEnd(double v)
{
    ui->End->setText(realText(v));
    newEnd();
}

QString EOFSetup::numOfPointsText() const
{
    return ui->NumOfPoints->text();
}

void EOFSetup::setNumOfPoints(int n)
{
    ui->NumOfPoints->setText(QString::number(n));
    newNumOfPoints();
}

QString EOFSetup::pattern() const
{
    return ui->Pattern->text();
}

void EOFSetup::setPattern(const QString &pattern)
{
    ui->Pattern->setText(pattern);
    EnergyRule::checkPattern(pattern);
    markInvalidFields();
}

QString EOFSetup::factorText() const
{
    return ui->Factor->text();
}

void EOFSetup::setFactor(double f)
{
    // Typing or picking a pattern later replaces the factor through newPattern; setPattern does
    // not touch it.
    ui->Factor->setText(realText(f));
}

QString EOFSetup::refFilePath() const
{
    return ui->RefFilePath->text();
}

void EOFSetup::setRefFilePath(const QString &path)
{
    ui->RefFilePath->setText(path);
}

void EOFSetup::recomputeEnd()
{
    const double start = ui->Start->text().toDouble();
    const double delta = ui->Delta->text().toDouble();
    const int num = ui->NumOfPoints->text().toInt(nullptr, 10);
    // End is Start plus num steps; e.g. Start 7000, Delta 0.5 and 200 points give 7100. A count
    // that does not parse is 0, making End equal Start.
    const double end = start + num * delta;
    if (std::isfinite(end))
        ui->End->setText(realText(end));
    else
        qDebug() << "Start" << ui->Start->text() << "and Delta" << ui->Delta->text()
                 << "give no End; End is kept";
    markInvalidFields();
}

void EOFSetup::recomputeDelta()
{
    const double start = ui->Start->text().toDouble();
    const double end = ui->End->text().toDouble();
    const int num = ui->NumOfPoints->text().toInt(nullptr, 10);
    // A count of 0 or less, or one that does not parse, leaves Delta as it was; e.g. Start 7000,
    // End 7100 and 200 points give 0.5.
    const double delta = num > 0 ? (end - start) / num : 0;
    if (num > 0 && std::isfinite(delta))
        ui->Delta->setText(realText(delta));
    else
        qDebug() << "Start" << ui->Start->text() << "End" << ui->End->text() << "Num"
                 << ui->NumOfPoints->text() << "give no Delta; Delta is kept";
    markInvalidFields();
}

void EOFSetup::newStart()
{
    recomputeEnd();
}

void EOFSetup::newDelta()
{
    recomputeEnd();
}

void EOFSetup::newEnd()
{
    recomputeDelta();
}

void EOFSetup::newNumOfPoints()
{
    recomputeDelta();
}

void EOFSetup::newPattern()
{
    const QString text = ui->Pattern->text();
    // A pattern containing KEV in any letter case gets factor 1000 and any other gets 1; the last
    // two presets get 1000.
    ui->Factor->setText(text.toUpper().contains(QLatin1String("KEV")) ? QStringLiteral("1000")
                                                                      : QStringLiteral("1"));
    EnergyRule::checkPattern(text);
    markInvalidFields();

    // A pattern already listed is selected instead of added twice. Selecting fires
    // newPatternSelected, which runs newPattern once more with the same text; that run finds its
    // entry already current, so the repeat stops there.
    for (int k = 0; k < ui->PatternList->count(); k++) {
        if (ui->PatternList->itemText(k) == text) {
            ui->PatternList->setCurrentIndex(k);
            return;
        }
    }
    ui->PatternList->addItem(text);
    ui->PatternList->setCurrentIndex(ui->PatternList->count() - 1);
}

void EOFSetup::newPatternSelected(const QString &text)
{
    ui->Pattern->setText(text);
    newPattern();
}

// The file is read into a separate rule, so a failed read leaves refList and the path text as they
// were. The result is empty on success and otherwise the reason that is also set as the path
// field's tooltip.
QString EOFSetup::refFileSelected(const QString &path)
{
    EnergyRule r(crystal.d());
    int rejected = 0;
    if (!r.loadRefFile(path, &rejected)) {
        const QString why =
            refList.isEmpty()
                ? tr("no energy reference was read from \"%1\"; with no list, image i takes "
                     "%2 + i eV")
                      .arg(path)
                      .arg(EnergyRule::EmptyRefBase)
                : tr("no energy reference was read from \"%1\"; the images keep the energies "
                     "of the list read before")
                      .arg(path);
        ui->RefFilePath->setToolTip(why);
        return why;
    }
    refList = r.refEnergies();
    ui->RefFilePath->setText(path);
    ui->RefFilePath->setToolTip(QString());
    // A file with rejected lines or no energies still replaces the list, but the path field is
    // marked bad; otherwise it takes the reference-path colour.
    markField(ui->RefFilePath, rejected > 0 || refList.isEmpty(), RefPathStyle);
    return QString();
}
