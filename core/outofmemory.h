#ifndef OUTOFMEMORY_H
#define OUTOFMEMORY_H

// Memory that ran short where no work of the program's own can end alone:
// the program writes "Not enough memory: the program ends" to stderr and
// ends at once with exit status 1. Allocates nothing; callable from any
// thread, also from a catch block of std::bad_alloc.
[[noreturn]] void endForLackOfMemory() noexcept;

// Before the program has started (no widget made yet): "Not enough memory to
// start the program", exit status 1.
[[noreturn]] void endBeforeStart() noexcept;

#endif
