/*
 * Reads small text files under /proc and /sys into a fixed stack buffer and takes decimal numbers
 * from them, allocating nothing. readText fills the buffer. procNumber scans it line by line for
 * the key and hands the rest of the line to numberAt. procBytes scales that number from kB,
 * procValue reads the number at the text's start, and bytesLeftUnder subtracts a use from the soft
 * limit.
 */
#include "core/procfile.h"

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const size_t TextSize = 8192;

// The file's text, its start when longer; false where it can not be opened.
bool readText(const char *path, char (&text)[TextSize]) noexcept
{
    size_t n = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got;
    // The last byte is kept for the terminator, so at most 8191 characters are read; a read error
    // stops the loop like the end of the file, keeping what came before.
    while (n < TextSize - 1 && (got = ::read(fd, text + n, TextSize - 1 - n)) > 0)
        n += size_t(got);
    ::close(fd);
    text[n] = '\0';
    return true;
}

// The number at, blanks before it skipped; -1 without digits or past 2^63.
qint64 numberAt(const char *at) noexcept
{
    while (*at == ' ' || *at == '\t')
        at++;
    qint64 value = 0;
    bool digits = false;
    for (; *at >= '0' && *at <= '9'; at++, digits = true) {
        // Above this bound, value * 10 + 9 could pass the largest qint64, so overflow is caught
        // before it happens.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return -1;
        value = value * 10 + (*at - '0');
    }
    return digits ? value : -1;
}

} // namespace

qint64 procNumber(const char *path, const char *key) noexcept
{
    char text[TextSize];
    if (!readText(path, text))
        return -1;
    const size_t length = std::strlen(key);
    for (const char *line = text; *line; ) {
        // The ':' or ' ' after the key stops "Threads" from matching a longer key that starts with
        // it.
        if (std::strncmp(line, key, length) == 0 && (line[length] == ':' || line[length] == ' '))
            return numberAt(line + length + 1);
        const char *end = std::strchr(line, '\n');
        if (!end)
            break;
        line = end + 1;
    }
    return -1;
}

qint64 procBytes(const char *path, const char *key) noexcept
{
    const qint64 kb = procNumber(path, key);
    // For example, 2048 kB gives 2097152 bytes.
    return kb < 0 ? -1 : kb * 1024;
}

qint64 procValue(const char *path) noexcept
{
    char text[TextSize];
    return readText(path, text) ? numberAt(text) : -1;
}

qint64 bytesLeftUnder(int resource, qint64 usedBytes) noexcept
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || usedBytes < 0)
        return -1;
    // Negative where the use already exceeds the soft limit.
    return qint64(limit.rlim_cur) - usedBytes;
}
