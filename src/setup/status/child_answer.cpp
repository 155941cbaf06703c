// SPDX-License-Identifier: Apache-2.0
#include "setup/status/child_answer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel::setup {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

ChildAnswer AskChild(const std::function<std::string()>& look) {
  ChildAnswer answer;
  int fds[2];
  if (pipe(fds) != 0) {
    answer.problem = std::strerror(errno);
    return answer;
  }
  const pid_t child = fork();
  if (child < 0) {
    answer.problem = std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return answer;
  }
  if (child == 0) {
    close(fds[0]);
    WriteAll(fds[1], look());
    _exit(0);
  }
  close(fds[1]);
  answer.text = ReadAll(fds[0]);
  close(fds[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

}  // namespace ostrel::setup
