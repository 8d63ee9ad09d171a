/*
 * Measures this process's data segment and runs batch lines under an RLIMIT_DATA set just above
 * it, so that allocations past the room fail.
 */
#include "datalimit.h"

#include <malloc.h>
#include <sys/resource.h>

#include "batchwindow.h"
#include "procstatus.h"

qint64 dataBytes()
{
    // VmData is given in kB, and the shift by 10 turns it into bytes: 2048 kB becomes 2097152.
    return procStatus("VmData") << 10;
}

bool runsLimited(BatchWindow &batch, const QStringList &lines, qint64 room)
{
    struct rlimit was;
    if (getrlimit(RLIMIT_DATA, &was) != 0)
        return false;
    // What the allocator keeps free would serve the lines without a limit.
    malloc_trim(0);
    const qint64 held = dataBytes();
    if (held <= 0)
        return false;
    const struct rlimit tight = {rlim_t(held + room), was.rlim_max};
    if (setrlimit(RLIMIT_DATA, &tight) != 0)
        return false;
    const bool ran = batch.runs(lines);
    setrlimit(RLIMIT_DATA, &was);
    return ran;
}
