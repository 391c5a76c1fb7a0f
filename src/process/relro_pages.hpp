// The pages of a program's RELRO segment in memory: the data that only the
// start-up relocations write (function-pointer tables, the GOT,
// .init_array), which may be made read-only once they are done. The linker
// puts the segment at the start of the writable data and pads it to end on
// a page boundary, so the pages run from the one it begins in to the
// boundary at or before its end, as dynamic loaders protect them.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>

namespace tempconv::process {

struct PageSpan {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;  // one past the last byte; empty when end == begin

  constexpr bool operator==(const PageSpan&) const = default;
};

// `headers` are the program's `count` program headers (Elf32_Phdr or
// Elf64_Phdr); its ELF header, the first byte of the file, is loaded at
// `loaded_at`; `page_size` is a power of two. No RELRO segment, or one within
// a single page, gives an empty span.
template <typename ProgramHeader>
constexpr PageSpan relro_pages(const ProgramHeader* headers, std::size_t count, std::uintptr_t loaded_at,
                               std::uintptr_t page_size) {
  // The linker writes GNU_RELRO among the last headers and the segment
  // holding the ELF header first, so each search ends after a step or two:
  // this runs at every start.
  const ProgramHeader* relro = nullptr;
  for (std::size_t i = count; i > 0 && relro == nullptr; --i) {
    if (headers[i - 1].p_type == PT_GNU_RELRO) relro = &headers[i - 1];
  }
  // The segment holding the ELF header says where in memory the file begins:
  // 0 for a position-independent program, which the loader then moves by
  // `loaded_at`; the link address itself for a fixed-address one.
  const ProgramHeader* first = nullptr;
  for (std::size_t i = 0; i < count && first == nullptr; ++i) {
    if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) first = &headers[i];
  }
  if (relro == nullptr || first == nullptr) return {};
  const std::uintptr_t moved_by = loaded_at - static_cast<std::uintptr_t>(first->p_vaddr);
  const std::uintptr_t begin = moved_by + static_cast<std::uintptr_t>(relro->p_vaddr);
  const std::uintptr_t end = begin + static_cast<std::uintptr_t>(relro->p_memsz);
  const std::uintptr_t page_mask = ~(page_size - 1);
  const PageSpan span{begin & page_mask, end & page_mask};
  return span.end > span.begin ? span : PageSpan{};
}

}  // namespace tempconv::process
