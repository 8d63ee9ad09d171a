#ifndef OUTOFMEMORY_H
#define OUTOFMEMORY_H

// Memory that ran short where no work of the program's own can end alone:
// the temporary files of the saves under way are removed, the program writes
// "Not enough memory: the program ends" to stderr and ends at once with exit
// status 1 (before programStarted(), as endBeforeStart()). Allocates
// nothing; callable from any thread, also from a catch block of
// std::bad_alloc.
[[noreturn]] void endForLackOfMemory() noexcept;

// The program is set up: memory short from now on ends it as above.
void programStarted() noexcept;

// A temporary file that endForLackOfMemory() removes until it is forgotten;
// path must stay valid until then. Returns the key to forget it by, -1 when
// too many are noted (that one is then left).
int noteTemporaryFile(const char *path) noexcept;
void forgetTemporaryFile(int key) noexcept;

// Before the program has started (no widget made yet): "Not enough memory to
// start the program", exit status 1.
[[noreturn]] void endBeforeStart() noexcept;

#endif
