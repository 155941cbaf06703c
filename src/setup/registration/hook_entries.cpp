// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/hook_entries.h"

#include <algorithm>

#include "setup/registration/entry_view.h"
#include "text/utf8.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kVersionMember = "version";
constexpr int kFileVersion = 1;
constexpr std::string_view kEveryTool = "*";
constexpr std::string_view kCannotEdit = "holds our entries in a shape this tool cannot edit";

std::size_t IndexOf(const std::vector<JsonMember>& members, const JsonMember& member) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].key.begin == member.key.begin) return i;
  }
  return members.size();
}

bool All(const std::vector<bool>& marks) {
  return std::all_of(marks.begin(), marks.end(), [](bool x) { return x; });
}

// Whether a remove may take out the container at `path` when it leaves it
// empty: always without a record (`made` null), else when install made it.
bool MayCollapse(const std::vector<MemberPath>* made, const MemberPath& path) {
  return made == nullptr || std::find(made->begin(), made->end(), path) != made->end();
}

// Deletes whole hook objects, the groups left empty by that, and with
// `collapse` the event list and then the "hooks" object when they are left
// empty too and `made` allows it.
void DeleteHooks(const View& view, const Host& host, const std::vector<const Hook*>& doomed,
                 bool collapse, const std::vector<MemberPath>* made, std::vector<Edit>& edits) {
  if (doomed.empty()) return;
  std::vector<bool> list_gone(view.list.size(), false);
  if (host.setup.layout == Layout::kNested) {
    for (std::size_t g = 0; g < view.groups.size(); ++g) {
      const Group& group = view.groups[g];
      std::vector<bool> gone(group.elements.size(), false);
      bool any = false;
      for (const Hook* hook : doomed) {
        if (hook->group == g) gone[*hook->index] = any = true;
      }
      if (!any) continue;
      if (All(gone)) {
        list_gone[g] = true;
      } else {
        DeleteItems(view, *group.hooks, ItemSpans(group.elements), gone, edits);
      }
    }
  } else {
    for (const Hook* hook : doomed) list_gone[hook->group] = true;
  }
  if (std::none_of(list_gone.begin(), list_gone.end(), [](bool x) { return x; })) return;
  MemberPath list_path;
  if (view.hooks_member) list_path.push_back(view.hooks_member->name);
  list_path.push_back(view.event->name);
  if (!All(list_gone) || !collapse || !MayCollapse(made, list_path)) {
    DeleteItems(view, view.event->value, ItemSpans(view.list), list_gone, edits);
    return;
  }
  std::vector<bool> events_gone(view.events_members.size(), false);
  events_gone[IndexOf(view.events_members, *view.event)] = true;
  const bool map_empties = view.events_members.size() == 1;
  if (map_empties && view.hooks_member && MayCollapse(made, {view.hooks_member->name})) {
    std::vector<bool> root_gone(view.root_members.size(), false);
    root_gone[IndexOf(view.root_members, *view.hooks_member)] = true;
    DeleteItems(view, *view.scanned.root, ItemSpans(view.root_members), root_gone, edits);
    return;
  }
  DeleteItems(view, *view.events, ItemSpans(view.events_members), events_gone, edits);
}

Node NewCommand(const Host& host, std::string_view command) {
  Node hook = Node::Object();
  if (host.setup.typed) hook.Add(kTypeMember, Node::String(kCommandType));
  hook.Add(host.setup.command_member, Node::String(command));
  if (!host.setup.timeout_member.empty()) {
    hook.Add(host.setup.timeout_member, Node::Number(host.setup.timeout));
  }
  return hook;
}

Node NewEntry(const Host& host, std::string_view command) {
  if (host.setup.layout != Layout::kNested) return NewCommand(host, command);
  return Node::Object()
      .Add(kMatcherMember, Node::String(kEveryTool))
      .Add(kHooksMember, Node::Array({NewCommand(host, command)}));
}

// The members a file without a hooks object gets.
std::vector<Item> NewEventsItems(const View& view, const Host& host, const Node& entry) {
  std::vector<Item> items;
  const std::string event(host.setup.event);
  if (!host.setup.events_under_hooks) {
    items.push_back({event, Node::Array({entry})});
    return items;
  }
  const bool has_version =
      std::any_of(view.root_members.begin(), view.root_members.end(),
                  [](const JsonMember& member) { return member.name == kVersionMember; });
  if (host.setup.versioned && !has_version) {
    items.push_back({std::string(kVersionMember), Node::Number(kFileVersion)});
  }
  items.push_back({std::string(kHooksMember), Node::Object().Add(event, Node::Array({entry}))});
  return items;
}

Edit AppendEntry(const View& view, const Host& host, const Style& style, std::string_view command) {
  const Node entry = NewEntry(host, command);
  if (view.event) {
    return AppendItems(view, style, view.event->value, ItemSpans(view.list),
                       {{std::nullopt, entry}});
  }
  if (view.events && view.hooks_member) {
    return AppendItems(view, style, *view.events, ItemSpans(view.events_members),
                       {{std::string(host.setup.event), Node::Array({entry})}});
  }
  return AppendItems(view, style, *view.scanned.root, ItemSpans(view.root_members),
                     NewEventsItems(view, host, entry));
}

bool GroupIsOurs(const View& view, std::size_t group) {
  std::size_t ours = 0;
  for (const Hook& hook : view.hooks) {
    if (hook.group == group && hook.wholly_ours) ++ours;
  }
  return ours == view.groups[group].elements.size();
}

// The entry of ours to keep: the first one the host runs (whose members of
// ours may be updated even when another program's member sits beside them),
// else the first that is wholly ours.
const Hook* EntryToKeep(const View& view) {
  for (const Hook& hook : view.hooks) {
    if (hook.run && !hook.type_wrong && !hook.matcher_wrong) return &hook;
  }
  for (const Hook& hook : view.hooks) {
    if (hook.wholly_ours) return &hook;
  }
  return nullptr;
}

// Makes the kept entry one the host runs with the command line; false when
// it has to go and a new entry take its place.
bool Refresh(const View& view, const Host& host, const Hook& keep, std::string_view command,
             std::vector<Edit>& edits) {
  const std::string_view text = view.text;
  if (keep.matcher_wrong) {
    if (!GroupIsOurs(view, keep.group)) return false;
    edits.push_back({view.groups[keep.group].matcher->value.span, QuoteJsonString(kEveryTool)});
  }
  if (!keep.run || keep.type_wrong) {
    const bool multiline = Text(text, keep.value.span).find('\n') != std::string_view::npos;
    edits.push_back({keep.value.span, Render(NewCommand(host, command), DetectStyle(view),
                                             LineIndent(text, keep.value.span.begin), multiline)});
    return true;
  }
  for (const std::size_t i : keep.ours) {
    const JsonMember& member = keep.members[i];
    if (RunsMember(host, member.name) && *StringValue(text, &member) != command) {
      edits.push_back({member.value.span, QuoteJsonString(command)});
    }
  }
  return true;
}

}  // namespace

EntryScan FindEntries(std::string_view text, const Host& host, std::string_view hook_path) {
  EntryScan scan;
  const View view = ReadView(text, host, hook_path);
  scan.problem = view.problem;
  if (!scan.problem.empty()) return scan;
  for (const Hook& hook : view.hooks) scan.entries.push_back({hook.command, hook.reason});
  return scan;
}

EditResult InstallEntry(std::string_view text, const Host& host, const Invocation& invocation) {
  EditResult result;
  const std::string_view command = invocation.command;
  if (!utf8::IsValid(command)) {
    result.problem = "the command line is not valid UTF-8";
    return result;
  }
  const View view = ReadView(text, host, invocation.hook);
  result.problem = view.problem;
  if (!result.problem.empty()) return result;
  const Style style = DetectStyle(view);
  if (!view.scanned.root) {
    result.text = NewDocument(view, style, NewEventsItems(view, host, NewEntry(host, command)));
    return result;
  }
  result.found = view.hooks.size();
  const Hook* keep = EntryToKeep(view);
  result.updated = keep != nullptr;
  std::vector<Edit> edits;
  std::vector<const Hook*> doomed;
  bool append = keep == nullptr;
  if (keep != nullptr && !Refresh(view, host, *keep, command, edits)) {
    doomed.push_back(keep);
    append = true;
  }
  for (const Hook& hook : view.hooks) {
    if (&hook != keep && hook.wholly_ours) doomed.push_back(&hook);
  }
  DeleteHooks(view, host, doomed, false, nullptr, edits);
  if (append) edits.push_back(AppendEntry(view, host, style, command));
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (!edited) {
    result.problem = kCannotEdit;
    return result;
  }
  result.text = *edited;
  // What the host makes of the entry now, read as status reads it.
  for (const FoundEntry& entry : FindEntries(result.text, host, invocation.hook).entries) {
    if (entry.command == command) {
      result.inactive = entry.inactive;
      break;
    }
  }
  return result;
}

EditResult RemoveEntries(std::string_view text, const Host& host, std::string_view hook_path,
                         const std::vector<MemberPath>* made) {
  EditResult result;
  const View view = ReadView(text, host, hook_path);
  result.problem = view.problem;
  result.text = text;
  if (!result.problem.empty() || view.hooks.empty()) return result;
  result.found = view.hooks.size();
  std::vector<Edit> edits;
  std::vector<const Hook*> doomed;
  for (const Hook& hook : view.hooks) {
    if (hook.wholly_ours) {
      doomed.push_back(&hook);
      continue;
    }
    std::vector<bool> gone(hook.members.size(), false);
    for (const std::size_t i : hook.ours) gone[i] = true;
    DeleteItems(view, hook.value, ItemSpans(hook.members), gone, edits);
  }
  DeleteHooks(view, host, doomed, true, made, edits);
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (!edited) {
    result.problem = kCannotEdit;
    return result;
  }
  result.text = *edited;
  return result;
}

}  // namespace ostrel::setup
