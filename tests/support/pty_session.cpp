#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/run_program.hpp"

namespace tempconv::testing {

namespace {

void must(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

using Clock = std::chrono::steady_clock;

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// In the child, before the body: everything the options ask for. Only
// calls that are safe after fork in a process with one thread.
void prepare_child(const PtyOptions& options) {
  // The terminal stands for an xterm-like window, whatever ran the tests.
  ::setenv("TERM", "xterm", 1);
  for (const auto& assignment : options.extra_env) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) {
      ::unsetenv(assignment.c_str());
    } else {
      ::setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
  }
  for (const int signal_number : options.ignored_signals) ::signal(signal_number, SIG_IGN);
  // SIGPIPE as a shell would hand it over; no core files from SIGQUIT.
  ::signal(SIGPIPE, SIG_DFL);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  if (options.stdout_file) {
    const int fd = ::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) _exit(125);
  }
  if (options.nonblocking) ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  for (const int handle : options.closed_handles) ::close(handle);
}

}  // namespace

PtySession::PtySession(Body body, const PtyOptions& options) {
  winsize size{};
  size.ws_row = kPtyRows;
  size.ws_col = kPtyColumns;
  must(::openpty(&master_, &slave_, nullptr, nullptr, &size) == 0, "openpty");
  must(::fcntl(master_, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(slave_, F_SETFD, FD_CLOEXEC) == 0, "fcntl");
  termios mode{};
  must(::tcgetattr(slave_, &mode) == 0, "tcgetattr");
  mode.c_iflag |= IXANY;
  mode.c_cc[VERASE] = 0x08;
  must(::tcsetattr(slave_, TCSANOW, &mode) == 0, "tcsetattr");
  must(::tcgetattr(slave_, &initial_mode_) == 0, "tcgetattr");
  std::fflush(nullptr);

  pid_ = ::fork();
  must(pid_ >= 0, "fork");
  if (pid_ == 0) {
    ::close(master_);
    // A new session with this terminal as its controlling terminal and
    // handles 0, 1 and 2; the close-on-exec copy of the slave goes at exec.
    const int slave = ::dup(slave_);
    if (slave < 0 || ::login_tty(slave) != 0) _exit(126);
    prepare_child(options);
    _exit(body());
  }
  must(::fcntl(master_, F_SETFL, O_NONBLOCK) == 0, "fcntl");
}

PtySession::~PtySession() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    (void)finish(1s);
  }
  ::close(master_);
  ::close(slave_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pump(5ms);
      continue;
    }
    must(n > 0, "write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads what is there, waiting at most `wait` for the first bytes. True
// when something was read.
bool PtySession::pump(std::chrono::milliseconds wait) {
  pollfd watched{master_, POLLIN, 0};
  const int ready = ::poll(&watched, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  bool got = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    transcript_.append(buffer, static_cast<std::size_t>(n));
    got = true;
  }
  return got;
}

bool PtySession::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_for_output_from(0, text, timeout);
}

bool PtySession::wait_for_output_from(std::size_t from, std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (transcript_.size() < from || transcript_.find(text, from) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(std::min(milliseconds_left(deadline), 20)));
  }
  return true;
}

bool PtySession::wait_for_mode(const std::function<bool(const termios&)>& test, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!test(mode())) {
    if (Clock::now() >= deadline) return false;
    pump(2ms);
  }
  return true;
}

void PtySession::watch(std::chrono::milliseconds how_long) {
  const auto deadline = Clock::now() + how_long;
  while (Clock::now() < deadline) pump(std::chrono::milliseconds(milliseconds_left(deadline)));
}

bool PtySession::running() {
  if (end_) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  PtyEnd end;
  if (done == pid_ && WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (done == pid_ && WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  end_ = end;
  return false;
}

void PtySession::send_signal(int signal_number) { must(::kill(pid_, signal_number) == 0, "kill"); }

bool PtySession::wait_until_stopped(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (done == pid_ && WIFSTOPPED(status)) return true;
    if (done == pid_) {
      PtyEnd end;
      if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
      end_ = end;
      return false;
    }
    if (Clock::now() >= deadline) return false;
    pump(2ms);
  }
}

pid_t PtySession::foreground_group() const { return ::tcgetpgrp(master_); }

PtyEnd PtySession::finish(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  bool killed = false;
  while (running()) {
    if (!killed && Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      killed = true;
    }
    pump(5ms);
  }
  // What the child wrote last may still be on its way through the terminal.
  while (pump(50ms)) {
  }
  PtyEnd end = *end_;
  end.timed_out = killed;
  return end;
}

termios PtySession::mode() const {
  termios mode{};
  must(::tcgetattr(slave_, &mode) == 0, "tcgetattr");
  return mode;
}

void PtySession::set_mode(const termios& mode) { must(::tcsetattr(slave_, TCSANOW, &mode) == 0, "tcsetattr"); }

int PtySession::pending_input() const {
  int count = 0;
  must(::ioctl(slave_, FIONREAD, &count) == 0, "FIONREAD");
  return count;
}

PtySession::Body program_body() {
  return [] {
    char* argv[] = {const_cast<char*>(program_path()), nullptr};
    ::execv(program_path(), argv);
    return 127;
  };
}

PtySession::Body shell_body() {
  return [] {
    ::setenv("PS1", std::string(kShellPrompt).c_str(), 1);
    ::unsetenv("ENV");
    char* argv[] = {const_cast<char*>("dash"), const_cast<char*>("-i"), nullptr};
    ::execv("/bin/dash", argv);
    return 127;
  };
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe_mode(const termios& mode) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag=%#o oflag=%#o cflag=%#o lflag=%#o VMIN=%u VTIME=%u", mode.c_iflag,
                mode.c_oflag, mode.c_cflag, mode.c_lflag, unsigned{mode.c_cc[VMIN]}, unsigned{mode.c_cc[VTIME]});
  std::string described = text;
  described += " cc=";
  for (const cc_t c : mode.c_cc) {
    std::snprintf(text, sizeof text, "%02x", unsigned{c});
    described += text;
  }
  return described;
}

std::string visible(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      shown += "\\e";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned{byte});
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace tempconv::testing
