// Under a data limit a load takes the frames the process has room for and
// leaves the rest out; once those frames are freed, a second load takes as
// many again: the heap the allocator kept counts as room. What may still be
// taken falls as the frames come in.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "core/globals.h"
#include "imagedata/errpoints.h"
#include "imagedata/loadtiff.h"
#include "imagedata/tiffdata.h"
#include "imagedata/tiffdatalimits.h"
#include "support/imagefixtures.h"
#include "support/procstatus.h"
#include "support/testfiles.h"
#include "support/waitfor.h"

namespace {

// Loads the files on a loader of 4 decode threads; the frames it kept, and
// how many it left out.
int load(const QStringList &names, std::vector<std::unique_ptr<TiffData>> &frames)
{
    QThread worker;
    LoadTiff loader;
    loader.moveToThread(&worker);
    worker.start();
    QObject receiver;
    int refused = 0;
    bool ended = false;
    QObject::connect(&loader, &LoadTiff::loaded, &receiver,
                     [&](TiffData *f, int) { frames.emplace_back(f); });
    QObject::connect(&loader, &LoadTiff::leftOut, &receiver, [&](int n, int) { refused = n; });
    QObject::connect(&loader, &LoadTiff::finishLoadFiles, &receiver, [&] { ended = true; });
    QMetaObject::invokeMethod(&loader, [&loader, names] {
        loader.setDecodeThreads(4);
        loader.loadTiffs(names, false, 1, 0, 0, nullptr, EX_load_I1_files);
    });
    const bool finished = waitFor([&] { return ended; });
    worker.quit();
    worker.wait();
    return finished ? refused : -1;
}

// In a child, under a data limit: exit 0 when both loads leave out the same
// frames, some but not all.
void loadClearLoad(const QStringList &names)
{
    tuneAllocator();   // as the program does at start
    const rlim_t room = rlim_t((procStatus("VmData") << 10) + (qint64(200) << 20));
    const struct rlimit data = {room, room};
    setrlimit(RLIMIT_DATA, &data);
    const qint64 before = TiffDataLimits::freeMemory();
    std::vector<std::unique_ptr<TiffData>> frames;
    const int first = load(names, frames);
    const qint64 full = TiffDataLimits::freeMemory();
    if (first <= 0 || first >= names.size() || full >= before)
        std::exit(2);
    frames.clear();
    const int second = load(names, frames);
    std::fprintf(stderr, "left out: %d, then %d\n", first, second);
    std::exit(second == first ? 0 : 4);
}

TEST(MemoryBudget, LoadClearAndLoadAgainLeavesOutTheSameFrames)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a data limit";
#endif
    TestFiles files;
    ImageFixtures::TiffOptions frame;
    frame.width = frame.height = 512;
    frame.pixels = ImageFixtures::pixels16(512, 512, [](int x, int y) { return x + y; });
    const QString name = files.write("frame.tif", ImageFixtures::tiff(frame));
    // 300 frames of 768 kB with their display images: more than the limit takes.
    QStringList names;
    for (int k = 0; k < 300; k++)
        names << name;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(loadClearLoad(names), ::testing::ExitedWithCode(0), "");
}

} // namespace
