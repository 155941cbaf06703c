// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_PROCESS_RUN_PROCESS_H_
#define OSTREL_PROCESS_RUN_PROCESS_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Runs a program with the given arguments and standard input bytes and
// captures its standard output, standard error and exit status. Input and
// output are pumped together through poll, so big inputs never deadlock.
namespace ostrel::process {

struct ProcessResult {
  std::string out;
  std::string err;
  bool started = false;    // the program was spawned
  bool exited = false;     // ended by exit, not by a signal
  bool timed_out = false;  // killed at the time limit
  // With own_group: processes of the program's group were still there when
  // it exited, and were killed (at the limit the whole group is killed).
  bool left_running = false;
  bool out_cut = false;  // standard output went past output_cap and was cut there
  bool err_cut = false;  // likewise for standard error
  int status = -1;       // exit status, or the signal number when !exited
  std::string problem;   // why it could not be started, when it was not
};

struct ProcessOptions {
  // The read end of standard output is closed before the program runs, so
  // its first write meets a closed pipe.
  bool close_stdout = false;
  bool close_stderr = false;  // likewise for standard error
  // "NAME=value" entries put before the inherited environment.
  std::vector<std::string> environment;
  // The program is killed when it runs longer than this.
  std::chrono::milliseconds limit{30000};
  // The program runs in a process group of its own, which the limit covers:
  // the run ends when the program exits (or at the limit), and whatever of
  // its group is still there then is killed, even when it holds the output
  // open. Without it, the run lasts until the output is closed.
  bool own_group = false;
  // The bytes kept of each output stream; what comes after is read and
  // dropped. 0 keeps everything.
  std::size_t output_cap = 0;
};

// `program` is a path, or a name looked up in PATH. SIGPIPE is ignored in
// the calling process from then on, so that a program that leaves its input
// unread does not end the caller; the program starts with its default action.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         std::string_view input, const ProcessOptions& options = {});

}  // namespace ostrel::process

#endif  // OSTREL_PROCESS_RUN_PROCESS_H_
