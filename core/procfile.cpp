#include "core/procfile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

qint64 procNumber(const char *path, const char *key) noexcept
{
    char text[8192];
    ssize_t n = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t got;
    while (n < ssize_t(sizeof text) - 1 && (got = ::read(fd, text + n, sizeof text - 1 - size_t(n))) > 0)
        n += got;
    ::close(fd);
    text[n] = '\0';
    const size_t length = std::strlen(key);
    for (const char *line = text; *line; ) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            const char *at = line + length + 1;
            while (*at == ' ' || *at == '\t')
                at++;
            qint64 value = 0;
            bool digits = false;
            for (; *at >= '0' && *at <= '9'; at++, digits = true)
                value = value * 10 + (*at - '0');
            return digits ? value : -1;
        }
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
    return kb < 0 ? -1 : kb * 1024;
}

qint64 bytesLeftUnder(int resource, qint64 usedBytes) noexcept
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || usedBytes < 0)
        return -1;
    return qint64(limit.rlim_cur) - usedBytes;
}
