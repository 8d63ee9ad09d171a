#ifndef OWNALLOCATION_H
#define OWNALLOCATION_H

#include <cstddef>
#include <new>

// Marks, for its lifetime, the calling thread as making one of the
// program's own allocations (a frame, a map, a buffer), whose failure the
// program catches and survives. Once the failure handlers are installed
// (installFailureHandlers), an allocation that fails anywhere else ends the
// program where it fails, before anything unwinds through Qt's code; one
// that fails inside a mark throws std::bad_alloc to the program's catch.
// Keep a mark around the allocation alone, never around a call into Qt.
class OwnAllocation
{
public:
    OwnAllocation() noexcept { ++depth; }
    ~OwnAllocation() { --depth; }
    OwnAllocation(const OwnAllocation &) = delete;
    OwnAllocation &operator=(const OwnAllocation &) = delete;

    // Whether the calling thread is inside a mark.
    static bool active() noexcept { return depth > 0; }

    // Makes the failure of an allocation outside a mark end the program
    // (endForLackOfMemory): a new handler, and std::bad_alloc thrown by
    // Qt's own allocation checks. Called once, before any thread starts.
    static void installFailureHandlers() noexcept;

    // new (std::nothrow) T(args) inside a mark: null where memory ran short.
    template <typename T, typename... Args> static T *make(Args &&...args) noexcept
    {
        OwnAllocation own;
        return new (std::nothrow) T(static_cast<Args &&>(args)...);
    }
    template <typename T> static T *makeArray(std::size_t n, bool zeroed = false) noexcept
    {
        OwnAllocation own;
        return zeroed ? new (std::nothrow) T[n]() : new (std::nothrow) T[n];
    }

private:
    static thread_local int depth;
};

#endif
