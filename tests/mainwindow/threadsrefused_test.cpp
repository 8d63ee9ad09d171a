// A process that may start no more threads (a user's process limit): every
// thread the main window and its loaders ask for fails to start, their work
// runs in the GUI thread and gives the frames a threaded run gives.
#include <QFileInfo>
#include <QPushButton>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "imagedata/loadtiff.h"
#include "imagedata/tiffdata.h"
#include "imagedata/ui/selectdatafiles.h"
#include "mainwindow/body.h"
#include "support/batchwindow.h"
#include "support/imagefixtures.h"
#include "support/testfiles.h"
#include "support/waitfor.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THREADS_REFUSABLE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THREADS_REFUSABLE 0
#endif
#endif
#ifndef THREADS_REFUSABLE
#define THREADS_REFUSABLE 1
#endif

namespace {

std::atomic<bool> refuseThreads{false};

// Refuses thread starts while alive.
struct NoThreads
{
    NoThreads() { refuseThreads = true; }
    ~NoThreads() { refuseThreads = false; }
};

} // namespace

#if THREADS_REFUSABLE
// Stands before the C library's for Qt's threads: refuses as the kernel does
// at the process limit.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*run)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refuseThreads)
        return EAGAIN;
    return real(thread, attr, run, arg);
}
#endif

TEST(ThreadsRefused, LoadsCompleteWithTheirFramesInTheGuiThread)
{
    if (!THREADS_REFUSABLE)
        GTEST_SKIP() << "the sanitizer starts the threads itself";
    NoThreads refused;
    Body body;
    ASSERT_EQ(body.i1LoadWorker()->thread(), body.thread()) << "no thread was refused";
    ASSERT_EQ(body.i0LoadWorker()->thread(), body.thread());
    TestFiles files;
    QStringList i1, i0;
    for (int i = 0; i < 4; i++) {
        const int eV = 8950 + 10 * i;
        i1 << files.write(QString("a_%1_0000.tif").arg(eV),
                          ImageFixtures::tiff(5, 4, QVector<quint16>(20, quint16(100 + i))));
        i0 << files.write(QString("b_%1_0000.tif").arg(eV),
                          ImageFixtures::tiff(5, 4, QVector<quint16>(20, quint16(200 + i))));
    }
    const QString dir = QFileInfo(i1[0]).path() + "/";
    QVector<int> ids;
    QObject::connect(&body, &Body::finishBatchExec, &body, [&ids](int id) { ids << id; });

    // Loads asked for by the batch, a new stack after a first one, a pattern
    // that matches nothing, and a load of every other file.
    BatchWindow batch(body.batchCtrl());
    ASSERT_TRUE(batch.runs({"load_I1_files NEW " + i0.mid(0, 2).join(' '),
                            "load_I1_files NEW " + i1.join(' '),
                            "load_I0_files_of_pattern NEW " + dir + " none_*.tif",
                            "load_I0_files_of_pattern NEW " + dir + " b_*.tif"},
                           30000))
        << batch.log().toStdString();
    ASSERT_EQ(body.i1Stack().size(), 4);
    ASSERT_EQ(body.i0Stack().size(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(body.i1Stack()[i]->pixelValue(4, 3), 100 + i);
        EXPECT_EQ(body.i0Stack()[i]->pixelValue(0, 0), 200 + i);
        EXPECT_EQ(body.i1Stack()[i]->energy, 8950 + 10 * i);
    }
    EXPECT_EQ(ids.count(4), 2);
    EXPECT_EQ(ids.count(5), 2);

    // Through the panels too, a cleared stack loaded anew.
    body.i1Panel()->findChild<QPushButton *>("Clear")->click();
    ASSERT_TRUE(body.i1Stack().isEmpty());
    body.i1Panel()->emitFilesSelected(i1.mid(1));
    ASSERT_TRUE(waitFor([&] { return ids.count(4) == 3; }));
    ASSERT_EQ(body.i1Stack().size(), 3);
    EXPECT_EQ(body.i1Stack()[0]->pixelValue(0, 0), 101);
}
