#ifndef PROCSTATUS_H
#define PROCSTATUS_H

#include <QByteArray>
#include <QtGlobal>

// The number of a line of /proc/self/status ("Threads"; "VmData" in kB); 0
// where missing.
qint64 procStatus(const QByteArray &key);

// Runs under process limits are left out where the sanitizers' shadow memory
// can not fit under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_IN_SANITIZER_BUILDS() GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a limit"
#else
#define SKIP_IN_SANITIZER_BUILDS()
#endif

#endif
