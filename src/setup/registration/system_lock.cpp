// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/system_lock.h"

#include <algorithm>
#include <optional>

#include "setup/json/edit.h"
#include "setup/registration/edit_file.h"
#include "setup/registration/system_scope.h"
#include "setup/registration/toml_switch.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOnTheWay = "on the way to the lock";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kBlanks = " \t\r\n";

JsonSyntax SyntaxOf(const Host& host) { return {.comments = host.setup.comments}; }

// The host's bypass variables, which a list lock names.
std::vector<std::string> VariableNames(const Host& host) {
  std::vector<std::string> names;
  if (const HostSwitches* row = FindHostSwitches(host.id)) {
    for (const BypassVariable& variable : row->variables) names.emplace_back(variable.name);
  }
  return names;
}

// The member at `path`, or why the way to it cannot be read soundly.
FoundMember At(const Document& document, const MemberPath& path) {
  return FindMember(document, path, kOnTheWay);
}

// The strings of a list, by their place; an element that is not a string
// has none.
std::vector<std::optional<std::string>> ListStrings(const Document& document,
                                                    const JsonValue& list) {
  std::vector<std::optional<std::string>> strings;
  for (const JsonValue& element : ArrayElements(document.scanned, list)) {
    strings.push_back(element.kind == JsonKind::kString
                          ? std::optional(DecodeJsonString(Text(document.text, element.span)))
                          : std::nullopt);
  }
  return strings;
}

bool Lists(const std::vector<std::optional<std::string>>& strings, const std::string& name) {
  return std::find(strings.begin(), strings.end(), std::optional(name)) != strings.end();
}

LockEdit Problem(std::string problem) {
  LockEdit edit;
  edit.problem = std::move(problem);
  return edit;
}

// The edit's text once the edits are made.
LockEdit Made(std::string_view text, const PathEdit& change, LockEdit edit) {
  if (!change.problem.empty()) return Problem(change.problem);
  const std::optional<std::string> after = Apply(text, change.edits);
  if (!after) return Problem("the lock's edits overlap");
  edit.changed = *after != text;
  edit.text = *after;
  return edit;
}

LockEdit AddJsonLock(const Host& host, const SystemLock& lock, std::string_view text) {
  const Document document = ReadDocument(text, SyntaxOf(host));
  if (!document.problem.empty()) return Problem(document.problem);
  const MemberPath path = LockSetting(lock);
  const FoundMember found = At(document, path);
  if (!found.problem.empty()) return Problem(found.problem);
  LockEdit edit;
  edit.made.setting = path;
  PathEdit change;
  if (!lock.variables) {
    if (found.member) {
      const std::string_view was = Text(text, found.member->value.span);
      if (was == lock.value) return {.text = std::string(text)};
      edit.made.was = std::string(was);
    }
    return Made(text, Modify(document, path, Node::Written(lock.value)), std::move(edit));
  }
  const std::vector<std::string> names = VariableNames(host);
  if (!found.member) {
    // A new list replaces the host's default one: it starts with its items.
    std::vector<std::string> listed(lock.list_defaults.begin(), lock.list_defaults.end());
    for (const std::string& name : names) {
      if (std::find(listed.begin(), listed.end(), name) == listed.end()) listed.push_back(name);
    }
    std::vector<Node> items;
    for (const std::string& name : listed) items.push_back(Node::String(name));
    edit.made.items = listed;
    return Made(text, Modify(document, path, Node::Array(std::move(items))), std::move(edit));
  }
  const JsonValue& list = found.member->value;
  if (list.kind != JsonKind::kArray) return Problem(Quoted(lock.member) + " is not a list");
  const std::vector<std::optional<std::string>> strings = ListStrings(document, list);
  std::vector<Item> items;
  for (const std::string& name : names) {
    if (Lists(strings, name)) continue;
    items.push_back({std::nullopt, Node::String(name)});
    edit.made.items.push_back(name);
  }
  if (items.empty()) return {.text = std::string(text)};
  change.edits.push_back(AppendItems(document, DetectStyle(document), list,
                                     ItemSpans(ArrayElements(document.scanned, list)), items));
  return Made(text, change, std::move(edit));
}

// Deletes the containers of `made` on the setting's path, deepest first,
// that are left empty.
LockEdit DropEmptied(const Host& host, const MemberPath& path, const std::vector<MemberPath>& made,
                     LockEdit edit) {
  for (std::size_t size = path.size(); size > 0 && edit.problem.empty(); --size) {
    const MemberPath container(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(size));
    if (!Holds(made, container)) continue;
    const std::string text = edit.text;
    const Document document = ReadDocument(text, SyntaxOf(host));
    const FoundMember found = At(document, container);
    if (!found.member) continue;
    const JsonValue& value = found.member->value;
    const bool empty =
        (value.kind == JsonKind::kObject || value.kind == JsonKind::kArray) && value.count == 0;
    if (!empty) break;
    edit = Made(text, Delete(document, container), std::move(edit));
  }
  return edit;
}

LockEdit TakeOutJsonLock(const Host& host, const SystemLock& lock, std::string_view text,
                         const MadeLock& made, const std::vector<MemberPath>& containers) {
  const Document document = ReadDocument(text, SyntaxOf(host));
  if (!document.problem.empty()) return Problem(document.problem);
  const MemberPath path = LockSetting(lock);
  const FoundMember found = At(document, path);
  if (!found.problem.empty()) return Problem(found.problem);
  // A setting changed since install is the administrator's now.
  if (!found.member) return {.text = std::string(text)};
  LockEdit edit;
  if (!lock.variables) {
    if (Text(text, found.member->value.span) != lock.value) return {.text = std::string(text)};
    edit = Made(
        text, made.was ? Modify(document, path, Node::Written(*made.was)) : Delete(document, path),
        std::move(edit));
  } else {
    const JsonValue& list = found.member->value;
    if (list.kind != JsonKind::kArray) return {.text = std::string(text)};
    const std::vector<std::optional<std::string>> strings = ListStrings(document, list);
    std::vector<bool> gone(strings.size(), false);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      gone[i] = strings[i] &&
                std::find(made.items.begin(), made.items.end(), *strings[i]) != made.items.end();
    }
    PathEdit change;
    DeleteItems(document, list, ItemSpans(ArrayElements(document.scanned, list)), gone,
                change.edits);
    edit = Made(text, change, std::move(edit));
  }
  if (!edit.problem.empty()) return edit;
  const bool changed = edit.changed;
  edit = DropEmptied(host, path, containers, std::move(edit));
  edit.changed = edit.changed || changed;
  return edit;
}

bool ValueIsTrue(const SystemLock& lock) { return lock.value == kTrue; }

LockEdit AddTomlLock(const SystemLock& lock, std::string_view text) {
  const TomlEdit toml = SetTomlBoolean(text, lock.object, lock.member, ValueIsTrue(lock));
  if (!toml.problem.empty()) return Problem(toml.problem);
  LockEdit edit{.text = toml.text, .changed = toml.changed};
  edit.made.setting = LockSetting(lock);
  if (toml.changed && toml.was) edit.made.was = std::string(*toml.was ? kTrue : kFalse);
  if (toml.made_table) edit.containers.push_back({std::string(lock.object)});
  return edit;
}

LockEdit TakeOutTomlLock(const SystemLock& lock, std::string_view text, const MadeLock& made,
                         const std::vector<MemberPath>& containers) {
  std::optional<bool> was;
  if (made.was) was = *made.was == kTrue;
  const TomlEdit toml = UnsetTomlBoolean(text, lock.object, lock.member, ValueIsTrue(lock), was,
                                         Holds(containers, {std::string(lock.object)}));
  if (!toml.problem.empty()) return Problem(toml.problem);
  return {.text = toml.text, .changed = toml.changed};
}

}  // namespace

std::span<const SystemLock> LocksOf(const Host& host) {
  const HostSwitches* row = FindHostSwitches(host.id);
  return row == nullptr ? std::span<const SystemLock>() : row->locks;
}

MemberPath LockSetting(const SystemLock& lock) {
  // A TOML lock's object is one [table], whose name may hold dots.
  if (lock.toml) return {std::string(lock.object), std::string(lock.member)};
  return DottedPath(lock.object, lock.member);
}

std::string LockName(const SystemLock& lock) {
  std::string name;
  for (const std::string& key : LockSetting(lock)) {
    if (!name.empty()) name += '.';
    name += key;
  }
  return name;
}

fs::path LockFile(const Host& host, const SystemLock& lock, const fs::path& system_file) {
  if (lock.file == host.setup.system.file) return system_file;
  return system_file.parent_path() / lock.file;
}

bool LockHeld(const Host& host, const SystemLock& lock, std::string_view text) {
  if (lock.toml) return TomlBoolean(text, lock.object, lock.member) == ValueIsTrue(lock);
  const Document document = ReadDocument(text, SyntaxOf(host));
  if (!document.problem.empty()) return false;
  const FoundMember found = At(document, LockSetting(lock));
  if (!found.member) return false;
  const JsonValue& value = found.member->value;
  if (!lock.variables) return Text(text, value.span) == lock.value;
  if (value.kind != JsonKind::kArray) return false;
  const std::vector<std::optional<std::string>> strings = ListStrings(document, value);
  const std::vector<std::string> names = VariableNames(host);
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return Lists(strings, name); });
}

bool LockInFile(const Host& host, const SystemLock& lock, const fs::path& system_file) {
  const FileText text = ReadFileText(LockFile(host, lock, system_file));
  return text.exists && text.problem.empty() && LockHeld(host, lock, text.text);
}

bool LockInPlace(const Host& host, const SystemLock& lock, const Places& places) {
  const HostFile system = FindSystemFile(host, places);
  return system.path && LockInFile(host, lock, *system.path);
}

bool LockHoldsAgainst(const SystemLock& lock, LockHolds kind) {
  return lock.holds == LockHolds::kEverySwitch || lock.holds == kind;
}

LockEdit AddLock(const Host& host, const SystemLock& lock, std::string_view text) {
  return lock.toml ? AddTomlLock(lock, text) : AddJsonLock(host, lock, text);
}

LockEdit TakeOutLock(const Host& host, const SystemLock& lock, std::string_view text,
                     const MadeLock& made, const std::vector<MemberPath>& containers) {
  return lock.toml ? TakeOutTomlLock(lock, text, made, containers)
                   : TakeOutJsonLock(host, lock, text, made, containers);
}

Outcome WriteLock(const Host& host, const SystemLock& lock, const fs::path& file,
                  const EditOptions& options, MadeInFile* made) {
  const std::string name = LockName(lock);
  LockEdit last;
  Outcome outcome = EditFile(file, options, [&](const FileText& current) {
    last = AddLock(host, lock, current.text);
    if (!last.problem.empty())
      return Refused(file, "cannot write the lock " + name + ": " + last.problem);
    if (!last.changed) return NothingToDo("lock " + name + " in place", file);
    EditPlan plan;
    plan.after = last.text;
    plan.done = "locked: " + name + " in " + file.string() + "\n";
    return plan;
  });
  if (made != nullptr && outcome.status == kExitOk && last.changed) {
    made->locks.push_back(last.made);
    for (MemberPath& container : last.containers) {
      if (!Holds(made->containers, container)) made->containers.push_back(std::move(container));
    }
  }
  return outcome;
}

Outcome RemoveLock(const Host& host, const SystemLock& lock, const fs::path& file,
                   const EditOptions& options, const MadeInFile* made) {
  const MadeLock* written = made == nullptr ? nullptr : LockMadeIn(*made, LockSetting(lock));
  if (written == nullptr) return {};
  const std::string name = LockName(lock);
  return EditFile(file, options, [&](const FileText& current) {
    EditPlan plan;
    if (!current.exists) {
      plan.final = Outcome{};
      return plan;
    }
    const LockEdit edit = TakeOutLock(host, lock, current.text, *written, made->containers);
    if (!edit.problem.empty()) {
      return Refused(file, "cannot take out the lock " + name + ": " + edit.problem);
    }
    if (!edit.changed) {
      plan.final = Outcome{};
      plan.final->out =
          "lock " + name + " changed since install, left as it is: " + file.string() + "\n";
      return plan;
    }
    plan.done = "lock taken out: " + name + " in " + file.string() + "\n";
    // A file install made for its locks alone goes once they are out.
    if (made->file && edit.text.find_first_not_of(kBlanks) == std::string::npos) {
      plan.remove_file = true;
      plan.done += "removed: " + file.string() + "\n";
      return plan;
    }
    plan.after = edit.text;
    return plan;
  });
}

}  // namespace ostrel::setup
