#ifndef PROCSTATUS_H
#define PROCSTATUS_H

#include <QByteArray>
#include <QtGlobal>

// The number of a line of /proc/self/status ("Threads"; "VmData" in kB); 0
// where missing.
qint64 procStatus(const QByteArray &key);

#endif
