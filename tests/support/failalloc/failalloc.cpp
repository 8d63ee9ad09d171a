// Preloaded into a program (LD_PRELOAD) to make one of its allocations fail,
// or to count them. Every thread counts the allocations it makes under its
// current name (pthread_getname_np; a renamed thread counts anew).
//
//   FAILALLOC_THREAD  name of the threads watched (also the prefix of a
//                     longer name cut to 15 characters)
//   FAILALLOC_NTH     N > 0: the N-th allocation of a watched thread fails,
//                     in the first such thread that gets there, once; a line
//                     on stderr says so
//   FAILALLOC_COUNTS  file that gets, at exit, one line "count name" per
//                     thread and name
//   FAILALLOC_OWN     1: only the program's own allocations count and fail,
//                     those called for from the program's executable itself
//                     (its new, its std::vector, its malloc), not those that
//                     Qt or another library makes for it
//
// malloc, calloc, realloc and the aligned allocations are passed on to
// glibc's own, and so is operator new.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <sys/prctl.h>
#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

const int NameSize = 16;
const int Slots = 8192;

struct Slot
{
    char name[NameSize];
    std::atomic<long> count;
};

Slot slots[Slots];
std::atomic<int> slotsUsed{0};

// Read once, before threads start; empty watch: every thread counts, none fails.
char watched[NameSize];
long nth = 0;
char countsFile[4096];
std::atomic<bool> failed{false};

// The executable's code, for FAILALLOC_OWN.
bool ownOnly = false;
uintptr_t programFrom = 0, programTo = 0;

thread_local __attribute__((tls_model("initial-exec"))) Slot *own = nullptr;
thread_local __attribute__((tls_model("initial-exec"))) bool inside = false;

void say(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Counts one allocation of the calling thread, asked for from caller; true
// when it is to fail.
bool failsNow(size_t size, const void *caller)
{
    if (inside)
        return false;
    if (ownOnly
        && !(uintptr_t(caller) >= programFrom && uintptr_t(caller) < programTo))
        return false;
    inside = true;
    char name[NameSize] = {};
    prctl(PR_GET_NAME, reinterpret_cast<unsigned long>(name), 0, 0, 0);
    if (!own || std::strncmp(own->name, name, NameSize) != 0) {
        const int k = slotsUsed.fetch_add(1);
        own = k < Slots ? &slots[k] : nullptr;
        if (own)
            std::memcpy(own->name, name, NameSize);
    }
    bool fail = false;
    if (own) {
        const long n = own->count.fetch_add(1) + 1;
        if (nth > 0 && n == nth && std::strncmp(name, watched, NameSize - 1) == 0
            && !failed.exchange(true)) {
            char line[160];
            std::snprintf(line, sizeof line, "failalloc: allocation %ld of thread \"%s\" (%zu bytes) fails\n",
                          n, name, size);
            say(line);
            fail = true;
        }
    }
    inside = false;
    return fail;
}

// The first object is the executable: the extent of its code.
int findProgram(struct dl_phdr_info *info, size_t, void *)
{
    for (int k = 0; k < info->dlpi_phnum; k++) {
        const ElfW(Phdr) &h = info->dlpi_phdr[k];
        if (h.p_type == PT_LOAD && (h.p_flags & PF_X)) {
            const uintptr_t from = info->dlpi_addr + h.p_vaddr;
            if (programTo == 0 || from < programFrom)
                programFrom = from;
            if (from + h.p_memsz > programTo)
                programTo = from + h.p_memsz;
        }
    }
    return 1;
}

__attribute__((constructor)) void readSettings()
{
    if (const char *o = std::getenv("FAILALLOC_OWN"))
        ownOnly = o[0] == '1';
    if (ownOnly)
        dl_iterate_phdr(findProgram, nullptr);
    if (const char *t = std::getenv("FAILALLOC_THREAD"))
        std::strncpy(watched, t, NameSize - 1);
    if (const char *n = std::getenv("FAILALLOC_NTH"))
        nth = std::strtol(n, nullptr, 10);
    if (const char *f = std::getenv("FAILALLOC_COUNTS"))
        std::strncpy(countsFile, f, sizeof countsFile - 1);
}

__attribute__((destructor)) void writeCounts()
{
    if (!countsFile[0])
        return;
    const int fd = ::open(countsFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const int used = slotsUsed.load() < Slots ? slotsUsed.load() : Slots;
    for (int k = 0; k < used; k++) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%ld %.*s\n", slots[k].count.load(),
                                    NameSize, slots[k].name);
        if (n > 0 && ::write(fd, line, size_t(n)) != n)
            break;
    }
    ::close(fd);
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    if (failsNow(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

void *calloc(size_t n, size_t size)
{
    if (failsNow(n * size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(n, size);
}

void *realloc(void *p, size_t size)
{
    if (size > 0 && failsNow(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size);
}

void *memalign(size_t alignment, size_t size)
{
    if (failsNow(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void *valloc(size_t size)
{
    return memalign(size_t(sysconf(_SC_PAGESIZE)), size);
}

} // extern "C"

// operator new, so that its caller is known: the program or a library.
namespace {

void *newFor(size_t size, const void *caller)
{
    if (failsNow(size, caller))
        return nullptr;
    return __libc_malloc(size > 0 ? size : 1);
}

} // namespace

void *operator new(size_t size)
{
    void *p = newFor(size, __builtin_return_address(0));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void *operator new[](size_t size)
{
    void *p = newFor(size, __builtin_return_address(0));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return newFor(size, __builtin_return_address(0));
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return newFor(size, __builtin_return_address(0));
}
