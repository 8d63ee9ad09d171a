#ifndef DATALIMIT_H
#define DATALIMIT_H

#include <QStringList>
#include <QtGlobal>

class BatchWindow;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_IN_SANITIZER_BUILDS() GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a limit"
#else
#define SKIP_IN_SANITIZER_BUILDS()
#endif

// Bytes of private writable memory this process holds (VmData), 0 unknown.
qint64 dataBytes();

// Runs the lines in the batch window with this process's data limited to
// what it holds and room bytes more; the limit is lifted after. False when
// the limit can't be set or the lines did not end.
bool runsLimited(BatchWindow &batch, const QStringList &lines, qint64 room);

#endif
