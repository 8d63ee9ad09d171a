/*
 * Wires the chooser's form: the Select button makes and shows the panel's dialog on demand. A file
 * chosen in the dialog goes through load(), which records the file and its folder and emits
 * newFile. The folder and the group's move count noted at load or joinGroup decide where a dialog
 * made later opens.
 */
#include "display/xafsfileselect.h"

#include <QFileInfo>

#include "display/_filedialog.h"
#include "display/fdgroup.h"
#include "display/widgethelpers.h"
#include "ui_xafsfileselect.h"

XafsFileSelect::XafsFileSelect(QWidget *parent)
    : QFrame(parent), ui(new Ui::XafsFileSelect), chosen(false)
{
    ui->setupUi(this);
    ui->Use->setChecked(true);
    ui->Use->hide();

    dialog.setMaker([this] {
        // A child window of the panel: it goes with the panel and does not
        // keep the program running when it is left open.
        auto *d = new _FileDialog(QString(), this);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setNameFilters(QStringList() << tr("XAFS Data File (*.dat)") << tr("Any Files (* *.*)"));
        // Where a dialog made with the chooser would stand: the group's last
        // folder when it moved after the file was taken, else the file's.
        if (group && group->moves() > groupMovesSeen)
            d->setDirectory(group->folder());
        else if (!folder.isEmpty())
            d->setDirectory(folder);
        // A dialog made after joinGroup joins the group here; one made before it is added by
        // joinGroup itself.
        if (group)
            group->addDialog(d);
        connect(d, &QFileDialog::fileSelected, this, &XafsFileSelect::fileSelected);
        return d;
    });
    dialog.showOnClick(ui->Select);
    connect(ui->Use, &QCheckBox::toggled, this, &XafsFileSelect::changedUse);
    connect(ui->Clear, &QPushButton::clicked, this, &XafsFileSelect::clear);
}

XafsFileSelect::~XafsFileSelect()
{
    delete ui;
}

bool XafsFileSelect::fileChosen() const
{
    return chosen;
}

bool XafsFileSelect::use() const
{
    return ui->Use->isChecked();
}

_FileDialog *XafsFileSelect::fileDialog() const
{
    return dialog.get();
}

void XafsFileSelect::joinGroup(FDGroup *g)
{
    group = g;
    // Starting from the group's current count means only moves after this point outweigh the
    // file's own folder.
    groupMovesSeen = g ? g->moves() : 0;
    if (dialog.made() && g)
        g->addDialog(dialog.get());
}

void XafsFileSelect::load(QString file)
{
    chosen = true;
    ui->Selected->setText(file);
    // canonicalPath is empty for a file that does not exist, and a dialog made later then keeps
    // its default folder unless the group moved.
    folder = QFileInfo(file).canonicalPath();
    groupMovesSeen = group ? group->moves() : 0;
    // A dialog that already exists is moved now; otherwise the maker reads folder when it makes
    // one.
    if (dialog.made())
        dialog.get()->setDirectory(folder);
    emit newFile(file);
}

void XafsFileSelect::fileSelected(QString file)
{
    load(file);
}

void XafsFileSelect::fileNameValid(bool ok)
{
    // Light yellow marks a valid name, light pink an invalid one.
    ui->Selected->setStyleSheet(ok ? QStringLiteral("background-color: rgb(255, 255, 224);")
                                   : QStringLiteral("background-color: rgb(255, 240, 240);"));
}

void XafsFileSelect::clear()
{
    // The stored folder and group count are kept, so a dialog made later still opens at the last
    // file's folder.
    ui->Selected->clear();
    emit cleared();
}

void XafsFileSelect::setUse(bool use)
{
    ui->Use->setChecked(use);
}

void XafsFileSelect::showUse(bool show)
{
    ui->Use->setVisible(show);
}

void XafsFileSelect::setMaxSelectBW(int w)
{
    ui->Select->setMaximumWidth(w);
}

void XafsFileSelect::setMaxClearBW(int w)
{
    ui->Clear->setMaximumWidth(w);
}
