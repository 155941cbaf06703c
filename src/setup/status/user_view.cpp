// SPDX-License-Identifier: Apache-2.0
#include "setup/status/user_view.h"

#include "setup/files/identity.h"
#include "setup/status/child_answer.h"
#include "setup/status/endpoint_probe.h"

namespace ostrel::setup {
namespace {

// What the child sends back: one byte for the hook's state, then the
// endpoint's refusal, or a problem after kProblemMark.
constexpr char kProblemMark = '!';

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
  const ChildAnswer child = AskChild([&] { return LookAs(user, hook, endpoint); });
  const std::string& answer = child.text;
  if (!child.problem.empty()) {
    view.problem = child.problem;
  } else if (answer.empty()) {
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
