/*
 * Checks the file dialogs and the group that keeps them in step, without ever showing most of
 * them. The fixture makes three folders under a test directory, points the global dataRoot at one
 * of them and restores the old value afterwards. The helpers fire a dialog's currentChanged and
 * directoryEntered signals by hand, so FDGroup's slots run at once and each test can then compare
 * every member's folder. The last test checks that choosers build their dialogs lazily, only on
 * first use, and that those dialogs then join the group.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPushButton>

#include "core/globals.h"
#include "display/_filedialog.h"
#include "display/eshiftmapdialog.h"
#include "display/fdgroup.h"
#include "display/selectimgdialog.h"
#include "display/xafsfileselect.h"
#include "support/procstatus.h"
#include "support/testfiles.h"

namespace {

// Exposes how many slots listen to the dialog's signals.
class ProbeDialog : public _FileDialog
{
public:
    // receivers() is protected in QObject, so this subclass makes it visible; the count shows
    // whether addDialog connected a slot once or twice.
    int currentChangedListeners() const { return receivers(SIGNAL(currentChanged(QString))); }
    int directoryEnteredListeners() const
    {
        return receivers(SIGNAL(directoryEntered(QString)));
    }
};

void emitCurrentChanged(QFileDialog *d, const QString &path)
{
    // A direct invocation calls the signal in this thread, so every slot connected by the group
    // has finished before this returns.
    QMetaObject::invokeMethod(d, "currentChanged", Qt::DirectConnection, Q_ARG(QString, path));
}

void emitDirectoryEntered(QFileDialog *d, const QString &path)
{
    QMetaObject::invokeMethod(d, "directoryEntered", Qt::DirectConnection, Q_ARG(QString, path));
}

QString folderOf(const QFileDialog &d)
{
    // The tests compare this with canonical paths, so it only matches when the group moves dialogs
    // to canonical folders.
    return d.directory().absolutePath();
}

class FileDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRoot = dataRoot;
        // canonicalPath resolves symbolic links in the temporary directory, so a name like
        // ".../root" compares equal to what a dialog reports.
        root = QFileInfo(files.writeText("root/x.txt", "x")).canonicalPath();
        folderA = QFileInfo(files.writeText("A/a.dat", "a")).canonicalPath();
        folderB = QFileInfo(files.writeText("B/b.dat", "b")).canonicalPath();
        // dataRoot is global, so TearDown puts back the value saved above.
        dataRoot = root;
    }
    void TearDown() override { dataRoot = savedRoot; }

    TestFiles files;
    QString savedRoot, root, folderA, folderB;
};

} // namespace

TEST_F(FileDialogsTest, FileDialogIsNonNativeInDataRoot)
{
    _FileDialog d("Pick");
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.windowTitle(), QString("Pick"));
    EXPECT_EQ(folderOf(d), root);
    EXPECT_EQ(d.parent(), nullptr);

    SelectImgDialog s;
    EXPECT_TRUE(s.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(folderOf(s), root);
    EXPECT_TRUE(s.windowTitle().isEmpty());
}

TEST_F(FileDialogsTest, ShiftMapDialogOpensEmpFiles)
{
    EShiftMapDialog d;
    EXPECT_EQ(d.nameFilters(),
              QStringList({"Energy Shift Map File (*.emp)", "Any Files (* *.*)"}));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(folderOf(d), root);
}

TEST_F(FileDialogsTest, GroupRegistersDialogOnce)
{
    FDGroup group;
    ProbeDialog d;
    // The dialog may already have listeners of its own, so the test counts only what addDialog
    // adds.
    const int before = d.currentChangedListeners();
    group.addDialog(&d);
    const int once = d.currentChangedListeners();
    const int enteredOnce = d.directoryEnteredListeners();
    group.addDialog(&d);
    EXPECT_EQ(group.dialogs().size(), 1);
    EXPECT_EQ(once, before + 1);
    EXPECT_EQ(d.currentChangedListeners(), once);
    EXPECT_EQ(d.directoryEnteredListeners(), enteredOnce);
}

TEST_F(FileDialogsTest, GroupFollowsHighlightAndFolderChanges)
{
    FDGroup group;
    _FileDialog d1, d2, d3;
    group.addDialog(&d1);
    group.addDialog(&d2);
    group.addDialog(&d3);

    // A highlighted file moves the others to its canonical folder; the sender stays.
    emitCurrentChanged(&d1, folderA + "/../A/a.dat");
    // The path "A/../A/a.dat" resolves to folderA, but the dialog that sent the signal stays in
    // root.
    EXPECT_EQ(folderOf(d1), root);
    EXPECT_EQ(folderOf(d2), folderA);
    EXPECT_EQ(folderOf(d3), folderA);

    emitDirectoryEntered(&d2, folderB);
    EXPECT_EQ(folderOf(d1), folderB);
    // Here d2 is the sender, so it keeps the folder from the previous step.
    EXPECT_EQ(folderOf(d2), folderA);
    EXPECT_EQ(folderOf(d3), folderB);

    // A highlight that names no existing file moves nobody.
    emitCurrentChanged(&d3, QString());
    // An empty path names no file, so both folders stay as they were.
    EXPECT_EQ(folderOf(d1), folderB);
    EXPECT_EQ(folderOf(d2), folderA);
}

TEST_F(FileDialogsTest, DialogAlreadyInTargetFolderKeepsSelection)
{
    FDGroup group;
    _FileDialog d1, d2;
    d2.setDirectory(folderA);
    d2.selectFile(folderA + "/a.dat");
    group.addDialog(&d1);
    group.addDialog(&d2);
    emitDirectoryEntered(&d1, folderA);
    EXPECT_EQ(folderOf(d2), folderA);
    // Resetting a dialog that is already in the folder would lose its selected a.dat, and this
    // check would then fail.
    EXPECT_EQ(d2.selectedFiles(), QStringList({folderA + "/a.dat"}));
}

TEST_F(FileDialogsTest, DeletedDialogLeavesGroup)
{
    FDGroup group;
    _FileDialog keep;
    auto *gone = new _FileDialog;
    group.addDialog(gone);
    group.addDialog(&keep);
    // The group must drop a dialog once it is deleted, so only keep remains and is the one reached
    // by the broadcast below.
    delete gone;
    EXPECT_EQ(group.dialogs().size(), 1);
    _FileDialog other;
    group.addDialog(&other);
    emitDirectoryEntered(&other, folderB);
    EXPECT_EQ(folderOf(keep), folderB);
}

// Choosers make their dialogs, and the threads of their folder models, only
// when first opened; a dialog made then joins the group, in the group's
// folder, or in the folder of the file its chooser last took.
TEST_F(FileDialogsTest, ChoosersMakeTheirDialogsWhenFirstOpened)
{
    // No dialog exists yet, so no folder model has started a thread; the count must not change
    // after joinGroup.
    const int before = procStatus("Threads");
    FDGroup group;
    XafsFileSelect first, second, third;
    for (XafsFileSelect *c : {&first, &second, &third})
        c->joinGroup(&group);
    EXPECT_EQ(procStatus("Threads"), before);
    EXPECT_TRUE(group.dialogs().isEmpty());

    first.findChild<QPushButton *>("Select")->click();
    QFileDialog *shown = first.findChild<QFileDialog *>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(group.dialogs(), QVector<QFileDialog *>({shown}));
    emitDirectoryEntered(shown, folderA);
    // Asking for second's dialog builds it now, in the folder the group last moved to.
    EXPECT_EQ(folderOf(*second.fileDialog()), folderA);
    third.load(folderB + "/b.dat");
    // The chooser took a file from folderB, so its new dialog opens there.
    EXPECT_EQ(folderOf(*third.fileDialog()), folderB);
    shown->hide();
}
