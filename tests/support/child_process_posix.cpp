// ChildProcess on POSIX systems: fork, then in the child the session, the
// signals and the handles, then exec (or the body).
//
// Between fork and exec the child calls only functions that are safe there
// (setsid, sigaction, dup2, ioctl, execve, _exit): everything that needs
// memory, the environment and the argument list, is built before the fork.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "support/child_process.hpp"
#include "support/must.hpp"

extern char** environ;

namespace tempconv::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Exit statuses of a child that could not become the program.
constexpr int kHandleSetUpFailed = 125;
constexpr int kTerminalSetUpFailed = 126;
constexpr int kExecFailed = 127;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string name_of(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

// The test's environment without the removed names and the replaced ones,
// then the assignments (the last of one name wins).
std::vector<std::string> child_environment(const ChildOptions& options) {
  std::vector<std::string> dropped = options.unset_env;
  for (const std::string& assignment : options.set_env) dropped.push_back(name_of(assignment));
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string assignment = *entry;
    bool keep = true;
    for (const std::string& name : dropped) keep = keep && name_of(assignment) != name;
    if (keep) environment.push_back(assignment);
  }
  for (std::size_t i = 0; i < options.set_env.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < options.set_env.size(); ++j)
      later = later || name_of(options.set_env[j]) == name_of(options.set_env[i]);
    if (!later) environment.push_back(options.set_env[i]);
  }
  return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// SIGPIPE held back for one write to a pipe whose reader may have gone, so
// that the test process gets EPIPE instead of its death.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_signal;
  sigset_t before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  const ssize_t n = ::write(fd, data, size);
  if (n < 0 && errno == EPIPE) {
    const timespec no_wait{};
    const int saved = errno;
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
    }
    errno = saved;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return n;
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = -1;
  bool ended = false;
  ProcessEnd end;
  Clock::time_point deadline;
  // The test's ends of fed and captured pipes, by handle number.
  int ours[3] = {-1, -1, -1};
  bool feeds[3] = {false, false, false};
  std::string fed[3];
  std::size_t fed_written[3] = {0, 0, 0};

  void record(int wait_status) {
    ended = true;
    if (WIFEXITED(wait_status)) end.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
  }
};

namespace {

// In the child: from the fork to the program. `sources[k]` is the
// descriptor that becomes handle k (-1: closed, -2: left as it is).
[[noreturn]] void become_child(const ChildOptions& options, const int (&sources)[3], const int (&ours)[3],
                               char* const* argv, char* const* envp) {
  switch (options.session) {
    case Session::own:
    case Session::own_on_terminal: ::setsid(); break;
    case Session::own_group: ::setpgid(0, 0); break;
    case Session::inherited: break;
  }

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int s : options.ignored_signals) ::sigaction(s, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // No core files from a child that is made to die by SIGQUIT.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  if (options.file_size_limit) {
    const auto bytes = static_cast<rlim_t>(*options.file_size_limit);
    const rlimit file_size{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(kHandleSetUpFailed);
  }

  for (int k = 0; k < 3; ++k) {
    if (ours[k] >= 0) ::close(ours[k]);
  }
  // Each source is first moved above 2, so that one handle given as
  // another's number is not overwritten before it is used.
  int moved[3] = {-1, -1, -1};
  for (int k = 0; k < 3; ++k) {
    if (sources[k] >= 0 && (moved[k] = ::fcntl(sources[k], F_DUPFD_CLOEXEC, 3)) < 0) _exit(kHandleSetUpFailed);
  }
  for (int k = 0; k < 3; ++k) {
    if (moved[k] >= 0) {
      if (::dup2(moved[k], k) != k) _exit(kHandleSetUpFailed);
      ::close(moved[k]);
    } else if (sources[k] == -1) {
      ::close(k);
    }
  }
  if (options.session == Session::own_on_terminal && ::ioctl(STDIN_FILENO, TIOCSCTTY, 0) != 0)
    _exit(kTerminalSetUpFailed);

  if (options.body) {
    environ = const_cast<char**>(envp);
    _exit(options.body());
  }
  ::execve(options.executable.c_str(), argv, envp);
  _exit(kExecFailed);
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::vector<std::string> environment = child_environment(options);
  std::vector<char*> envp = pointers_to(environment);
  std::vector<std::string> arguments = {options.executable};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv = pointers_to(arguments);

  int sources[3] = {-2, -2, -2};
  int theirs[3] = {-1, -1, -1};  // descriptors of the child's alone, closed here after the fork
  for (int k = 0; k < 3; ++k) {
    const Handle& handle = options.handles[static_cast<std::size_t>(k)];
    int fds[2];
    switch (handle.kind) {
      case Handle::Kind::inherited: break;
      case Handle::Kind::closed: sources[k] = -1; break;
      case Handle::Kind::fed:
        must(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
        theirs[k] = sources[k] = fds[0];
        s.ours[k] = fds[1];
        s.feeds[k] = true;
        s.fed[k] = handle.bytes;
        must(::fcntl(s.ours[k], F_SETFL, O_NONBLOCK) == 0, "fcntl");
        break;
      case Handle::Kind::captured:
        if (k == 0) throw std::invalid_argument("handle 0 cannot be captured");
        must(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
        theirs[k] = sources[k] = fds[1];
        s.ours[k] = fds[0];
        break;
      case Handle::Kind::file: {
        const int flags = k == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
        theirs[k] = sources[k] = ::open(handle.path.c_str(), flags | O_CLOEXEC, 0644);
        must(sources[k] >= 0, handle.path.c_str());
        break;
      }
      case Handle::Kind::descriptor: sources[k] = handle.fd; break;
    }
  }

  // Nothing the test has buffered is written twice by a body's exit.
  std::fflush(nullptr);
  s.deadline = Clock::now() + options.timeout;
  s.pid = ::fork();
  must(s.pid >= 0, "fork");
  if (s.pid == 0) become_child(options, sources, s.ours, argv.data(), envp.data());
  // Also here, so that the group exists before anything is sent to it.
  if (options.session == Session::own_group) (void)::setpgid(s.pid, s.pid);
  for (int& fd : theirs) close_fd(fd);
  for (int k = 0; k < 3; ++k) {
    if (s.feeds[k] && s.fed[k].empty()) close_fd(s.ours[k]);
  }
}

ChildProcess::~ChildProcess() {
  for (int& fd : state_->ours) close_fd(fd);
  if (state_->ended) return;
  ::kill(state_->pid, SIGKILL);
  int status = 0;
  while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool ChildProcess::running() {
  State& s = *state_;
  if (s.ended) return false;
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(s.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == 0) return true;
  must(done == s.pid, "waitpid");
  s.record(status);
  return false;
}

bool ChildProcess::stopped() {
  State& s = *state_;
  if (s.ended) return false;
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(s.pid, &status, WNOHANG | WUNTRACED)) < 0 && errno == EINTR) {
  }
  if (done == 0) return false;
  must(done == s.pid, "waitpid");
  if (WIFSTOPPED(status)) return true;
  s.record(status);
  return false;
}

const ProcessEnd& ChildProcess::end() const { return state_->end; }

void ChildProcess::send_signal(int signal_number) { must(::kill(state_->pid, signal_number) == 0, "kill"); }

Outcome ChildProcess::finish() {
  State& s = *state_;
  Outcome outcome;
  std::string* captured[3] = {nullptr, &outcome.out, &outcome.err};
  bool killed = false;
  for (;;) {
    pollfd fds[3];
    int handle_of[3];
    nfds_t count = 0;
    for (int k = 0; k < 3; ++k) {
      if (s.ours[k] < 0) continue;
      handle_of[count] = k;
      fds[count++] = {s.ours[k], static_cast<short>(s.feeds[k] ? POLLOUT : POLLIN), 0};
    }
    if (count == 0 && !running()) break;
    if (!killed && Clock::now() >= s.deadline) {
      ::kill(s.pid, SIGKILL);
      killed = true;
    }
    const int ready = ::poll(fds, count, 20);
    must(ready >= 0 || errno == EINTR, "poll");
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (fds[i].revents == 0) continue;
      const int k = handle_of[i];
      if (s.feeds[k]) {
        // Without POLLOUT the reader has gone (POLLERR): nothing more to feed.
        const std::string& bytes = s.fed[k];
        const ssize_t n =
            (fds[i].revents & POLLOUT) == 0
                ? -1
                : write_without_sigpipe(s.ours[k], bytes.data() + s.fed_written[k], bytes.size() - s.fed_written[k]);
        if (n > 0) s.fed_written[k] += static_cast<std::size_t>(n);
        const bool again = n < 0 && (fds[i].revents & POLLOUT) != 0 && (errno == EAGAIN || errno == EINTR);
        if ((n < 0 && !again) || s.fed_written[k] == bytes.size()) close_fd(s.ours[k]);
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(s.ours[k], buffer, sizeof buffer);
      if (n > 0) {
        captured[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(s.ours[k]);
      }
    }
  }
  static_cast<ProcessEnd&>(outcome) = s.end;
  outcome.timed_out = killed;
  return outcome;
}

Outcome run_child(const ChildOptions& options) { return ChildProcess(options).finish(); }

}  // namespace tempconv::testing
