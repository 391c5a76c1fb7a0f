// The relocated data (the GNU_RELRO segment: function-pointer tables, the
// GOT, .init_array) is read-only while the program runs, whichever C
// library started it: the pages relro_pages() names, and the running
// program's own mappings in /proc/<pid>/maps.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process/relro_pages.hpp"
#include "support/child_process.hpp"
#include "support/dialogue_texts.hpp"

namespace {

using tempconv::process::PageSpan;
using tempconv::process::relro_pages;

// Fixed here so that the expected addresses hold on a machine with any page size; the running
// program is checked with the system's own.
constexpr std::uintptr_t kPage = 0x1000;

// Sets file and memory size alike and leaves flags, physical address and alignment zero, so a case
// can depend only on type, offset, address and size.
Elf64_Phdr header(std::uint32_t type, std::uint64_t offset, std::uint64_t vaddr, std::uint64_t size) {
  Elf64_Phdr h{};
  h.p_type = type;
  h.p_offset = offset;
  h.p_vaddr = vaddr;
  h.p_filesz = size;
  h.p_memsz = size;
  return h;
}

// Layouts as GNU ld writes them (the first two are this program's static
// PIE on musl and its fixed-address build).
TEST(RelroPages, WholePagesOfTheSegmentWhereverTheProgramIsLoaded) {
  struct Case {
    const char* what;
    std::vector<Elf64_Phdr> headers;
    std::uintptr_t loaded_at;
    PageSpan expected;
  };
  // The load bias is loaded_at minus the address of the PT_LOAD at file offset 0, and both ends of
  // the segment are then rounded down to a page. First case: the bias is 0xf7f30000 and the
  // segment runs from 0x9e28 to 0xa000, giving 0xf7f39000 to 0xf7f3a000. In the fifth, 0x3100 and
  // 0x3200 both round to 0x3000, so nothing is left. The last would have whole pages, but no
  // PT_LOAD at offset 0 gives it a bias.
  const Case cases[] = {
      {"position-independent, moved by the loader",
       {header(PT_LOAD, 0, 0, 0x450), header(PT_LOAD, 0x1000, 0x1000, 0x51fb), header(PT_LOAD, 0x8e28, 0x9e28, 0x8e8),
        header(PT_GNU_STACK, 0, 0, 0), header(PT_GNU_RELRO, 0x8e28, 0x9e28, 0x1d8)},
       0xf7f30000,
       {0xf7f39000, 0xf7f3a000}},
      {"fixed address: the link addresses themselves",
       {header(PT_LOAD, 0, 0x400000, 0x1ec), header(PT_LOAD, 0x7fd0, 0x408fd0, 0x740),
        header(PT_GNU_RELRO, 0x7fd0, 0x408fd0, 0x30)},
       0x400000,
       {0x408000, 0x409000}},
      {"a segment over several pages",
       {header(PT_LOAD, 0, 0, 0x1000), header(PT_GNU_RELRO, 0xa56b8, 0xa66b8, 0x3948)},
       0x10000000,
       {0x100a6000, 0x100aa000}},
      {"no RELRO segment", {header(PT_LOAD, 0, 0, 0x1000), header(PT_GNU_STACK, 0, 0, 0)}, 0x10000000, {}},
      {"within one page, not reaching its end",
       {header(PT_LOAD, 0, 0, 0x1000), header(PT_GNU_RELRO, 0x2100, 0x3100, 0x100)},
       0x10000000,
       {}},
      {"no segment holds the ELF header", {header(PT_GNU_RELRO, 0x2100, 0x3100, 0x1f00)}, 0x10000000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(relro_pages(c.headers.data(), c.headers.size(), c.loaded_at, kPage), c.expected);
  }
}

#ifndef TEMPCONV_PROGRAM_EMULATED

// One line of the maps file: addresses from begin up to but not including end, and the file offset
// mapped at begin. The path stays empty for memory without a name.
struct Mapping {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  std::string permissions;
  std::uintptr_t offset = 0;
  std::string path;
};

std::vector<Mapping> mappings_of(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::vector<Mapping> result;
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    Mapping m;
    std::string range, device, inode;
    fields >> range >> m.permissions >> std::hex >> m.offset >> device >> inode;
    // Takes the rest of the line, since a path may contain spaces; with nothing left the read
    // fails and the path stays empty.
    std::getline(fields >> std::ws, m.path);
    const auto dash = range.find('-');
    m.begin = static_cast<std::uintptr_t>(std::stoull(range.substr(0, dash), nullptr, 16));
    m.end = static_cast<std::uintptr_t>(std::stoull(range.substr(dash + 1), nullptr, 16));
    result.push_back(m);
  }
  return result;
}

// readlink() writes no terminating zero, so the string is built from the returned length; a
// failure gives an empty string.
std::string link_target(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// ElfW picks the 32- or 64-bit layout of this test's own build. A file that can't be opened leaves
// the zeroed ELF header, hence no entries.
std::vector<ElfW(Phdr)> program_headers(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  ElfW(Ehdr) elf{};
  file.read(reinterpret_cast<char*>(&elf), sizeof elf);
  std::vector<ElfW(Phdr)> headers(elf.e_phnum);
  file.seekg(static_cast<std::streamoff>(elf.e_phoff));
  file.read(reinterpret_cast<char*>(headers.data()), static_cast<std::streamsize>(headers.size() * sizeof headers[0]));
  // A short read would leave some entries zeroed, so the caller gets none rather than a partial
  // table.
  if (!file) headers.clear();
  return headers;
}

// Reads `fd` until `text` has arrived (or the end, or a minute without a byte).
std::string read_until(int fd, const std::string& text) {
  std::string got;
  // Searches all that has arrived, so a text split between two reads is still found; the result
  // may also run past it.
  while (got.find(text) == std::string::npos) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 60000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// The program, stopped in its first read (its prompt is out), as a user's
// shell starts it: the mappings of its own file over the pages of its
// RELRO segment must not be writable.
TEST(RelocatedData, IsReadOnlyWhileTheProgramRuns) {
  int input[2], output[2];
  // Close-on-exec drops the child's original pipe ends, while the dup2() copies on 0 and 1
  // survive. Otherwise the program would hold a write end of its own input and never see its end.
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const char* program = tempconv::testing::program_path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_WRONLY);
    if (dup2(input[0], 0) < 0 || dup2(output[1], 1) < 0 || dup2(null, 2) < 0) _exit(126);
    execl(program, program, static_cast<char*>(nullptr));
    // _exit() leaves the test framework's copied buffers and exit handlers alone; 126 and 127 then
    // show up in the status check.
    _exit(127);
  }
  close(input[0]);
  // With this copy open, the reads below would not see end of file if the program died early.
  close(output[1]);
  const std::string prompt = read_until(output[0], tempconv::testing::kFirstPrompt);
  const std::string proc = "/proc/" + std::to_string(pid);
  // Read while the program waits for input, because these entries are gone once it has exited. The
  // link gives the resolved path, the form the maps file uses too.
  const std::string executable = link_target(proc + "/exe");
  const std::vector<Mapping> mappings = mappings_of(pid);

  const std::string rest = "37\n1\n";
  EXPECT_EQ(write(input[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(input[1]);
  const std::string dialogue = prompt + read_until(output[0], "Faranheit=98.599998");
  close(output[0]);
  int status = 0;
  // The child is reaped before the assertions on what was gathered, so their early returns leave
  // no process behind.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(dialogue, tempconv::testing::kPrompts + "Faranheit=98.599998");

  ASSERT_EQ(prompt, tempconv::testing::kFirstPrompt) << "the program did not stop at its first read";
  ASSERT_FALSE(executable.empty());
  const std::vector<ElfW(Phdr)> headers = program_headers(executable);
  ASSERT_FALSE(headers.empty()) << "no program headers in " << executable;
  std::uintptr_t loaded_at = 0;
  // The mapping at file offset 0 holds the ELF header, the address from which relro_pages() works
  // out the bias.
  for (const Mapping& m : mappings) {
    if (m.path == executable && m.offset == 0) {
      loaded_at = m.begin;
      break;
    }
  }
  ASSERT_NE(loaded_at, 0u) << "no mapping of " << executable << " at its start";
  const PageSpan pages =
      relro_pages(headers.data(), headers.size(), loaded_at, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
  ASSERT_LT(pages.begin, pages.end) << executable << " has no whole page of relocated data (linked without -z relro?)";

  // Adds up the overlaps, each clipped to the span. Mappings never overlap one another, so the sum
  // equals the span's length only if there is no gap; without this, a span that met no mapping
  // would pass unchecked.
  std::uintptr_t covered = 0;
  for (const Mapping& m : mappings) {
    if (m.end <= pages.begin || m.begin >= pages.end) continue;
    EXPECT_EQ(m.permissions.find('w'), std::string::npos)
        << "relocated data writable at " << std::hex << m.begin << "-" << m.end << " " << m.permissions;
    covered += std::min(m.end, pages.end) - std::max(m.begin, pages.begin);
  }
  EXPECT_EQ(covered, pages.end - pages.begin) << "the RELRO pages are not all mapped";
}

#endif

}  // namespace
