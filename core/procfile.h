#ifndef PROCFILE_H
#define PROCFILE_H

#include <QtGlobal>

// The number of a "Key: n" line of a file under /proc ("VmData" in
// /proc/self/status in kB, "Threads" a count, "MemAvailable" in
// /proc/meminfo in kB); -1 where the file or line is missing. Allocates
// nothing: usable before the program has started and where memory ran short.
qint64 procNumber(const char *path, const char *key) noexcept;

// A "Key: n kB" line in bytes; -1 where missing.
qint64 procBytes(const char *path, const char *key) noexcept;

// Bytes left under a limit of the process (RLIMIT_DATA, RLIMIT_AS) that uses
// usedBytes of it; -1 without a limit or with the use unknown (negative).
qint64 bytesLeftUnder(int resource, qint64 usedBytes) noexcept;

#endif
