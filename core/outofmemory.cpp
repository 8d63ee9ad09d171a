#include "core/outofmemory.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void endWith(const char *line) noexcept
{
    size_t left = std::strlen(line);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, line, left);
        if (n <= 0)
            break;
        line += n;
        left -= size_t(n);
    }
    std::_Exit(1);
}

} // namespace

void endForLackOfMemory() noexcept
{
    endWith("Not enough memory: the program ends\n");
}

void endBeforeStart() noexcept
{
    endWith("Not enough memory to start the program\n");
}
