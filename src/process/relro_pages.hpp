// The pages of a program's RELRO segment in memory: the data that only the
// start-up relocations write (function-pointer tables, the GOT,
// .init_array), which may be made read-only once they are done. The linker
// ends the segment on a page boundary; a page it covers only in part would
// also hold data the program writes, so only whole pages count.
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
  // The segment holding the ELF header says where in memory the file begins:
  // 0 for a position-independent program, which the loader then moves by
  // `loaded_at`; the link address itself for a fixed-address one.
  std::uintptr_t file_start = 0;
  bool found_file_start = false;
  const ProgramHeader* relro = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const ProgramHeader& header = headers[i];
    if (header.p_type == PT_LOAD && header.p_offset == 0 && !found_file_start) {
      file_start = static_cast<std::uintptr_t>(header.p_vaddr);
      found_file_start = true;
    }
    if (header.p_type == PT_GNU_RELRO) relro = &header;
  }
  if (relro == nullptr || !found_file_start) return {};
  const std::uintptr_t moved_by = loaded_at - file_start;
  const std::uintptr_t first = moved_by + static_cast<std::uintptr_t>(relro->p_vaddr);
  const std::uintptr_t last = first + static_cast<std::uintptr_t>(relro->p_memsz);
  const std::uintptr_t page_mask = ~(page_size - 1);
  // Rounded down at both ends: the linker pads the segment so that its end
  // is a page boundary, and the part of the first page before the segment
  // holds nothing the program writes (the bytes the loader maps there come
  // from the read-only segment before it).
  const PageSpan span{first & page_mask, last & page_mask};
  return span.end > span.begin ? span : PageSpan{};
}

}  // namespace tempconv::process
