/*
 * Keeps temporary file paths in a fixed table of atomic slots and ends the program on memory
 * shortage, after removing those files. noteTemporaryFile claims the first empty slot by
 * compare-and-swap, and the key empties it again. At the end each slot is swapped to null, so each
 * path is unlinked by one thread only. Only write and _Exit are used, so nothing is allocated and
 * no destructors or exit handlers run.
 */
#include "core/outofmemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The temporary files of the saves under way, in slots taken without a lock.
const int TemporarySlots = 64;
std::atomic<const char *> temporaryFiles[TemporarySlots];
std::atomic<bool> started{false};

void removeTemporaryFiles() noexcept
{
    for (std::atomic<const char *> &slot : temporaryFiles) {
        if (const char *path = slot.exchange(nullptr))
            ::unlink(path);
    }
}

[[noreturn]] void endWith(const char *line) noexcept
{
    size_t left = std::strlen(line);
    while (left > 0) {
        // A partial write is continued from where it stopped. An error stops writing, and the
        // program still exits.
        const ssize_t n = ::write(STDERR_FILENO, line, left);
        if (n <= 0)
            break;
        line += n;
        left -= size_t(n);
    }
    std::_Exit(1);
}

} // namespace

int noteTemporaryFile(const char *path) noexcept
{
    for (int k = 0; k < TemporarySlots; k++) {
        const char *none = nullptr;
        if (temporaryFiles[k].compare_exchange_strong(none, path))
            return k;
    }
    return -1;
}

void forgetTemporaryFile(int key) noexcept
{
    if (key >= 0 && key < TemporarySlots)
        temporaryFiles[key].store(nullptr);
}

void programStarted() noexcept
{
    started = true;
}

void endForLackOfMemory() noexcept
{
    if (!started)
        endBeforeStart();
    removeTemporaryFiles();
    endWith("Not enough memory: the program ends\n");
}

void endBeforeStart() noexcept
{
    endWith("Not enough memory to start the program\n");
}
