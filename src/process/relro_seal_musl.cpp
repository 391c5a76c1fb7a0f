// The relocated data made read-only before main, where the C library's
// static start does not do it. glibc's static start and every dynamic
// loader apply the GNU_RELRO segment once the relocations are done; musl's
// static start does not (its static-PIE start, rcrt1.o, relocates the
// program and goes straight on to its constructors and main), so the GOT,
// .init_array and any table of pointers would stay writable for the whole
// run. This constructor, the first to run, makes them read-only with one
// mprotect, in the static PIE and in the fixed-address program alike.
// Compiled into the program only (src/process/CMakeLists.txt).
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "process/relro_pages.hpp"

// The linker's symbol for the program's own ELF header, at the start of its
// first segment; hidden, so that the program finds it relative to its own
// code, without a relocation.
extern "C" __attribute__((visibility("hidden"))) const ElfW(Ehdr) __ehdr_start;

namespace tempconv::process {

namespace {

// Priority 101, the first a program may use: before any other constructor,
// and after every relocation (BIND_NOW: nothing is bound lazily).
// getpagesize() is the page size musl was told at start. mprotect fails
// only for a range that is not mapped; the data then stays writable.
__attribute__((constructor(101))) void seal_relocated_data() {
  const auto* start = reinterpret_cast<const unsigned char*>(&__ehdr_start);
  const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(start + __ehdr_start.e_phoff);
  const PageSpan pages = relro_pages(headers, __ehdr_start.e_phnum, reinterpret_cast<std::uintptr_t>(start),
                                     static_cast<std::uintptr_t>(getpagesize()));
  if (pages.end == pages.begin) return;
  (void)mprotect(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, PROT_READ);
}

}  // namespace

}  // namespace tempconv::process
