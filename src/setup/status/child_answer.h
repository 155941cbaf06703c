// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_CHILD_ANSWER_H_
#define OSTREL_SETUP_STATUS_CHILD_ANSWER_H_

#include <functional>
#include <string>

// A question answered in a child process, so that the child may take on
// another user's ids for good (identity.h) and let the kernel's permission
// checks decide what it can see, while status itself stays root.
namespace ostrel::setup {

struct ChildAnswer {
  std::string text;     // what `look` returned in the child
  std::string problem;  // why no child could be run; empty when one was
};

// Runs `look` in a child process and hands back the text it returned.
ChildAnswer AskChild(const std::function<std::string()>& look);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_CHILD_ANSWER_H_
