/*
 * Opens a pseudo-terminal, starts a child on its slave side and drives it from the master side.
 * The waits go through pump, which alone moves the terminal's output into the transcript, so the
 * child's output keeps draining whatever a test waits for. The session holds its own slave
 * descriptor until destruction: the mode and pending-input queries use it, and it keeps the master
 * from reporting a hang-up once the child is gone.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/must.hpp"

namespace tempconv::testing {

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative wait as endless; 0.4 ms left rounds down to 0.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) : PtySession(Body{}, options) {}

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
  // Read back instead of copied, because tcsetattr reports success even when just some of the
  // changes took.
  must(::tcgetattr(slave_, &initial_mode_) == 0, "tcgetattr");

  ChildOptions child;
  child.executable = options.executable;
  if (body) {
    // A body runs without an exec, which would have closed the master.
    child.body = [master = master_, body = std::move(body)] {
      ::close(master);
      return body();
    };
  }
  child.handles = {Handle::descriptor(slave_), Handle::descriptor(slave_), Handle::descriptor(slave_)};
  if (options.stdout_file) child.handles[1] = Handle::file(*options.stdout_file);
  // Applied last, so closing handle 1 wins over stdout_file; a number outside 0 to 2 makes at()
  // throw.
  for (const int handle : options.closed_handles) child.handles.at(static_cast<std::size_t>(handle)) = Handle::closed();
  // The child's handles share the slave's open file, and so its flags.
  if (options.nonblocking) must(::fcntl(slave_, F_SETFL, O_NONBLOCK) == 0, "fcntl");
  child.session = Session::own_on_terminal;
  // The terminal stands for an xterm-like window, whatever ran the tests.
  child.set_env = {"TERM=xterm"};
  for (const std::string& entry : options.extra_env) {
    if (entry.find('=') != std::string::npos) {
      child.set_env.push_back(entry);
      continue;
    }
    // With the '=' added, a bare TERM drops the default TERM=xterm but would leave TERMINFO=x
    // alone.
    std::erase_if(child.set_env, [&](const std::string& set) { return set.rfind(entry + "=", 0) == 0; });
    child.unset_env.push_back(entry);
  }
  child.ignored_signals = options.ignored_signals;
  child_.emplace(child);
  // Lets pump's read loop stop at EAGAIN once the terminal is drained, and keeps send from
  // blocking inside write.
  must(::fcntl(master_, F_SETFL, O_NONBLOCK) == 0, "fcntl");
}

PtySession::~PtySession() {
  if (running()) {
    child_->send_signal(SIGKILL);
    (void)finish(1s);
  }
  ::close(master_);
  ::close(slave_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      // The terminal takes no more input for now. Reading its output here frees a child that is
      // stuck writing, so it can get back to reading.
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
  // Offset 0 also matches text shown before the call; to await a repeated prompt, pass the
  // transcript's earlier size to wait_for_output_from.
  return wait_for_output_from(0, text, timeout);
}

bool PtySession::wait_for_output_from(std::size_t from, std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The search restarts at `from` after each read, so text split over two reads is found. It also
  // comes before the deadline check, so bytes read in the last pass still count.
  while (transcript_.size() < from || transcript_.find(text, from) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(std::min(milliseconds_left(deadline), 20)));
  }
  return true;
}

bool PtySession::wait_for_mode(const std::function<bool(const termios&)>& test, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // A mode change sends no bytes that would wake poll, so the mode is sampled about every 2 ms and
  // a shorter-lived one can be missed.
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

bool PtySession::running() { return child_->running(); }

void PtySession::send_signal(int signal_number) { child_->send_signal(signal_number); }

bool PtySession::wait_until_stopped(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!child_->stopped()) {
    if (!child_->running() || Clock::now() >= deadline) return false;
    pump(2ms);
  }
  return true;
}

// Asked on the master: Linux answers on the slave only for a process whose controlling terminal it
// is.
pid_t PtySession::foreground_group() const { return ::tcgetpgrp(master_); }

PtyEnd PtySession::finish(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  bool killed = false;
  while (running()) {
    // One kill is enough, and the loop then goes on until the child is gone, so end() is asked
    // only about a finished child.
    if (!killed && Clock::now() >= deadline) {
      child_->send_signal(SIGKILL);
      killed = true;
    }
    pump(5ms);
  }
  // What the child wrote last may still be on its way through the terminal.
  while (pump(50ms)) {
  }
  PtyEnd end = child_->end();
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
  // In line mode Linux counts finished lines only: 100 typed without Return gives 0.
  must(::ioctl(slave_, FIONREAD, &count) == 0, "FIONREAD");
  return count;
}

PtySession::Body shell_body() {
  // An interactive dash reads the file that ENV names when it starts, which could change the
  // prompt that tests wait for.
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
    // Two digits for each slot keep the positions fixed: Erase on Ctrl-H shows as 08, not 8.
    std::snprintf(text, sizeof text, "%02x", unsigned{c});
    described += text;
  }
  return described;
}

std::string visible(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would otherwise widen to a negative value and not print as \xe9.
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
