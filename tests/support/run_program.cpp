#include "support/run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tempconv::testing {

namespace {

void must(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    must(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
    read_end = fds[0];
    write_end = fds[1];
  }
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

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
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto& extra : options.extra_env) env_strings.push_back(extra);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // Closed before the fork, so that no process holds the reading end.
  if (options.stdout_reader_gone) close_fd(out.read_end);
  const pid_t pid = ::fork();
  must(pid >= 0, "fork");
  if (pid == 0) {
    ::setsid();
    ::signal(SIGPIPE, SIG_DFL);
    if (options.close_stdin) {
      ::close(0);
    } else if (options.stdin_file) {
      const int fd = ::open(options.stdin_file->c_str(), O_RDONLY);
      if (fd < 0) _exit(125);
      ::dup2(fd, 0);
    } else {
      ::dup2(in.read_end, 0);
    }
    if (options.close_stdout) {
      ::close(1);
    } else if (options.stdout_file) {
      const int fd = ::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(125);
      ::dup2(fd, 1);
    } else {
      ::dup2(out.write_end, 1);
    }
    ::dup2(err.write_end, 2);
    char* argv[] = {const_cast<char*>(program_path()), nullptr};
    ::execve(program_path(), argv, envp.data());
    _exit(127);
  }

  close_fd(in.read_end);
  close_fd(out.write_end);

  close_fd(err.write_end);
  ::fcntl(in.write_end, F_SETFL, O_NONBLOCK);

  Outcome outcome;
  std::size_t written = 0;
  if (options.input.empty() || options.stdin_file || options.close_stdin) close_fd(in.write_end);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool killed = false;
  while (out.read_end >= 0 || err.read_end >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (out.read_end >= 0) fds[count++] = {out.read_end, POLLIN, 0};
    if (err.read_end >= 0) fds[count++] = {err.read_end, POLLIN, 0};
    if (in.write_end >= 0) fds[count++] = {in.write_end, POLLOUT, 0};
    const int ready = ::poll(fds, count, 100);
    if (ready < 0 && errno != EINTR) must(false, "poll");
    if (std::chrono::steady_clock::now() > deadline && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.write_end) {
        if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) {
          close_fd(in.write_end);
          continue;
        }
        const ssize_t n = ::write(in.write_end, options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) close_fd(in.write_end);
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (fds[i].fd == out.read_end)
          close_fd(out.read_end);
        else
          close_fd(err.read_end);
        continue;
      }
      (fds[i].fd == out.read_end ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  close_fd(in.write_end);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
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

// A private folder under $TMPDIR (/tmp when that is unset or empty).
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/tempconv-test-XXXXXX";
    must(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path = pattern;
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
