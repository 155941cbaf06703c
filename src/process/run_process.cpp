// SPDX-License-Identifier: Apache-2.0
#include "process/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace ostrel::process {
namespace {

// pipe(2) with both ends close-on-exec, made with calls every POSIX system
// has (pipe2 is missing on macOS), so the program inherits only the ends
// dup2 gives it.
bool PipeCloseOnExec(int fds[2]) {
  if (pipe(fds) != 0) return false;
  return fcntl(fds[0], F_SETFD, FD_CLOEXEC) == 0 && fcntl(fds[1], F_SETFD, FD_CLOEXEC) == 0;
}

// How often a program in a group of its own is looked at to see whether it
// has ended.
constexpr std::chrono::milliseconds kEndCheck{20};

// One output stream being read: its descriptor, what is kept and whether
// some was dropped.
struct Stream {
  int* fd;
  std::string* sink;
  bool* cut;
};

// Reads what the stream has now, keeping up to `cap` bytes in all (0: no
// cap); closes it at its end. False when nothing more is there for now.
bool ReadOnce(const Stream& stream, std::size_t cap) {
  if (*stream.fd < 0) return false;
  char chunk[65536];
  const ssize_t n = read(*stream.fd, chunk, sizeof chunk);
  if (n > 0) {
    const std::size_t room =
        cap == 0 ? static_cast<std::size_t>(n)
                 : std::min(static_cast<std::size_t>(n), cap - std::min(cap, stream.sink->size()));
    stream.sink->append(chunk, room);
    if (room < static_cast<std::size_t>(n)) *stream.cut = true;
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return errno == EINTR;
  close(*stream.fd);
  *stream.fd = -1;
  return false;
}

// Reads all the stream holds now.
void Drain(const Stream& stream, std::size_t cap) {
  while (ReadOnce(stream, cap)) {
  }
}

// Whether the program has ended, without collecting its status.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         std::string_view input, const ProcessOptions& options) {
  signal(SIGPIPE, SIG_IGN);
  ProcessResult result;
  int in[2], out[2], err[2];
  if (!PipeCloseOnExec(in) || !PipeCloseOnExec(out) || !PipeCloseOnExec(err)) {
    result.problem = std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The program starts with the default SIGPIPE action, as under a real host.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (options.own_group) {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : options.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);
  if (options.close_stdout) close(out[0]);
  if (options.close_stderr) close(err[0]);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    if (!options.close_stdout) close(out[0]);
    if (!options.close_stderr) close(err[0]);
    result.problem = std::strerror(spawned);
    return result;
  }
  result.started = true;

  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  int out_fd = options.close_stdout ? -1 : out[0];
  int err_fd = options.close_stderr ? -1 : err[0];
  // Read without blocking, so that what is left can be drained at the end.
  for (int fd : {out_fd, err_fd}) {
    if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  const auto give_up = std::chrono::steady_clock::now() + options.limit;
  const Stream streams[] = {{&out_fd, &result.out, &result.out_cut},
                            {&err_fd, &result.err, &result.err_cut}};
  for (;;) {
    if (options.own_group && HasEnded(pid)) {
      for (const Stream& stream : streams) Drain(stream, options.output_cap);
      break;
    }
    if (in[1] < 0 && out_fd < 0 && err_fd < 0 && !options.own_group) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(options.own_group ? -pid : pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    pollfd fds[3] = {{in[1], POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    // In a group of its own, the program's end is looked for between waits.
    const auto wait = options.own_group ? std::min(left, kEndCheck) : left;
    if (poll(fds, 3, static_cast<int>(wait.count())) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) written = input.size();  // the program closed its input
      if (written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    for (std::size_t index = 0; index < 2; ++index) {
      if (fds[index + 1].revents != 0) ReadOnce(streams[index], options.output_cap);
    }
  }
  for (int fd : {in[1], out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once the program is collected, its group holds only what it left behind.
  if (options.own_group && !result.timed_out && kill(-pid, 0) == 0) {
    result.left_running = true;
    kill(-pid, SIGKILL);
  }
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

}  // namespace ostrel::process
