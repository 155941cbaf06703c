// SPDX-License-Identifier: Apache-2.0
#include "setup/status/user_view.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "setup/files/identity.h"
#include "setup/status/endpoint_probe.h"

namespace ostrel::setup {
namespace {

// What the child sends back: one byte for the hook's state, then the
// endpoint's refusal, or a problem after kProblemMark.
constexpr char kProblemMark = '!';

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

// In the child: becomes the user and looks.
std::string LookAs(const std::string& user, const std::string& hook,
                   const std::optional<std::string>& endpoint) {
  if (const std::string problem = ActAsUser(user); !problem.empty()) {
    return kProblemMark + problem;
  }
  std::string answer(1, static_cast<char>(Inspect(hook)));
  if (endpoint) answer += ProbeEndpoint(*endpoint);
  return answer;
}

}  // namespace

UserView ViewAs(const std::string& user, const std::string& hook,
                const std::optional<std::string>& endpoint) {
  UserView view;
  int fds[2];
  if (pipe(fds) != 0) {
    view.problem = std::strerror(errno);
    return view;
  }
  const pid_t child = fork();
  if (child < 0) {
    view.problem = std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return view;
  }
  if (child == 0) {
    close(fds[0]);
    WriteAll(fds[1], LookAs(user, hook, endpoint));
    _exit(0);
  }
  close(fds[1]);
  const std::string answer = ReadAll(fds[0]);
  close(fds[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (answer.empty()) {
    view.problem = "could not look as " + user;
  } else if (answer.front() == kProblemMark) {
    view.problem = answer.substr(1);
  } else {
    view.hook = static_cast<ProgramState>(answer.front());
    view.endpoint_refusal = answer.substr(1);
  }
  return view;
}

}  // namespace ostrel::setup
