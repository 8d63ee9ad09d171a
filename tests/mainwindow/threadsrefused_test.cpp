// A process that may start no more threads (a user's process limit): the
// main window's workers and pools stay in the GUI thread and load the same.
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

namespace {
std::atomic<bool> refuseThreads{false};
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Stands before the C library's for Qt's threads, refusing as the kernel does.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*run)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return refuseThreads ? EAGAIN : real(thread, attr, run, arg);
}

// Batch loads (a stack after another, a pattern matching nothing, a pattern)
// and a panel's load after a clear keep their frames and complete once each.
TEST(ThreadsRefused, LoadsCompleteWithTheirFramesInTheGuiThread)
{
    refuseThreads = true;
    Body body;
    const bool refused = body.i1LoadWorker()->thread() == body.thread();
    TestFiles files;
    QStringList i1, i0;
    for (int i = 0; i < 4; i++) {
        i1 << files.write(QString("a_%1_0000.tif").arg(8950 + 10 * i),
                          ImageFixtures::tiff(5, 4, QVector<quint16>(20, quint16(100 + i))));
        i0 << files.write(QString("b_%1_0000.tif").arg(8950 + 10 * i),
                          ImageFixtures::tiff(5, 4, QVector<quint16>(20, quint16(200 + i))));
    }
    const QString dir = QFileInfo(i1[0]).path() + "/";
    QVector<int> ids;
    QObject::connect(&body, &Body::finishBatchExec, &body, [&ids](int id) { ids << id; });
    BatchWindow batch(body.batchCtrl());
    const bool ran = batch.runs({"load_I1_files NEW " + i0.mid(0, 2).join(' '),
                                 "load_I1_files NEW " + i1.join(' '),
                                 "load_I0_files_of_pattern NEW " + dir + " none_*.tif",
                                 "load_I0_files_of_pattern NEW " + dir + " b_*.tif"},
                                30000);
    body.i1Panel()->findChild<QPushButton *>("Clear")->click();
    body.i1Panel()->emitFilesSelected(i1.mid(1));
    const bool loaded = waitFor([&] { return ids.count(4) == 3; });
    refuseThreads = false;
    ASSERT_TRUE(refused) << "no thread was refused";
    ASSERT_TRUE(ran) << batch.log().toStdString();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ids.count(5), 2);
    ASSERT_EQ(body.i1Stack().size(), 3);
    ASSERT_EQ(body.i0Stack().size(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(body.i0Stack()[i]->pixelValue(4, 3), 200 + i);
        if (i < 3)
            EXPECT_EQ(body.i1Stack()[i]->pixelValue(0, 0), 101 + i);
    }
    EXPECT_EQ(body.i1Stack()[0]->energy, 8960);
}
#endif
