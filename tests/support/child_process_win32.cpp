// ChildProcess on Windows: CreateProcess with the child's standard handles
// given (pipes, files, the test's own descriptors, or none), its captured
// output read and its input fed by one thread per pipe.
//
// What Windows has no counterpart for: a body run in a child (there is no
// fork), a controlling terminal, a file size limit, signals. Session::own starts the child
// detached, without a console, as POSIX starts it without a controlling
// terminal; Session::own_group starts a new process group; ignored signals
// are ignored. send_signal() ends the child as that signal's default action
// would, and the end then names that signal. A child ended by an exception
// (an exit code above 255, 0xC0000005 and the like) has status -1 and that
// code as its signal.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/child_process.hpp"

namespace tempconv::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The status of a child that could not be started, as after a failed exec.
constexpr int kExecFailed = 127;
// The exit code TerminateProcess gives a child killed at its timeout.
constexpr UINT kKilled = 0x7F000009;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

void close_handle(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  h = nullptr;
}

// A copy of `h` that the child inherits; the test's own stays as it is.
HANDLE inheritable_copy(HANDLE h) {
  HANDLE copy = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) == 0)
    fail("DuplicateHandle");
  return copy;
}

std::string name_of(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

bool same_name(const std::string& a, const std::string& b) {
  // Windows compares the names of environment variables without case.
  return a.size() == b.size() &&
         ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The test's environment without the removed and replaced names, then the
// assignments (the last of one name wins), as the block CreateProcess takes.
std::string environment_block(const ChildOptions& options) {
  std::vector<std::string> dropped = options.unset_env;
  for (const std::string& assignment : options.set_env) dropped.push_back(name_of(assignment));
  std::string block;
  char* strings = ::GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string assignment = entry;
    bool keep = true;
    for (const std::string& name : dropped) keep = keep && !same_name(name_of(assignment), name);
    if (keep) block.append(assignment).push_back('\0');
  }
  ::FreeEnvironmentStringsA(strings);
  for (std::size_t i = 0; i < options.set_env.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < options.set_env.size(); ++j)
      later = later || same_name(name_of(options.set_env[j]), name_of(options.set_env[i]));
    if (!later) block.append(options.set_env[i]).push_back('\0');
  }
  block.push_back('\0');
  return block;
}

// One argument as the C runtime's parser reads it back.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      out.append(2 * backslashes + 1, '\\');
    else
      out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

std::string command_line(const ChildOptions& options) {
  std::string line = quoted(options.executable);
  for (const std::string& argument : options.arguments) line += " " + quoted(argument);
  return line;
}

HANDLE open_file(const std::string& path, bool for_reading) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // A folder opens only with backup semantics; reading it then fails, as
  // reading a directory does on POSIX.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const HANDLE h = ::CreateFileA(path.c_str(), for_reading ? GENERIC_READ : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                 for_reading ? OPEN_EXISTING : CREATE_ALWAYS,
                                 folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("CreateFile " + path);
  return h;
}

// A pipe whose child end is inherited and whose test end is not.
void inheritable_pipe(HANDLE& child_end, HANDLE& test_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (::CreatePipe(&r, &w, &inherit, 0) == 0) fail("CreatePipe");
  child_end = child_reads ? r : w;
  test_end = child_reads ? w : r;
  ::SetHandleInformation(test_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

struct ChildProcess::State {
  HANDLE process = nullptr;
  bool ended = false;
  bool killed = false;
  int signal_sent = 0;
  ProcessEnd end;
  Clock::time_point deadline;
  HANDLE ours[3] = {nullptr, nullptr, nullptr};  // the test's ends of fed and captured pipes
  std::string fed[3];

  void record() {
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    ended = true;
    if (killed) {
      end.signal = 9;  // as SIGKILL would have ended it
    } else if (signal_sent != 0) {
      end.signal = signal_sent;
    } else if (code <= 255) {
      end.status = static_cast<int>(code);
    } else {
      end.signal = static_cast<int>(code);
    }
  }
};

ChildProcess::ChildProcess(const ChildOptions& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (options.body) throw std::invalid_argument("Windows cannot run a function in a child: there is no fork");
  if (options.session == Session::own_on_terminal)
    throw std::invalid_argument("Windows has no controlling terminal to give a child");
  if (options.file_size_limit) throw std::invalid_argument("Windows cannot limit the size of a child's files");

  static constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE theirs[3] = {nullptr, nullptr, nullptr};  // the child's handles, closed here once it has them
  try {
    for (int k = 0; k < 3; ++k) {
      const Handle& handle = options.handles[static_cast<std::size_t>(k)];
      switch (handle.kind) {
        case Handle::Kind::inherited: {
          const HANDLE own = ::GetStdHandle(kStandard[k]);
          if (own != nullptr && own != INVALID_HANDLE_VALUE) theirs[k] = inheritable_copy(own);
          break;
        }
        case Handle::Kind::closed: break;
        case Handle::Kind::fed:
          inheritable_pipe(theirs[k], s.ours[k], true);
          s.fed[k] = handle.bytes;
          break;
        case Handle::Kind::captured:
          if (k == 0) throw std::invalid_argument("handle 0 cannot be captured");
          inheritable_pipe(theirs[k], s.ours[k], false);
          break;
        case Handle::Kind::file: theirs[k] = open_file(handle.path, k == 0); break;
        case Handle::Kind::descriptor: {
          const auto os_handle = reinterpret_cast<HANDLE>(::_get_osfhandle(handle.fd));
          if (os_handle == INVALID_HANDLE_VALUE) throw std::invalid_argument("no such descriptor");
          theirs[k] = inheritable_copy(os_handle);
          break;
        }
      }
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = theirs[0];
    startup.hStdOutput = theirs[1];
    startup.hStdError = theirs[2];
    DWORD flags = 0;
    if (options.session == Session::own) flags |= DETACHED_PROCESS;
    if (options.session == Session::own_group) flags |= CREATE_NEW_PROCESS_GROUP;
    std::string command = command_line(options);
    std::string environment = environment_block(options);
    s.deadline = Clock::now() + options.timeout;
    PROCESS_INFORMATION started{};
    // Every inheritable handle of the test goes to the child: only one child
    // is started at a time, so those are the ones made above.
    if (::CreateProcessA(options.executable.c_str(), command.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                         nullptr, &startup, &started) == 0) {
      // As an exec that fails: the child "ran" and ended with 127.
      s.ended = true;
      s.end.status = kExecFailed;
    } else {
      s.process = started.hProcess;
      ::CloseHandle(started.hThread);
    }
  } catch (...) {
    for (HANDLE& h : theirs) close_handle(h);
    for (HANDLE& h : s.ours) close_handle(h);
    throw;
  }
  for (HANDLE& h : theirs) close_handle(h);
  if (s.ended) {
    for (HANDLE& h : s.ours) close_handle(h);
    return;
  }
  if (s.ours[0] != nullptr && s.fed[0].empty()) close_handle(s.ours[0]);
}

ChildProcess::~ChildProcess() {
  State& s = *state_;
  for (HANDLE& h : s.ours) close_handle(h);
  if (s.process != nullptr && !s.ended) {
    ::TerminateProcess(s.process, kKilled);
    ::WaitForSingleObject(s.process, INFINITE);
  }
  close_handle(s.process);
}

bool ChildProcess::running() {
  State& s = *state_;
  if (s.ended) return false;
  if (::WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT) return true;
  s.record();
  return false;
}

const ProcessEnd& ChildProcess::end() const { return state_->end; }

void ChildProcess::send_signal(int signal_number) {
  State& s = *state_;
  if (s.ended || s.process == nullptr) return;
  s.signal_sent = signal_number;
  if (::TerminateProcess(s.process, static_cast<UINT>(128 + signal_number)) == 0) fail("TerminateProcess");
  ::WaitForSingleObject(s.process, INFINITE);
}

Outcome ChildProcess::finish() {
  State& s = *state_;
  Outcome outcome;
  std::string* captured[3] = {nullptr, &outcome.out, &outcome.err};
  std::vector<std::thread> movers;
  for (int k = 0; k < 3; ++k) {
    if (s.ours[k] == nullptr) continue;
    HANDLE& ours = s.ours[k];
    if (k == 0) {
      movers.emplace_back([&ours, &bytes = s.fed[k]] {
        std::size_t written = 0;
        while (written < bytes.size()) {
          DWORD put = 0;
          const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 65536));
          if (::WriteFile(ours, bytes.data() + written, chunk, &put, nullptr) == 0) break;  // the reader has gone
          written += put;
        }
        close_handle(ours);
      });
    } else {
      movers.emplace_back([&ours, into = captured[k]] {
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(ours, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) into->append(buffer, got);
      });
    }
  }
  if (!s.ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - Clock::now()).count();
    if (::WaitForSingleObject(s.process, static_cast<DWORD>(left > 0 ? left : 0)) == WAIT_TIMEOUT) {
      s.killed = true;
      ::TerminateProcess(s.process, kKilled);
      ::WaitForSingleObject(s.process, INFINITE);
    }
    s.record();
  }
  // The child has gone; a grandchild that kept a pipe would still hold it.
  for (std::thread& mover : movers) mover.join();
  for (HANDLE& h : s.ours) close_handle(h);
  static_cast<ProcessEnd&>(outcome) = s.end;
  outcome.timed_out = s.killed;
  return outcome;
}

Outcome run_child(const ChildOptions& options) { return ChildProcess(options).finish(); }

}  // namespace tempconv::testing
