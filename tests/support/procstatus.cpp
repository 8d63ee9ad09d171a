/*
 * Reads a /proc/self/status field through procNumber, clamping negatives to 0.
 */
#include "support/procstatus.h"

#include "core/procfile.h"

qint64 procStatus(const QByteArray &key)
{
    return qMax<qint64>(procNumber("/proc/self/status", key.constData()), 0);
}
