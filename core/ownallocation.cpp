#include "core/ownallocation.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <typeinfo>

#include "core/outofmemory.h"

thread_local int OwnAllocation::depth = 0;

namespace {

std::atomic<bool> installed{false};

void failedAllocation()
{
    if (OwnAllocation::active())
        throw std::bad_alloc();
    endForLackOfMemory();
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTOSCOPE_NO_THROW_HOOK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTOSCOPE_NO_THROW_HOOK 1
#endif

#ifndef VANTOSCOPE_NO_THROW_HOOK
namespace {

using Throw = void (*)(void *, void *, void (*)(void *));

// The library's own, looked up once the handlers are installed.
Throw libraryThrow()
{
    static std::atomic<Throw> found{nullptr};
    Throw t = found.load(std::memory_order_acquire);
    if (!t) {
        t = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
        found.store(t, std::memory_order_release);
    }
    return t;
}

} // namespace
#endif

void OwnAllocation::installFailureHandlers() noexcept
{
#ifndef VANTOSCOPE_NO_THROW_HOOK
    libraryThrow();
#endif
    installed = true;
    std::set_new_handler(failedAllocation);
}

// Qt checks its own allocations and throws std::bad_alloc where one failed:
// outside a mark that throw ends the program at once, before it unwinds
// through Qt's frames. The sanitizers have their own hook here.
#ifndef VANTOSCOPE_NO_THROW_HOOK
namespace {

bool isBadAlloc(void *type)
{
    const std::type_info &t = *static_cast<const std::type_info *>(type);
    return t == typeid(std::bad_alloc) || t == typeid(std::bad_array_new_length);
}

} // namespace

extern "C" [[noreturn]] void __cxa_throw(void *thrown, void *type, void (*destroy)(void *))
{
    if (installed.load(std::memory_order_relaxed) && !OwnAllocation::active() && isBadAlloc(type))
        endForLackOfMemory();
    const Throw t = libraryThrow();
    if (!t)
        std::abort();
    t(thrown, type, destroy);
    __builtin_unreachable();
}
#endif
