/*
 * Holds the five background values of the element analysis in line edits. snapshot reads all five
 * together into one AElemsCondsData, each setter writes one field, and the edit accessors hand out
 * the fields themselves. Values pass through text both ways, so a value set here reads back
 * rounded to six significant digits.
 */
#include "analysis/ui/aelemsconds.h"

#include <QDebug>
#include <QLineEdit>
#include <cmath>

#include "display/screenfit.h"
#include "ui_aelemsconds.h"

namespace {

// Any text that does not parse as a finite number, an empty field included, reads as 0 with a
// debug line. A snapshot therefore never holds NaN or infinity.
double fieldValue(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    if (ok && std::isfinite(v))
        return v;
    qDebug() << "AElemsConds:" << edit->objectName() << edit->text()
             << "is not a number, 0 is used";
    return 0.0;
}

void setField(QLineEdit *edit, double v)
{
    // Six significant digits: 1.23456789 shows as 1.23457, and snapshot then reads back 1.23457.
    edit->setText(QString::number(v, 'g', 6));
}

} // namespace

AElemsConds::AElemsConds(QWidget *parent) : QFrame(parent), ui(new Ui::AElemsConds)
{
    ui->setupUi(this);
    for (QLineEdit *e : {ui->BGVDMut, ui->BGVDMutR, ui->BGVDE, ui->BGVROI, ui->BGVNROI})
        widenForTexts(e, WidestText::number());
}

AElemsConds::~AElemsConds()
{
    delete ui;
}

AElemsCondsData AElemsConds::snapshot() const
{
    AElemsCondsData d;
    d.bgDMut = fieldValue(ui->BGVDMut);
    d.bgDMutR = fieldValue(ui->BGVDMutR);
    d.bgDE = fieldValue(ui->BGVDE);
    d.bgROI = fieldValue(ui->BGVROI);
    d.bgNROI = fieldValue(ui->BGVNROI);
    return d;
}

void AElemsConds::setBgDMut(double v)
{
    setField(ui->BGVDMut, v);
}

void AElemsConds::setBgDMutR(double v)
{
    setField(ui->BGVDMutR, v);
}

void AElemsConds::setBgDE(double v)
{
    setField(ui->BGVDE, v);
}

void AElemsConds::setBgROI(double v)
{
    setField(ui->BGVROI, v);
}

void AElemsConds::setBgNROI(double v)
{
    setField(ui->BGVNROI, v);
}

QLineEdit *AElemsConds::bgDMutEdit() const
{
    return ui->BGVDMut;
}

QLineEdit *AElemsConds::bgDMutREdit() const
{
    return ui->BGVDMutR;
}

QLineEdit *AElemsConds::bgDEEdit() const
{
    return ui->BGVDE;
}

QLineEdit *AElemsConds::bgROIEdit() const
{
    return ui->BGVROI;
}

QLineEdit *AElemsConds::bgNROIEdit() const
{
    return ui->BGVNROI;
}
