// run_program on Windows: CreateProcess with the child's standard handles
// given (pipes, files, or none), its output collected by one thread per pipe
// while another feeds its input. The child is started detached, without a
// console, as the POSIX side starts it without a controlling terminal.
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.hpp"

namespace tempconv::testing {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

// A handle closed when its owner goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Handle() { reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (valid()) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// Only the child's ends are inherited; ours stay in this process.
struct Pipe {
  Handle read_end;
  Handle write_end;
  Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (::CreatePipe(&r, &w, &inherit, 0) == 0) fail("CreatePipe");
    read_end.reset(r);
    write_end.reset(w);
  }
  void keep_read_end() { ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0); }
  void keep_write_end() { ::SetHandleInformation(write_end.get(), HANDLE_FLAG_INHERIT, 0); }
};

Handle open_inherited(const std::string& path, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const bool directory = !for_writing && std::filesystem::is_directory(path);
  // A folder opens only with backup semantics; reading it then fails, as
  // reading a directory does on POSIX.
  const DWORD flags = directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = ::CreateFileA(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           for_writing ? CREATE_ALWAYS : OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("CreateFile " + path);
  return Handle(h);
}

void drain(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) into.append(buffer, got);
}

void feed(HANDLE to, const std::string& input) {
  std::size_t written = 0;
  while (written < input.size()) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536));
    if (::WriteFile(to, input.data() + written, chunk, &put, nullptr) == 0) return;  // the child has gone
    written += put;
  }
}

// The parent's environment with the extra NAME=value entries, as the block
// CreateProcess takes (each entry NUL-terminated, one more NUL at the end).
std::string environment_block(const std::vector<std::string>& extra) {
  std::string block;
  char* strings = ::GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    block.append(entry);
    block.push_back('\0');
  }
  ::FreeEnvironmentStringsA(strings);
  for (const std::string& entry : extra) {
    block.append(entry);
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

Outcome run_program(const std::string& input) {
  RunOptions options;
  options.input = input;
  return run_program(options);
}

Outcome run_program(const RunOptions& options) {
  Pipe in;
  Pipe out;
  Pipe err;
  in.keep_write_end();
  out.keep_read_end();
  err.keep_read_end();

  Handle child_in;
  Handle child_out;
  if (options.stdin_file) child_in = open_inherited(*options.stdin_file, false);
  if (options.stdout_file) child_out = open_inherited(*options.stdout_file, true);
  // The reading end closed before the start: every write of the child fails.
  if (options.stdout_reader_gone) out.read_end.reset();

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.close_stdin ? nullptr : options.stdin_file ? child_in.get() : in.read_end.get();
  startup.hStdOutput = options.close_stdout ? nullptr : options.stdout_file ? child_out.get() : out.write_end.get();
  startup.hStdError = err.write_end.get();

  std::string command = quoted(program_path());
  std::string environment = environment_block(options.extra_env);
  PROCESS_INFORMATION started{};
  if (::CreateProcessA(program_path(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, environment.data(),
                       nullptr, &startup, &started) == 0)
    fail(std::string("CreateProcess ") + program_path());
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  // Only the child holds its ends now, so ours see the end when it ends.
  in.read_end.reset();
  out.write_end.reset();
  err.write_end.reset();
  child_in.reset();
  child_out.reset();

  Outcome outcome;
  std::thread writer;
  if (!options.stdin_file && !options.close_stdin) {
    writer = std::thread([&] {
      feed(in.write_end.get(), options.input);
      in.write_end.reset();
    });
  } else {
    in.write_end.reset();
  }
  std::thread out_reader;
  if (out.read_end.valid()) out_reader = std::thread([&] { drain(out.read_end.get(), outcome.out); });
  std::thread err_reader([&] { drain(err.read_end.get(), outcome.err); });

  const DWORD waited = ::WaitForSingleObject(process.get(), static_cast<DWORD>(options.timeout_seconds) * 1000);
  bool killed = false;
  if (waited != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 137);
    ::WaitForSingleObject(process.get(), INFINITE);
    killed = true;
  }
  if (writer.joinable()) writer.join();
  if (out_reader.joinable()) out_reader.join();
  err_reader.join();

  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  if (killed) {
    outcome.signal = 9;  // as SIGKILL would have ended it on POSIX
  } else if (code <= 255) {
    outcome.status = static_cast<int>(code);
  } else {
    // An exception (0xC0000005 and the like) ended it: no status of its own.
    outcome.signal = static_cast<int>(code);
  }
  return outcome;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

namespace {

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const auto base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0;; ++attempt) {
      path = base / ("tempconv-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt));
      if (std::filesystem::create_directory(path)) return;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string temp_path(const std::string& name) {
  static const TempFolder folder;
  return (folder.path / name).string();
}

}  // namespace tempconv::testing
