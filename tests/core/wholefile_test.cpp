// A program that ends for lack of memory while files are being saved leaves
// no temporary file of them behind, named or not, and the files saved before
// as they were.
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/outofmemory.h"
#include "core/wholefile.h"
#include "support/testfiles.h"

namespace {

// Saves under way in the files named, then the end: their temporary files
// go with the program; a save committed before keeps its new text.
void endDuringSaves(const QStringList &names, const QString &done)
{
    WholeFile committed(done);
    if (!committed.open())
        std::_Exit(2);
    committed.stream() << "new";
    if (!committed.commit())
        std::_Exit(2);
    std::vector<std::unique_ptr<WholeFile>> open;
    for (const QString &name : names) {
        open.emplace_back(new WholeFile(name));
        if (!open.back()->open(false))
            std::_Exit(2);
        open.back()->device()->write(QByteArray(4096, 'x'));
    }
    endForLackOfMemory();
}

TEST(WholeFileDeathTest, EndingForLackOfMemoryRemovesTheTemporaryFilesOfSavesUnderWay)
{
    TestFiles files;
    const QString kept = files.writeText("kept.dat", "old\n");
    const QString done = files.writeText("done.dat", "old\n");
    QStringList names{kept, files.path("map.tif"), files.path("spectrum.dat")};
    EXPECT_EXIT(endDuringSaves(names, done), ::testing::ExitedWithCode(1),
                "Not enough memory: the program ends");
    QStringList left = QDir(files.dir()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, QStringList({"done.dat", "kept.dat"}));
    QFile k(kept), d(done);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly) && d.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), "old\n");
    EXPECT_EQ(d.readAll(), "new");
}

} // namespace
