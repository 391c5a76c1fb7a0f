// Descriptors of the C runtime (binary, not inherited), over the system's
// handles; a child is given the handle beneath one (child_process_win32.cpp).
#include "support/platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace tempconv::testing {

void make_pipe(int (&fds)[2]) {
  if (::_pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) != 0) throw std::runtime_error("_pipe failed");
}

int open_for_reading(const std::string& path) { return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

int open_for_writing(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int open_null_device() { return ::_open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

// Windows has no full device. Under Wine the host's /dev/full is reached
// through the drive that maps the host's root, and a write to it fails as
// one to a full disk (ERROR_DISK_FULL).
int open_full_device() {
  if (!running_under_wine()) return -1;
  return ::_open("/dev/full", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

void close_descriptor(int fd) { ::_close(fd); }

namespace {

unsigned clamped(std::size_t count) { return count < 0x7FFFFFFF ? static_cast<unsigned>(count) : 0x7FFFFFFFu; }

}  // namespace

long read_from(int fd, void* buffer, std::size_t count) { return ::_read(fd, buffer, clamped(count)); }

long write_to(int fd, const void* bytes, std::size_t count) { return ::_write(fd, bytes, clamped(count)); }

// Pipes only, which is all the tests wait on: there is no poll for them, so
// the bytes waiting are asked for until some are there or the writer has gone.
bool readable_within(int fd, int milliseconds) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    DWORD waiting = 0;
    if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) == 0) return true;  // its end
    if (waiting > 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(2);
  }
}

// Windows has no SIGPIPE: such a write fails by itself.
void let_broken_pipes_fail() {}

// Windows has no limit of the size of the files one process writes.
bool limit_file_size(ChildOptions&, long) { return false; }

// A name no one else holds: creating the folder fails when it is taken.
std::string make_private_folder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0;; ++attempt) {
    const std::filesystem::path path =
        base / ("tempconv-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt));
    if (std::filesystem::create_directory(path)) return path.string();
  }
}

// Wine's ntdll exports its version; Windows' own does not.
bool running_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tempconv::testing
