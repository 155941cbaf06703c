// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_USER_VIEW_H_
#define OSTREL_SETUP_STATUS_USER_VIEW_H_

#include <optional>
#include <string>

#include "setup/registration/hook_program.h"

// The hook program and the agent's socket as an ordinary user meets them:
// what status reports for a system registration when root runs it.
namespace ostrel::setup {

struct UserView {
  ProgramState hook = ProgramState::kNotChecked;  // what Inspect says for the user
  std::string endpoint_refusal;                   // ProbeEndpoint's answer for the user
  std::string problem;  // why the user's view could not be taken; empty when it was
};

// Looks at `hook` and connects to `endpoint` (when given) as the named user,
// in a child process that takes on the user's ids, so that the kernel's own
// permission checks give the answer. Only root can do it.
UserView ViewAs(const std::string& user, const std::string& hook,
                const std::optional<std::string>& endpoint);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_USER_VIEW_H_
