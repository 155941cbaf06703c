// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/hook_entries.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "setup/json/scan.h"
#include "setup/registration/hook_command.h"
#include "text/utf8.h"

namespace ostrel::setup {
namespace {

// Our new entries are built as documents and then written in the file's style.
using Json = nlohmann::ordered_json;

constexpr std::string_view kHooksMember = "hooks";
constexpr std::string_view kVersionMember = "version";
constexpr int kFileVersion = 1;
constexpr std::string_view kMatcherMember = "matcher";
constexpr std::string_view kEveryTool = "*";
constexpr std::string_view kTypeMember = "type";
constexpr std::string_view kCommandType = "command";
constexpr std::string_view kNameMember = "name";
constexpr std::string_view kEnabledMember = "enabled";
constexpr std::string_view kDisabledMember = "disabled";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kIndentBlanks = " \t";
constexpr std::string_view kWhiteSpace = " \t\r\n";

// Matchers with which every host that has them runs a hook for every tool
// (docs/hosts.md: each host's section, seen in the version of its row in the
// versions table).
constexpr std::array<std::string_view, 3> kEveryToolMatchers = {"", "*", ".*"};

// Members of an entry that hold a command line (Copilot CLI names it per shell:
// docs/hosts.md, "Copilot CLI and the cloud agent", at the version of its row
// in the versions table).
constexpr std::array<std::string_view, 3> kCommandMembers = {"command", "bash", "powershell"};

// How the file writes what it holds; what we insert is written the same way.
struct Style {
  std::string eol = "\n";
  std::string unit = "  ";   // one level of indentation
  std::string colon = ": ";  // between a key and its value
  std::string comma = ", ";  // between items on one line
  bool multiline = true;     // containers spread over lines
};

struct Edit {
  Span span;
  std::string text;
};

// A new item for a container: a member when it has a key.
struct Item {
  std::optional<std::string> key;
  Json value;
};

// A hook object that holds a command line of ours.
struct Hook {
  std::size_t group = 0;             // index in the event list
  std::optional<std::size_t> index;  // index in the group's hooks, nested layout only
  JsonValue value;
  std::vector<JsonMember> members;
  std::vector<std::size_t> ours;   // members that hold our command line
  std::optional<std::size_t> run;  // the first of them that the host runs
  bool wholly_ours = false;        // no member holds another program's command line
  bool type_wrong = false;
  bool matcher_wrong = false;
  std::string command;
  std::string reason;  // why the host would not run it for every call
};

// A group of the nested layout.
struct Group {
  std::optional<JsonMember> matcher;
  std::optional<JsonValue> hooks;
  std::vector<JsonValue> elements;
};

// What the text holds on the path to our entries.
struct View {
  std::string_view text;
  JsonSyntax syntax;
  ScannedJson scanned;
  std::vector<JsonMember> root_members;
  std::optional<JsonMember> hooks_member;  // the events map's member when it is "hooks"
  std::optional<JsonValue> events;         // the events map
  std::vector<JsonMember> events_members;
  std::optional<JsonMember> event;  // the pre-tool-use event's list
  std::vector<JsonValue> list;
  std::vector<Group> groups;  // one per list element, nested layout only
  std::vector<Hook> hooks;
  std::string host_reason;            // a switch that turns every hook off
  std::vector<std::string> disabled;  // hooks the host's configuration turns off by name
  std::string problem;
};

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string_view Text(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

Span ItemSpan(const JsonMember& member) { return {member.key.begin, member.value.span.end}; }

std::vector<Span> ItemSpans(const std::vector<JsonMember>& members) {
  std::vector<Span> spans;
  for (const JsonMember& member : members) spans.push_back(ItemSpan(member));
  return spans;
}

std::vector<Span> ItemSpans(const std::vector<JsonValue>& values) {
  std::vector<Span> spans;
  for (const JsonValue& value : values) spans.push_back(value.span);
  return spans;
}

// The one member of that name; a second one is a problem, since hosts differ
// in which of them they read.
const JsonMember* Lookup(const std::vector<JsonMember>& members, std::string_view name,
                         std::string& problem) {
  const JsonMember* found = nullptr;
  for (const JsonMember& member : members) {
    if (member.name != name) continue;
    if (found != nullptr) {
      problem = "has " + Quoted(name) + " twice on the way to the hook's entry";
      return nullptr;
    }
    found = &member;
  }
  return found;
}

std::optional<std::string> StringValue(std::string_view text, const JsonMember* member) {
  if (member == nullptr || member->value.kind != JsonKind::kString) return std::nullopt;
  return DecodeJsonString(Text(text, member->value.span));
}

bool IsLiteral(std::string_view text, const JsonMember* member, std::string_view literal) {
  return member != nullptr && Text(text, member->value.span) == literal;
}

bool RunsMember(const Host& host, std::string_view name) {
  return name == host.setup.command_member ||
         (!host.setup.also_runs.empty() && name == host.setup.also_runs);
}

bool IsCommandMember(std::string_view name) {
  return std::find(kCommandMembers.begin(), kCommandMembers.end(), name) != kCommandMembers.end();
}

// The blanks that open the line `at` is on.
std::string LineIndent(std::string_view text, std::size_t at) {
  const std::size_t newline = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t start = newline == std::string_view::npos || at == 0 ? 0 : newline + 1;
  const std::size_t end = text.find_first_not_of(kIndentBlanks, start);
  return std::string(text.substr(start, std::min(end, at) - start));
}

bool IsWhite(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }

void ReadSwitches(View& view, const Host& host) {
  if (!host.setup.off_switch.empty()) {
    const JsonMember* off = Lookup(view.root_members, host.setup.off_switch, view.problem);
    if (IsLiteral(view.text, off, kTrue))
      view.host_reason = Quoted(host.setup.off_switch) + " is true";
  }
  if (host.setup.hooks_config.empty()) return;
  const JsonMember* config = Lookup(view.root_members, host.setup.hooks_config, view.problem);
  if (config == nullptr || config->value.kind != JsonKind::kObject) return;
  const std::vector<JsonMember> members = ObjectMembers(view.text, config->value, view.syntax);
  if (IsLiteral(view.text, Lookup(members, kEnabledMember, view.problem), kFalse)) {
    view.host_reason = Quoted(host.setup.hooks_config) + " has \"enabled\": false";
  }
  const JsonMember* disabled = Lookup(members, kDisabledMember, view.problem);
  if (disabled == nullptr || disabled->value.kind != JsonKind::kArray) return;
  for (const JsonValue& name : ArrayElements(view.text, disabled->value, view.syntax)) {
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

void ReadHook(View& view, const Host& host, std::string_view hook_path, const JsonValue& value,
              std::size_t group, std::optional<std::size_t> index,
              const std::optional<JsonMember>& matcher) {
  if (value.kind != JsonKind::kObject) return;
  Hook hook;
  hook.group = group;
  hook.index = index;
  hook.value = value;
  hook.members = ObjectMembers(view.text, value, view.syntax);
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
  for (const std::string_view name : kCommandMembers) Lookup(hook.members, name, view.problem);
  const JsonMember* type = Lookup(hook.members, kTypeMember, view.problem);
  hook.wholly_ours = !other;
  hook.command = *StringValue(view.text, &hook.members[hook.run.value_or(hook.ours.front())]);
  hook.type_wrong = host.setup.typed && StringValue(view.text, type) != std::string(kCommandType);
  hook.matcher_wrong = !CoversEveryTool(view.text, matcher);
  const std::string& member = hook.members[hook.ours.front()].name;
  if (!hook.run) {
    hook.reason = "the command line is in " + Quoted(member) + ", which " + std::string(host.id) +
                  " does not run";
  } else if (hook.type_wrong) {
    hook.reason = "its \"type\" is not \"command\"";
  } else if (hook.matcher_wrong) {
    hook.reason = "the matcher " + std::string(Text(view.text, matcher->value.span)) +
                  " leaves out tools the hook inspects";
  } else if (IsDisabled(view, hook.command) ||
             IsDisabled(view,
                        StringValue(view.text, Lookup(hook.members, kNameMember, view.problem))
                            .value_or(""))) {
    hook.reason = "it is listed in " + Quoted(host.setup.hooks_config) + " \"disabled\"";
  } else {
    hook.reason = view.host_reason;
  }
  view.hooks.push_back(std::move(hook));
}

void ReadGroups(View& view, const Host& host, std::string_view hook_path) {
  for (std::size_t i = 0; i < view.list.size() && view.problem.empty(); ++i) {
    const JsonValue& element = view.list[i];
    if (host.setup.layout != Layout::kNested) {
      ReadHook(view, host, hook_path, element, i, std::nullopt, std::nullopt);
      continue;
    }
    Group group;
    if (element.kind == JsonKind::kObject) {
      const std::vector<JsonMember> members = ObjectMembers(view.text, element, view.syntax);
      const JsonMember* matcher = Lookup(members, kMatcherMember, view.problem);
      const JsonMember* hooks = Lookup(members, kHooksMember, view.problem);
      if (matcher != nullptr) group.matcher = *matcher;
      if (hooks != nullptr && hooks->value.kind == JsonKind::kArray) {
        group.hooks = hooks->value;
        group.elements = ArrayElements(view.text, hooks->value, view.syntax);
      }
    }
    for (std::size_t j = 0; j < group.elements.size(); ++j) {
      ReadHook(view, host, hook_path, group.elements[j], i, j, group.matcher);
    }
    view.groups.push_back(std::move(group));
  }
}

// The top level of the text: its members, or why it cannot be edited.
View ReadTop(std::string_view text, const Host& host) {
  View view;
  view.text = text;
  view.syntax.comments = host.setup.comments;
  view.scanned = ScanJson(text, view.syntax);
  if (!view.scanned.problem.empty()) {
    view.problem = view.scanned.problem;
    if (view.problem == "holds comments") {
      view.problem += ", which " + std::string(host.id) + " is not known to accept";
    }
    return view;
  }
  if (!view.scanned.root) return view;
  if (view.scanned.root->kind != JsonKind::kObject) {
    view.problem = "the top level is not a JSON object";
    return view;
  }
  view.root_members = ObjectMembers(text, *view.scanned.root, view.syntax);
  return view;
}

View Read(std::string_view text, const Host& host, std::string_view hook_path) {
  View view = ReadTop(text, host);
  if (!view.problem.empty() || !view.scanned.root) return view;
  const JsonValue& root = *view.scanned.root;
  ReadSwitches(view, host);
  if (host.setup.events_under_hooks) {
    const JsonMember* hooks = Lookup(view.root_members, kHooksMember, view.problem);
    if (hooks == nullptr || !view.problem.empty()) return view;
    if (hooks->value.kind != JsonKind::kObject) {
      view.problem = Quoted(kHooksMember) + " is not an object";
      return view;
    }
    view.hooks_member = *hooks;
    view.events = hooks->value;
    view.events_members = ObjectMembers(text, hooks->value, view.syntax);
  } else {
    view.events = root;
    view.events_members = view.root_members;
  }
  const JsonMember* event = Lookup(view.events_members, host.setup.event, view.problem);
  if (event == nullptr || !view.problem.empty()) return view;
  if (event->value.kind != JsonKind::kArray) {
    view.problem = Quoted(host.setup.event) + " is not a list";
    return view;
  }
  view.event = *event;
  view.list = ArrayElements(text, event->value, view.syntax);
  ReadGroups(view, host, hook_path);
  return view;
}

Style DetectStyle(const View& view) {
  Style style;
  const std::string_view text = view.text;
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
    style.eol = "\r\n";
  }
  // A file without members tells nothing of its style: it gets the hosts' own.
  if (!view.scanned.root || view.root_members.empty()) return style;
  const JsonValue& root = *view.scanned.root;
  style.multiline = Text(text, root.span).find('\n') != std::string_view::npos;
  if (!style.multiline) {
    style.colon = ":";
    style.comma = ",";
  }
  const JsonMember& first = view.root_members.front();
  const std::string_view colon = Text(text, {first.key.end, first.value.span.begin});
  if (colon.find_first_not_of(" \t:") == std::string_view::npos) style.colon = colon;
  if (style.multiline) {
    if (Text(text, {root.span.begin, first.key.begin}).find('\n') != std::string_view::npos) {
      const std::string inner = LineIndent(text, first.key.begin);
      const std::string outer = LineIndent(text, root.span.begin);
      if (inner.size() > outer.size() && inner.starts_with(outer)) {
        style.unit = inner.substr(outer.size());
      }
    }
  } else if (view.root_members.size() > 1) {
    const std::string_view comma =
        Text(text, {first.value.span.end, view.root_members[1].key.begin});
    if (comma.find_first_not_of(" \t,") == std::string_view::npos) style.comma = comma;
  } else if (style.colon.ends_with(' ')) {
    style.comma = ", ";
  }
  return style;
}

std::string Render(const Json& value, const Style& style, const std::string& indent,
                   bool multiline) {
  if (value.is_string()) return QuoteJsonString(value.get_ref<const std::string&>());
  if (!value.is_object() && !value.is_array()) return value.dump();
  const bool object = value.is_object();
  std::string out(1, object ? '{' : '[');
  const std::string inner = indent + style.unit;
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += multiline ? std::string(",") : style.comma;
    first = false;
    if (multiline) out += style.eol + inner;
    if (object) out += QuoteJsonString(it.key()) + style.colon;
    out += Render(it.value(), style, inner, multiline);
  }
  if (multiline && !value.empty()) out += style.eol + indent;
  out += object ? '}' : ']';
  return out;
}

std::string RenderItem(const Item& item, const Style& style, const std::string& indent,
                       bool multiline) {
  std::string out;
  if (item.key) out = QuoteJsonString(*item.key) + style.colon;
  return out + Render(item.value, style, indent, multiline);
}

// Appends items to a container after its last item, on lines of their own
// when its items are, or on its line with the separator its items use.
Edit AppendItems(const View& view, const Style& style, const JsonValue& container,
                 const std::vector<Span>& existing, const std::vector<Item>& items) {
  const std::string_view text = view.text;
  const std::size_t open = container.span.begin;
  const std::size_t close = container.span.end - 1;
  if (!existing.empty()) {
    const Span last = existing.back();
    const bool multiline =
        Text(text, {open, existing.front().begin}).find('\n') != std::string_view::npos;
    std::string separator;
    std::string indent;
    if (multiline) {
      indent = LineIndent(text, last.begin);
      separator = style.eol + indent;
    } else if (existing.size() == 1) {
      separator = style.comma.substr(1);  // the file's own separator, without its comma
      indent = LineIndent(text, open);
    } else {
      std::size_t from = last.begin;
      while (from > open + 1 && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
      separator = std::string(Text(text, {from, last.begin}));
      indent = LineIndent(text, open);
    }
    std::string out;
    for (const Item& item : items)
      out += "," + separator + RenderItem(item, style, indent, multiline);
    return {{last.end, last.end}, out};
  }
  const std::string outer = LineIndent(text, open);
  const std::string inner = outer + style.unit;
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += style.multiline ? std::string(",") : style.comma;
    if (style.multiline) out += style.eol + inner;
    out += RenderItem(items[i], style, inner, style.multiline);
  }
  if (style.multiline) out += style.eol + outer;
  const bool blank =
      Text(text, {open + 1, close}).find_first_not_of(kWhiteSpace) == std::string_view::npos;
  return blank ? Edit{{open + 1, close}, out} : Edit{{close, close}, out};
}

// Where the blanks before an item that goes begin, from `from` on: after the
// last comment there, which stays, and after the line break that ends a line
// comment, which must stay to end it.
std::size_t KeptBefore(std::string_view text, std::size_t from, std::size_t item) {
  std::size_t kept = from;
  for (std::size_t at = from; at < item;) {
    if (IsWhite(text[at])) {
      ++at;
    } else if (text.substr(at, 2) == "//") {
      at = text.find('\n', at) + 1;
      kept = at;
    } else {
      at = text.find("*/", at) + 2;
      kept = at;
    }
  }
  return kept;
}

// Deletes the items marked in `gone` with the separator that joined each to
// its neighbour, so that the container reads as if they had never been there.
void DeleteItems(const View& view, const JsonValue& container, const std::vector<Span>& items,
                 const std::vector<bool>& gone, std::vector<Edit>& edits) {
  const std::string_view text = view.text;
  if (std::all_of(gone.begin(), gone.end(), [](bool g) { return g; })) {
    edits.push_back({{container.span.begin + 1, container.span.end - 1}, ""});
    return;
  }
  std::size_t i = 0;
  if (gone[0]) {
    std::size_t last = 0;
    while (gone[last + 1]) ++last;
    std::size_t next = SkipBlanks(text, items[last].end, view.syntax) + 1;  // past the comma
    while (next < text.size() && IsWhite(text[next])) ++next;
    edits.push_back({{items[0].begin, next}, ""});
    i = last + 1;
  }
  for (; i < items.size(); ++i) {
    if (!gone[i]) continue;
    const std::size_t comma = SkipBlanks(text, items[i - 1].end, view.syntax);
    edits.push_back({{comma, comma + 1}, ""});
    edits.push_back({{KeptBefore(text, comma + 1, items[i].begin), items[i].end}, ""});
  }
}

std::size_t IndexOf(const std::vector<JsonMember>& members, const JsonMember& member) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].key.begin == member.key.begin) return i;
  }
  return members.size();
}

// Deletes whole hook objects, the groups left empty by that, and with
// `collapse` the event list and then the "hooks" object when they are left
// empty too.
void DeleteHooks(const View& view, const Host& host, const std::vector<const Hook*>& doomed,
                 bool collapse, std::vector<Edit>& edits) {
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
      if (std::all_of(gone.begin(), gone.end(), [](bool x) { return x; })) {
        list_gone[g] = true;
      } else {
        DeleteItems(view, *group.hooks, ItemSpans(group.elements), gone, edits);
      }
    }
  } else {
    for (const Hook* hook : doomed) list_gone[hook->group] = true;
  }
  if (std::none_of(list_gone.begin(), list_gone.end(), [](bool x) { return x; })) return;
  const bool list_empties =
      std::all_of(list_gone.begin(), list_gone.end(), [](bool x) { return x; });
  if (!list_empties || !collapse) {
    DeleteItems(view, view.event->value, ItemSpans(view.list), list_gone, edits);
    return;
  }
  std::vector<bool> events_gone(view.events_members.size(), false);
  events_gone[IndexOf(view.events_members, *view.event)] = true;
  const bool map_empties = view.events_members.size() == 1;
  if (map_empties && view.hooks_member) {
    std::vector<bool> root_gone(view.root_members.size(), false);
    root_gone[IndexOf(view.root_members, *view.hooks_member)] = true;
    DeleteItems(view, *view.scanned.root, ItemSpans(view.root_members), root_gone, edits);
    return;
  }
  DeleteItems(view, *view.events, ItemSpans(view.events_members), events_gone, edits);
}

// The text with the edits made; no value when two of them overlap, which
// the edits above never produce.
std::optional<std::string> Apply(std::string_view text, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.span.begin != b.span.begin ? a.span.begin < b.span.begin : a.span.end < b.span.end;
  });
  std::string out;
  out.reserve(text.size());
  std::size_t cursor = 0;
  for (const Edit& edit : edits) {
    if (edit.span.begin < cursor) return std::nullopt;
    out += text.substr(cursor, edit.span.begin - cursor);
    out += edit.text;
    cursor = edit.span.end;
  }
  out += text.substr(cursor);
  return out;
}

Json NewCommand(const Host& host, std::string_view command) {
  Json hook = Json::object();
  if (host.setup.typed) hook[kTypeMember] = kCommandType;
  hook[host.setup.command_member] = command;
  if (!host.setup.timeout_member.empty()) hook[host.setup.timeout_member] = host.setup.timeout;
  return hook;
}

Json NewEntry(const Host& host, std::string_view command) {
  if (host.setup.layout != Layout::kNested) return NewCommand(host, command);
  Json group = Json::object();
  group[kMatcherMember] = kEveryTool;
  group[kHooksMember] = Json::array({NewCommand(host, command)});
  return group;
}

// The members a file without a hooks object gets.
std::vector<Item> NewEventsItems(const View& view, const Host& host, const Json& entry) {
  std::vector<Item> items;
  Json events = Json::object();
  events[host.setup.event] = Json::array({entry});
  if (!host.setup.events_under_hooks) {
    items.push_back({std::string(host.setup.event), events[host.setup.event]});
    return items;
  }
  const bool has_version =
      std::any_of(view.root_members.begin(), view.root_members.end(),
                  [](const JsonMember& member) { return member.name == kVersionMember; });
  if (host.setup.versioned && !has_version)
    items.push_back({std::string(kVersionMember), kFileVersion});
  items.push_back({std::string(kHooksMember), events});
  return items;
}

Edit AppendEntry(const View& view, const Host& host, const Style& style, std::string_view command) {
  const Json entry = NewEntry(host, command);
  if (view.event) {
    return AppendItems(view, style, view.event->value, ItemSpans(view.list),
                       {{std::nullopt, entry}});
  }
  if (view.events && view.hooks_member) {
    Json list = Json::array({entry});
    return AppendItems(view, style, *view.events, ItemSpans(view.events_members),
                       {{std::string(host.setup.event), list}});
  }
  return AppendItems(view, style, *view.scanned.root, ItemSpans(view.root_members),
                     NewEventsItems(view, host, entry));
}

// A whole document of these members for a text that holds none yet.
std::string NewDocument(const View& view, const Style& style, const std::vector<Item>& items) {
  Json document = Json::object();
  for (const Item& item : items) document[*item.key] = item.value;
  const std::string rendered = Render(document, style, "", true) + style.eol;
  const std::string_view text = view.text;
  const std::string_view rest = text.substr(view.scanned.start);
  if (rest.find_first_not_of(kWhiteSpace) == std::string_view::npos) {
    return std::string(text.substr(0, view.scanned.start)) + rendered;
  }
  // Only comments: they stay above the new document.
  return std::string(text) + (text.ends_with('\n') ? "" : style.eol) + rendered;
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
bool Refresh(const View& view, const Host& host, const Style& style, const Hook& keep,
             std::string_view command, std::vector<Edit>& edits) {
  const std::string_view text = view.text;
  if (keep.matcher_wrong) {
    if (!GroupIsOurs(view, keep.group)) return false;
    edits.push_back({view.groups[keep.group].matcher->value.span, QuoteJsonString(kEveryTool)});
  }
  if (!keep.run || keep.type_wrong) {
    const bool multiline = Text(text, keep.value.span).find('\n') != std::string_view::npos;
    edits.push_back({keep.value.span, Render(NewCommand(host, command), style,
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
  const View view = Read(text, host, hook_path);
  scan.problem = view.problem;
  if (!scan.problem.empty()) return scan;
  for (const Hook& hook : view.hooks) scan.entries.push_back({hook.command, hook.reason});
  return scan;
}

EditResult InstallEntry(std::string_view text, const Host& host, std::string_view command) {
  EditResult result;
  if (!utf8::IsValid(command)) {
    result.problem = "the command line is not valid UTF-8";
    return result;
  }
  const View view = Read(text, host, CommandProgram(command));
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
  if (keep != nullptr && !Refresh(view, host, style, *keep, command, edits)) {
    doomed.push_back(keep);
    append = true;
  }
  for (const Hook& hook : view.hooks) {
    if (&hook != keep && hook.wholly_ours) doomed.push_back(&hook);
  }
  DeleteHooks(view, host, doomed, false, edits);
  if (append) edits.push_back(AppendEntry(view, host, style, command));
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (!edited) {
    result.problem = "holds our entries in a shape this tool cannot edit";
    return result;
  }
  result.text = *edited;
  // What the host makes of the entry now, read as status reads it.
  for (const FoundEntry& entry : FindEntries(result.text, host, CommandProgram(command)).entries) {
    if (entry.command == command) {
      result.inactive = entry.inactive;
      break;
    }
  }
  return result;
}

EditResult RemoveEntries(std::string_view text, const Host& host, std::string_view hook_path) {
  EditResult result;
  const View view = Read(text, host, hook_path);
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
  DeleteHooks(view, host, doomed, true, edits);
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (!edited) {
    result.problem = "holds our entries in a shape this tool cannot edit";
    return result;
  }
  result.text = *edited;
  return result;
}

namespace {

EditResult Applied(std::string_view text, std::vector<Edit> edits, EditResult result) {
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (edited) {
    result.text = *edited;
  } else {
    result.problem = "holds the list in a shape this tool cannot edit";
  }
  return result;
}

// The top-level list `member` of a host's configuration file, read for a
// list edit; `list` is unset when the file has no such member.
struct ListView {
  View view;
  std::optional<JsonMember> list;
  std::vector<JsonValue> elements;
  std::vector<bool> matches;  // the elements that are the string `value`
};

ListView ReadList(std::string_view text, const Host& host, std::string_view member,
                  std::string_view value) {
  ListView read{ReadTop(text, host), std::nullopt, {}, {}};
  View& view = read.view;
  if (!view.problem.empty() || !view.scanned.root) return read;
  const JsonMember* list = Lookup(view.root_members, member, view.problem);
  if (list == nullptr || !view.problem.empty()) return read;
  if (list->value.kind != JsonKind::kArray) {
    view.problem = Quoted(member) + " is not a list";
    return read;
  }
  read.list = *list;
  read.elements = ArrayElements(text, list->value, view.syntax);
  for (const JsonValue& element : read.elements) {
    read.matches.push_back(element.kind == JsonKind::kString &&
                           DecodeJsonString(Text(text, element.span)) == value);
  }
  return read;
}

}  // namespace

EditResult AddListString(std::string_view text, const Host& host, std::string_view member,
                         std::string_view value) {
  EditResult result;
  const ListView read = ReadList(text, host, member, value);
  const View& view = read.view;
  result.problem = view.problem;
  result.text = text;
  if (!result.problem.empty()) return result;
  result.found =
      static_cast<std::size_t>(std::count(read.matches.begin(), read.matches.end(), true));
  if (result.found > 0) return result;
  const Style style = DetectStyle(view);
  if (read.list) {
    const Edit edit = AppendItems(view, style, read.list->value, ItemSpans(read.elements),
                                  {{std::nullopt, Json(value)}});
    return Applied(text, {edit}, std::move(result));
  }
  const std::vector<Item> items = {{std::string(member), Json::array({value})}};
  if (!view.scanned.root) {
    result.text = NewDocument(view, style, items);
    return result;
  }
  const Edit edit =
      AppendItems(view, style, *view.scanned.root, ItemSpans(view.root_members), items);
  return Applied(text, {edit}, std::move(result));
}

EditResult RemoveListString(std::string_view text, const Host& host, std::string_view member,
                            std::string_view value) {
  EditResult result;
  const ListView read = ReadList(text, host, member, value);
  result.problem = read.view.problem;
  result.text = text;
  if (!result.problem.empty()) return result;
  result.found =
      static_cast<std::size_t>(std::count(read.matches.begin(), read.matches.end(), true));
  if (result.found == 0) return result;
  std::vector<Edit> edits;
  DeleteItems(read.view, read.list->value, ItemSpans(read.elements), read.matches, edits);
  return Applied(text, std::move(edits), std::move(result));
}

}  // namespace ostrel::setup
