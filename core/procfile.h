#ifndef PROCFILE_H
#define PROCFILE_H

#include <QtGlobal>

// Readers of the numbers in files under /proc and /sys. Such files report no
// size: each is read until read() gives nothing. They allocate nothing:
// usable before the program has started and where memory ran short.

// The number of a "Key: n" line ("VmData" in /proc/self/status in kB,
// "Threads" a count, "MemAvailable" in /proc/meminfo in kB) or of a "key n"
// line (a control group's memory.stat); -1 where the file or line is missing.
qint64 procNumber(const char *path, const char *key) noexcept;

// A "Key: n kB" line in bytes; -1 where missing.
qint64 procBytes(const char *path, const char *key) noexcept;

// The number a file holds at its start (a control group's memory.max); -1
// where it holds none ("max") or is missing.
qint64 procValue(const char *path) noexcept;

// Bytes left under a limit of the process (RLIMIT_DATA, RLIMIT_AS) that uses
// usedBytes of it; -1 without a limit or with the use unknown (negative).
qint64 bytesLeftUnder(int resource, qint64 usedBytes) noexcept;

#endif
