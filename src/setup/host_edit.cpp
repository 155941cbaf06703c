// SPDX-License-Identifier: Apache-2.0
#include "setup/host_edit.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cmdline/options.h"
#include "setup/files/identity.h"
#include "setup/files/settings_file.h"
#include "setup/files/tree_path.h"
#include "setup/registration/hook_program.h"
#include "setup/registration/places.h"
#include "setup/registration/registration.h"
#include "setup/registration/system_lock.h"
#include "setup/registration/system_scope.h"
#include "setup/status/endpoint_probe.h"
#include "text/utf8.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTrustedFolderNote =
    "note: the host reads a project's hooks only in a folder it trusts.";
constexpr std::string_view kUnrecordedWarning =
    "warning: no locks written: the registration there is an older version's, with no record "
    "of what install made, so remove could not take them out; remove it and install again to "
    "lock it\n";

// The program as it was started, absolute but with links kept, so that a
// link in a bin folder leads to the hook beside the link.
std::optional<fs::path> OwnPath(std::string_view argv0, const Places& places) {
  std::error_code error;
  if (argv0.find('/') != std::string_view::npos) {
    const fs::path path = fs::absolute(fs::path(argv0), error);
    if (error) return std::nullopt;
    return path.lexically_normal();
  }
  std::string_view folders = places.search_path;
  while (!folders.empty()) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    if (folder.empty()) continue;
    const fs::path candidate = fs::absolute(fs::path(folder) / argv0, error);
    if (!error && access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  return std::nullopt;
}

std::optional<fs::path> HookPath(const Options& options, std::string_view argv0,
                                 const Places& places) {
  std::error_code error;
  if (options.hook) {
    const fs::path path = fs::absolute(fs::path(*options.hook), error);
    if (error) return std::nullopt;
    return path.lexically_normal();
  }
  const std::optional<fs::path> own = OwnPath(argv0, places);
  if (!own) return std::nullopt;
  return own->parent_path() / cmdline::kHookProgram;
}

// Why the hook's path cannot go into a host's file; empty when it can.
std::string HookPathProblem(const fs::path& hook) {
  if (hook.filename() != cmdline::kHookProgram) {
    return "--hook must name the hook program " + std::string(cmdline::kHookProgram) + ", not \"" +
           hook.filename().string() + "\"";
  }
  if (!utf8::IsValid(hook.native())) {
    return "the hook's path is not valid UTF-8, which a host's settings file cannot hold: "
           "give a path that is with --hook";
  }
  return {};
}

// What to change when the hook is not where the install looks for it.
std::string HookFix(const Options& options, const fs::path& system_root) {
  if (!options.hook) return "give the hook's path with --hook";
  if (system_root.empty()) return "change --hook to the installed hook's path";
  return "--hook is the hook's path on the machine, and it is looked for under --root " +
         system_root.string() + ": install the hook into that tree first, or change --hook";
}

// The warning line for an endpoint where nothing accepts connections; empty
// when something does. The registration is written either way: the agent may
// simply not be started yet.
std::string ListenerWarning(std::string_view endpoint) {
  const std::string refusal = ProbeEndpoint(endpoint);
  if (refusal.empty()) return {};
  std::string line(kProgram);
  line.append("warning: nothing accepts connections at ").append(endpoint);
  line.append(" (").append(refusal).append("); calls run unchecked until the agent listens there");
  return line.append(": start it, or install again with the right --endpoint\n");
}

// The second step's outcome after the first's, unless the first failed.
Outcome Then(const Outcome& first, Outcome second) {
  if (first.status != kExitOk) return first;
  second.changed = second.changed || first.changed;
  second.out = first.out + second.out;
  second.err = first.err + second.err;
  return second;
}

Outcome RefusedWith(std::string_view text) {
  Outcome outcome;
  outcome.status = kExitRefused;
  outcome.err.append(kProgram).append(text).append("\n");
  return outcome;
}

// What was there before a system-scope install: the files it edits and the
// folders it would make. `recorded` is false for a registration that an
// older version made without a record, which remove then treats as before.
struct Before {
  std::vector<std::pair<fs::path, FileText>> files;
  std::vector<fs::path> missing;  // as the machine sees them
  bool recorded = true;
};

// Whether the host's system registration in `file` is an older version's,
// made without a record of what install made: remove takes it out as
// before, and could not take out a lock written over it.
bool UnrecordedRegistration(const Host& host, const fs::path& file, const fs::path& root) {
  return !ReadInstallRecord(host, root).record && !FindRegistration(host, file).entries.empty();
}

Before LookBefore(const Host& host, const fs::path& file, std::vector<fs::path> also,
                  const fs::path& root) {
  Before before;
  also.insert(also.begin(), file);
  for (const fs::path& path : also) {
    const bool seen = std::any_of(before.files.begin(), before.files.end(),
                                  [&](const auto& looked) { return looked.first == path; });
    if (seen) continue;
    before.files.emplace_back(path, ReadFileText(path));
    for (fs::path& folder : MissingFolders(path, root)) {
      if (std::find(before.missing.begin(), before.missing.end(), folder) == before.missing.end()) {
        before.missing.push_back(std::move(folder));
      }
    }
  }
  before.recorded = !UnrecordedRegistration(host, file, root);
  return before;
}

// Records what the install made: files, folders and containers that were
// not there before and are now, and what the locks wrote (`locked`).
Outcome Record(const Host& host, const Before& before, const InstallRecord& locked,
               const fs::path& root, bool root_owned) {
  if (!before.recorded) return {};
  InstallRecord made;
  for (const auto& [path, was] : before.files) {
    const FileText now = ReadFileText(path);
    if (!now.exists) continue;
    made.files.push_back(
        {.path = OnMachine(path, root),
         .file = !was.exists,
         .containers = AddedContainers(was.text, now.text, {.comments = host.setup.comments})});
  }
  std::error_code error;
  for (const fs::path& folder : before.missing) {
    if (fs::is_directory(fs::symlink_status(InTree(folder, root), error))) {
      made.folders.push_back(folder);
    }
  }
  made = Merged(std::move(made), locked);
  if (const std::string problem = RecordInstall(host, root, made, root_owned); !problem.empty()) {
    return RefusedWith(
        "registered, but what install made could not be recorded, so remove "
        "may leave it: " +
        problem);
  }
  return {};
}

// Removes a system registration: with the host's record, exactly what
// install made (the file, the containers and the folders, when left
// empty), and then the record; without one (an older version's install),
// a file holding just what install writes and the folders left empty.
Outcome RemoveSystem(const Host& host, const fs::path& file,
                     const std::optional<fs::path>& list_file, const Options& options,
                     const EditOptions& edit, const fs::path& root,
                     std::vector<std::string>& locks) {
  const RecordRead read = ReadInstallRecord(host, root);
  Outcome warning;
  if (!read.problem.empty()) {
    warning.err.append(kProgram).append("warning: the record of what install made is not used: ");
    warning.err.append(read.problem).append("\n");
  }
  const auto made_in = [&](const fs::path& path) {
    return read.record ? MadeIn(*read.record, OnMachine(path, root)) : nullptr;
  };
  // The locks first: a file install made goes with the registration once
  // nothing else is left in it.
  Outcome outcome = warning;
  for (const SystemLock& lock : LocksOf(host)) {
    if (outcome.status != kExitOk) break;
    const fs::path lock_file = LockFile(host, lock, file);
    if (const std::string problem = SystemFileProblem(lock_file, root); !problem.empty()) {
      return Then(outcome, RefusedWith(problem));
    }
    const Outcome taken_out = RemoveLock(host, lock, lock_file, edit, made_in(lock_file));
    if (taken_out.status == kExitOk && taken_out.changed) locks.push_back(LockName(lock));
    outcome = Then(outcome, taken_out);
  }
  if (list_file) outcome = Then(outcome, UnlistPlugin(host, *list_file, edit, made_in(*list_file)));
  outcome = Then(outcome, Remove(host, file, edit, {}, made_in(file)));
  if (options.dry_run || outcome.status != kExitOk) return outcome;
  if (!read.record) {
    outcome.out += RemoveEmptyFolders(host, file, root);
    if (list_file) outcome.out += RemoveEmptyFolders(host, *list_file, root);
    return outcome;
  }
  const Forgotten forgotten = ForgetInstall(host, root, edit.root_owned);
  outcome.out += forgotten.report;
  if (!forgotten.problem.empty()) {
    return Then(outcome, RefusedWith("the record of what install made could not be deleted: " +
                                     forgotten.problem));
  }
  return outcome;
}

// Writes the host's locks beside its system file, and keeps what each wrote
// in `locked` and the names of those written in `locks`.
Outcome WriteLocks(const Host& host, const fs::path& file, const EditOptions& edit,
                   const fs::path& root, InstallRecord& locked, std::vector<std::string>& locks) {
  Outcome outcome;
  for (const SystemLock& lock : LocksOf(host)) {
    const fs::path lock_file = LockFile(host, lock, file);
    if (const std::string problem = SystemFileProblem(lock_file, root); !problem.empty()) {
      return Then(outcome, RefusedWith(problem));
    }
    MadeInFile made{.path = OnMachine(lock_file, root)};
    const Outcome written = WriteLock(host, lock, lock_file, edit, &made);
    if (written.status == kExitOk && written.changed) locks.push_back(LockName(lock));
    outcome = Then(outcome, written);
    if (outcome.status != kExitOk) return outcome;
    locked = Merged(std::move(locked), {.files = {std::move(made)}, .folders = {}});
  }
  return outcome;
}

// The files of the host's locks beside its system file.
std::vector<fs::path> LockFiles(const Host& host, const fs::path& file) {
  std::vector<fs::path> files;
  for (const SystemLock& lock : LocksOf(host)) files.push_back(LockFile(host, lock, file));
  return files;
}

}  // namespace

// The hosts an install or remove edits: the one asked for, or with --host
// all those the scope applies to, in table order: under the system scope
// every host with a system layer, so that an agent installed later is
// covered from its first start; else every host set up for this user (and
// for a project, every host that reads a project's hooks).
std::vector<Host> HostsToEdit(const Options& options, const Places& places) {
  if (!options.all_hosts) return {*FindHost(options.host)};
  std::vector<Host> hosts;
  for (const Host& host : Hosts()) {
    const bool applies = options.scope == Scope::kSystem
                             ? !host.setup.system.folder.empty()
                             : IsSetUp(host, places) && (options.scope != Scope::kProject ||
                                                         !host.setup.project_file.empty());
    if (applies) hosts.push_back(host);
  }
  return hosts;
}

// Installs the hook for one host, or removes it.
HostEdit EditHost(const Host& listed, const Options& options, const Places& places,
                  std::string_view argv0) {
  const bool system = options.scope == Scope::kSystem;
  const fs::path& system_root = places.system_root;
  const EditOptions edit{.dry_run = options.dry_run,
                         .root_owned = system && RunsAsRoot(),
                         .remove_made_files = system};
  const Host host = system ? SystemHost(listed) : listed;
  HostEdit result;
  result.host = listed.id;
  result.scope = options.scope;
  Outcome& outcome = result.outcome;
  const HostFile file = FindHostFile(host, options.scope, places);
  if (!file.path) {
    outcome = RefusedWith(file.problem);
    return result;
  }
  result.file = file.path;
  // Root edits another user's file as that user, so that it can do nothing
  // there that the user could not. What the system scope writes is root's,
  // whoever owns the tree it is written into.
  if (const std::string problem =
          system ? std::string()
                 : ActAsOwnerOf(OwnerFolder(host, options.scope, places, *file.path));
      !problem.empty()) {
    outcome = RefusedWith(problem);
    return result;
  }
  // A plugin host that loads only the plugins its configuration names gets
  // the plugin named there after it is written, and unnamed before it goes.
  const std::optional<fs::path> list_file =
      system ? PluginListFile(host, system_root) : std::nullopt;
  // A record where another user could have written it is not used by
  // remove (which warns), and install writes none there.
  const std::optional<fs::path> record_file = system && options.command != Command::kRemove
                                                  ? std::optional(RecordFile(host, system_root))
                                                  : std::nullopt;
  for (const std::optional<fs::path>& written : {file.path, list_file, record_file}) {
    if (!system || !written) continue;
    if (const std::string problem = SystemFileProblem(*written, system_root); !problem.empty()) {
      outcome = RefusedWith(problem);
      return result;
    }
  }
  if (options.command == Command::kRemove) {
    outcome =
        system ? RemoveSystem(host, *file.path, list_file, options, edit, system_root, result.locks)
               : Remove(host, *file.path, edit);
    return result;
  }

  const std::optional<fs::path> hook = HookPath(options, argv0, places);
  if (!hook) {
    outcome = RefusedWith("cannot tell where qz-ostrel-hook is: give its path with --hook");
    return result;
  }
  if (const std::string problem = HookPathProblem(*hook); !problem.empty()) {
    outcome = RefusedWith(problem);
    return result;
  }
  // Under --root the hook is where the tree being built holds it.
  const fs::path installed = system_root.empty() ? *hook : ResolveInTree(system_root, *hook).path;
  if (const ProgramState state = Inspect(installed); state != ProgramState::kPresent) {
    const std::string what = state == ProgramState::kNotExecutable
                                 ? installed.string() + " is not a program this user can run"
                                 : "no hook program at " + installed.string();
    outcome = RefusedWith(what + ": " + HookFix(options, system_root));
    return result;
  }
  // The one place the hook's command line is built; everything below takes
  // its parts from this value.
  const Invocation invocation = MakeInvocation(hook->string(), host, options.endpoint);
  // Locks go only where install keeps a record, so that remove can take
  // them out again: over an older version's registration, which has none,
  // install says so and writes none.
  const bool unrecorded =
      system && options.lock && UnrecordedRegistration(host, *file.path, system_root);
  const bool lock = system && options.lock && !unrecorded;
  // What is there before, so that what install makes can be recorded.
  std::vector<fs::path> also = lock ? LockFiles(host, *file.path) : std::vector<fs::path>();
  if (list_file) also.push_back(*list_file);
  const std::optional<Before> before =
      system && !options.dry_run ? std::optional(LookBefore(host, *file.path, also, system_root))
                                 : std::nullopt;
  outcome = Install(host, *file.path, invocation, edit);
  if (list_file) outcome = Then(outcome, ListPlugin(host, *list_file, edit));
  // A lock that cannot be written refuses the install, but what was written
  // is recorded all the same, so that remove can take it out.
  InstallRecord locked;
  const Outcome locks = outcome.status == kExitOk && lock
                            ? WriteLocks(host, *file.path, edit, system_root, locked, result.locks)
                            : Outcome{};
  if (before && outcome.status == kExitOk && (outcome.changed || locks.changed)) {
    const Outcome recorded = Record(host, *before, locked, system_root, edit.root_owned);
    outcome = Then(Then(outcome, locks), recorded);
    if (locks.status != kExitOk && recorded.status != kExitOk) outcome.err += recorded.err;
  } else {
    outcome = Then(outcome, locks);
  }
  if (outcome.status == kExitOk && unrecorded)
    outcome.err.append(kProgram).append(kUnrecordedWarning);
  // Under --root the agent runs on the machine being built, not here.
  if (outcome.status == kExitOk && system_root.empty()) {
    outcome.err += ListenerWarning(options.endpoint);
  }
  // A system hook needs no trust from the user, so the note is not for it.
  if (outcome.status == kExitOk && !system) {
    if (!host.setup.note.empty()) outcome.out += std::string(host.setup.note) + "\n";
    if (host.setup.project_trust && options.scope == Scope::kProject) {
      outcome.out += std::string(kTrustedFolderNote) + "\n";
    }
  }
  return result;
}

}  // namespace ostrel::setup
