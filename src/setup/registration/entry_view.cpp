// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/entry_view.h"

#include <algorithm>
#include <array>

#include "setup/registration/hook_command.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kNameMember = "name";
constexpr std::string_view kEnabledMember = kHooksConfigEnabled;
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

// Matchers with which every host that has them runs a hook for every tool
// (docs/hosts.md: each host's section, seen in the version of its row in the
// versions table).
constexpr std::array<std::string_view, 3> kEveryToolMatchers = {"", "*", ".*"};

// Members of an entry that hold a command line (Copilot CLI names it per shell:
// docs/hosts.md, "Copilot CLI and the cloud agent", at the version of its row
// in the versions table).
constexpr std::array<std::string_view, 3> kCommandMembers = {"command", "bash", "powershell"};

const JsonMember* Find(const std::vector<JsonMember>& members, std::string_view name,
                       std::string& problem) {
  return Lookup(members, name, problem, kOnTheWay);
}

bool IsCommandMember(std::string_view name) {
  return std::find(kCommandMembers.begin(), kCommandMembers.end(), name) != kCommandMembers.end();
}

void ReadSwitches(View& view, const Host& host) {
  if (!host.setup.off_switch.empty()) {
    const JsonMember* off = Find(view.root_members, host.setup.off_switch, view.problem);
    if (IsLiteral(view.text, off, kTrue))
      view.host_reason = Quoted(host.setup.off_switch) + " is true";
  }
  if (host.setup.hooks_config.empty()) return;
  const JsonMember* config = Find(view.root_members, host.setup.hooks_config, view.problem);
  if (config == nullptr || config->value.kind != JsonKind::kObject) return;
  const std::vector<JsonMember> members = ObjectMembers(view.scanned, config->value);
  if (IsLiteral(view.text, Find(members, kEnabledMember, view.problem), kFalse)) {
    view.host_reason = Quoted(host.setup.hooks_config) + " has \"enabled\": false";
  }
  const JsonMember* disabled = Find(members, kDisabledMember, view.problem);
  if (disabled == nullptr || disabled->value.kind != JsonKind::kArray) return;
  for (const JsonValue& name : ArrayElements(view.scanned, disabled->value)) {
    if (name.kind == JsonKind::kString) {
      view.disabled.push_back(DecodeJsonString(Text(view.text, name.span)));
    }
  }
}

// Whether the host's configuration turns off the hook of that name or
// command line.
bool IsDisabled(const View& view, std::string_view name) {
  return !name.empty() &&
         std::find(view.disabled.begin(), view.disabled.end(), name) != view.disabled.end();
}

bool CoversEveryTool(std::string_view text, const std::optional<JsonMember>& matcher) {
  if (!matcher) return true;
  const std::optional<std::string> pattern = StringValue(text, &*matcher);
  return pattern && std::find(kEveryToolMatchers.begin(), kEveryToolMatchers.end(), *pattern) !=
                        kEveryToolMatchers.end();
}

// Why the host would not run the hook for every call; empty when it would.
std::string WhyNotRun(View& view, const Host& host, const Hook& hook,
                      const std::optional<JsonMember>& matcher) {
  const std::string& member = hook.members[hook.ours.front()].name;
  if (!hook.run) {
    return "the command line is in " + Quoted(member) + ", which " + std::string(host.id) +
           " does not run";
  }
  if (hook.type_wrong) return "its \"type\" is not \"command\"";
  if (hook.matcher_wrong) {
    return "the matcher " + std::string(Text(view.text, matcher->value.span)) +
           " leaves out tools the hook inspects";
  }
  if (IsDisabled(view, hook.command) ||
      IsDisabled(
          view,
          StringValue(view.text, Find(hook.members, kNameMember, view.problem)).value_or(""))) {
    return "it is listed in " + Quoted(host.setup.hooks_config) + " \"disabled\"";
  }
  return view.host_reason;
}

// Where a hook object sits: its group, its index in a nested group's hooks
// and the group's matcher.
struct Place {
  std::size_t group = 0;
  std::optional<std::size_t> index;
  const std::optional<JsonMember>& matcher;
};

void ReadHook(View& view, const Host& host, std::string_view hook_path, const JsonValue& value,
              const Place& place) {
  if (value.kind != JsonKind::kObject) return;
  Hook hook;
  hook.group = place.group;
  hook.index = place.index;
  hook.value = value;
  hook.members = ObjectMembers(view.scanned, value);
  bool other = false;
  for (std::size_t i = 0; i < hook.members.size(); ++i) {
    const JsonMember& member = hook.members[i];
    if (!IsCommandMember(member.name) || member.value.kind != JsonKind::kString) continue;
    if (!ReadOurCommand(*StringValue(view.text, &member), hook_path)) {
      other = true;
      continue;
    }
    hook.ours.push_back(i);
    if (!hook.run && RunsMember(host, member.name)) hook.run = i;
  }
  if (hook.ours.empty()) return;
  for (const std::string_view name : kCommandMembers) Find(hook.members, name, view.problem);
  const JsonMember* type = Find(hook.members, kTypeMember, view.problem);
  hook.wholly_ours = !other;
  hook.command = *StringValue(view.text, &hook.members[hook.run.value_or(hook.ours.front())]);
  hook.type_wrong = host.setup.typed && StringValue(view.text, type) != std::string(kCommandType);
  hook.matcher_wrong = !CoversEveryTool(view.text, place.matcher);
  hook.reason = WhyNotRun(view, host, hook, place.matcher);
  view.hooks.push_back(std::move(hook));
}

void ReadGroups(View& view, const Host& host, std::string_view hook_path) {
  const std::optional<JsonMember> no_matcher;
  for (std::size_t i = 0; i < view.list.size() && view.problem.empty(); ++i) {
    const JsonValue& element = view.list[i];
    if (host.setup.layout != Layout::kNested) {
      ReadHook(view, host, hook_path, element, {i, std::nullopt, no_matcher});
      continue;
    }
    Group group;
    if (element.kind == JsonKind::kObject) {
      const std::vector<JsonMember> members = ObjectMembers(view.scanned, element);
      const JsonMember* matcher = Find(members, kMatcherMember, view.problem);
      const JsonMember* hooks = Find(members, kHooksMember, view.problem);
      if (matcher != nullptr) group.matcher = *matcher;
      if (hooks != nullptr && hooks->value.kind == JsonKind::kArray) {
        group.hooks = hooks->value;
        group.elements = ArrayElements(view.scanned, hooks->value);
      }
    }
    for (std::size_t j = 0; j < group.elements.size(); ++j) {
      ReadHook(view, host, hook_path, group.elements[j], {i, j, group.matcher});
    }
    view.groups.push_back(std::move(group));
  }
}

}  // namespace

bool RunsMember(const Host& host, std::string_view name) {
  return name == host.setup.command_member ||
         (!host.setup.also_runs.empty() && name == host.setup.also_runs);
}

Document ReadHostDocument(std::string_view text, const Host& host) {
  Document document = ReadDocument(text, JsonSyntax{.comments = host.setup.comments});
  if (document.scanned.code == JsonRefusal::kComments) {
    document.problem += ", which " + std::string(host.id) + " is not known to accept";
  }
  return document;
}

View ReadView(std::string_view text, const Host& host, std::string_view hook_path) {
  View view;
  static_cast<Document&>(view) = ReadHostDocument(text, host);
  if (!view.problem.empty() || !view.scanned.root) return view;
  ReadSwitches(view, host);
  if (host.setup.events_under_hooks) {
    const JsonMember* hooks = Find(view.root_members, kHooksMember, view.problem);
    if (hooks == nullptr || !view.problem.empty()) return view;
    if (hooks->value.kind != JsonKind::kObject) {
      view.problem = Quoted(kHooksMember) + " is not an object";
      return view;
    }
    view.hooks_member = *hooks;
    view.events = hooks->value;
    view.events_members = ObjectMembers(view.scanned, hooks->value);
  } else {
    view.events = *view.scanned.root;
    view.events_members = view.root_members;
  }
  const JsonMember* event = Find(view.events_members, host.setup.event, view.problem);
  if (event == nullptr || !view.problem.empty()) return view;
  if (event->value.kind != JsonKind::kArray) {
    view.problem = Quoted(host.setup.event) + " is not a list";
    return view;
  }
  view.event = *event;
  view.list = ArrayElements(view.scanned, event->value);
  ReadGroups(view, host, hook_path);
  return view;
}

}  // namespace ostrel::setup
