// Preloaded into a program (LD_PRELOAD) to make one of its allocations fail,
// or to count them. A thread counts the allocations it makes under its
// current name (a renamed thread counts anew).
//
//   FAILALLOC_THREAD  name of the threads watched (a longer name cut to 15
//                     characters matches by its start)
//   FAILALLOC_NTH     N > 0: the N-th allocation of a watched thread fails,
//                     in the first such thread that gets there, once; a line
//                     on stderr says so
//   FAILALLOC_COUNTS  file that gets, at exit, a line "count name" a thread
//   FAILALLOC_OWN     1: only the program's own allocations count and fail,
//                     those asked for from its executable (its new, its
//                     std::vector, its malloc), not those of Qt or another
//                     library
//   FAILALLOC_FROM    only the allocations asked for from the code of the
//                     loaded library whose file name contains this text
//                     (libpcre2-16, say) count and fail
//   FAILALLOC_SIZE    S > 0: only allocations of S bytes count and fail
//
// Allocations made before the settings are read (the static initialisers of
// the libraries loaded beside this one) are not counted.
//
// operator new behaves as the C++ library's: where the allocation fails it
// calls the new handler, if one is set, and tries again; nothrow new is
// operator new with the exception caught.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <new>
#include <sys/prctl.h>
#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace {

struct Slot
{
    char name[16];
    std::atomic<long> count;
};
Slot slots[8192];
std::atomic<int> slotsUsed{0};

// Read before threads start.
char watched[16];
long nth = 0;
const char *countsFile = nullptr;
bool ready = false;
bool ownOnly = false;
const char *fromLibrary = nullptr;
size_t onlySize = 0;
uintptr_t programFrom = 0, programTo = 0;
std::atomic<bool> failed{false};

thread_local __attribute__((tls_model("initial-exec"))) Slot *own = nullptr;
thread_local __attribute__((tls_model("initial-exec"))) bool inside = false;

// Counts one allocation of the calling thread, asked for from caller; true
// when it is to fail.
bool failsNow(size_t size, const void *caller)
{
    if (!ready || inside || (onlySize > 0 && size != onlySize)
        || ((ownOnly || fromLibrary) && !(uintptr_t(caller) >= programFrom && uintptr_t(caller) < programTo)))
        return false;
    inside = true;
    char name[16] = {};
    prctl(PR_GET_NAME, reinterpret_cast<unsigned long>(name), 0, 0, 0);
    if (!own || std::strncmp(own->name, name, 16) != 0) {
        const int k = slotsUsed.fetch_add(1);
        own = k < 8192 ? &slots[k] : nullptr;
        if (own)
            std::memcpy(own->name, name, 16);
    }
    bool fail = false;
    if (own && own->count.fetch_add(1) + 1 == nth && std::strncmp(name, watched, 15) == 0
        && !failed.exchange(true)) {
        std::fprintf(stderr, "failalloc: allocation %ld of thread \"%s\" (%zu bytes) fails\n", nth,
                     name, size);
        fail = true;
    }
    inside = false;
    return fail;
}

// The extent of the code of the executable (the first object) or of the
// library named.
int findCode(struct dl_phdr_info *info, size_t, void *)
{
    if (fromLibrary && !(info->dlpi_name && std::strstr(info->dlpi_name, fromLibrary)))
        return 0;
    for (int k = 0; k < info->dlpi_phnum; k++) {
        const ElfW(Phdr) &h = info->dlpi_phdr[k];
        if (h.p_type == PT_LOAD && (h.p_flags & PF_X)) {
            const uintptr_t from = info->dlpi_addr + h.p_vaddr;
            programFrom = programTo == 0 ? from : std::min(programFrom, from);
            programTo = std::max(programTo, from + h.p_memsz);
        }
    }
    return 1;
}

__attribute__((constructor)) void readSettings()
{
    if (const char *t = std::getenv("FAILALLOC_THREAD"))
        std::strncpy(watched, t, 15);
    if (const char *n = std::getenv("FAILALLOC_NTH"))
        nth = std::strtol(n, nullptr, 10);
    countsFile = std::getenv("FAILALLOC_COUNTS");
    if (const char *z = std::getenv("FAILALLOC_SIZE"))
        onlySize = size_t(std::strtoul(z, nullptr, 10));
    const char *o = std::getenv("FAILALLOC_OWN");
    ownOnly = o && o[0] == '1';
    fromLibrary = std::getenv("FAILALLOC_FROM");
    if (fromLibrary && !*fromLibrary)
        fromLibrary = nullptr;
    if (ownOnly || fromLibrary)
        dl_iterate_phdr(findCode, nullptr);
    ready = true;
}

__attribute__((destructor)) void writeCounts()
{
    FILE *f = countsFile ? std::fopen(countsFile, "w") : nullptr;
    if (!f)
        return;
    for (int k = 0; k < std::min(slotsUsed.load(), 8192); k++)
        std::fprintf(f, "%ld %.16s\n", slots[k].count.load(), slots[k].name);
    std::fclose(f);
}

void *newFor(size_t size, const void *caller)
{
    for (;;) {
        if (!failsNow(size, caller))
            if (void *p = __libc_malloc(size > 0 ? size : 1))
                return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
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

} // extern "C"

// operator new, so that its caller is known: the program or a library.
void *operator new(size_t size)
{
    return newFor(size, __builtin_return_address(0));
}

void *operator new[](size_t size)
{
    return newFor(size, __builtin_return_address(0));
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    try {
        return newFor(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    try {
        return newFor(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
