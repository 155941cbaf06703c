// SPDX-License-Identifier: Apache-2.0
#include "tool_call/tool_call.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>

#include "text/ascii.h"
#include "tool_call/repair.h"

namespace ostrel {
namespace {

// A tool the hook knows, and the members of its input that may hold addresses.
// An empty key list names a tool whose input is not inspected.
struct ToolTarget {
  std::string_view name;
  std::span<const std::string_view> keys;
  bool command_line = false;  // the members hold a command line the host runs
};

constexpr std::array<std::string_view, 1> kUrlKey = {"url"};
constexpr std::array<std::string_view, 1> kUrlsKey = {"urls"};
constexpr std::array<std::string_view, 1> kCommandKey = {"command"};
constexpr std::array<std::string_view, 1> kCodeKey = {"code"};

// Tool names are lower case and matched ignoring the case of A-Z.
constexpr std::array<ToolTarget, 13> kToolTargets = {{
    {"webfetch", kUrlKey},
    {"fetch", kUrlKey},
    {"web_fetch", kUrlKey},
    {"fetch_webpage", kUrlsKey},
    {"open_browser_page", kUrlKey},
    {"websearch", {}},
    {"bash", kCommandKey, true},
    {"powershell", kCommandKey, true},
    {"monitor", kCommandKey, true},
    {"shell", kCommandKey, true},
    {"run_in_terminal", kCommandKey, true},
    {"send_to_terminal", kCommandKey, true},
    {"execute", kCodeKey, true},
}};

// Member names that the hosts use, each list tried in order.
constexpr std::array<std::string_view, 4> kToolNameKeys = {"tool_name", "tool", "name", "toolName"};
constexpr std::array<std::string_view, 5> kToolInputKeys = {"tool_input", "input", "arguments",
                                                            "args", "toolArgs"};
constexpr std::array<std::string_view, 3> kFallbackKeys = {"url", "query", "command"};

// The object that holds the tool call in a kToolCallObject event, and its
// member names.
constexpr std::string_view kToolCallObjectKey = "tool_call";
constexpr std::array<std::string_view, 1> kToolCallNameKeys = {"name"};
constexpr std::array<std::string_view, 1> kToolCallInputKeys = {"input"};

constexpr std::string_view kCursorVersionKey = "cursor_version";

// Containers at this depth or deeper are not entered.
constexpr std::int32_t kMaxCollectDepth = 100;

// Builds the JSON value of the event like nlohmann's own DOM parser, with the
// same strictness and the same treatment of repeated keys (the last wins), but
// moves each string out of the reader instead of copying it, so that a large
// command is held once, not twice.
class EventBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(json::number_integer_t value) { return Add(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(value); }
  bool number_float(json::number_float_t value, const std::string& /*text*/) { return Add(value); }
  bool string(std::string& value) { return Add(std::move(value)); }
  bool binary(json::binary_t& value) { return Add(std::move(value)); }
  bool start_object(std::size_t /*size*/) { return Open(json::value_t::object); }
  bool key(std::string& name) {
    member_ = &open_.back()->get_ref<json::object_t&>()[std::move(name)];
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t /*size*/) { return Open(json::value_t::array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    return false;
  }

  json Take() { return std::move(root_); }

 private:
  // Places a value where the reader stands: the root, the next array element
  // or the member whose key was read last.
  template <typename Value>
  json* Place(Value&& value) {
    if (open_.empty()) {
      root_ = json(std::forward<Value>(value));
      return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      auto& elements = container.get_ref<json::array_t&>();
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *member_ = json(std::forward<Value>(value));
    return member_;
  }
  template <typename Value>
  bool Add(Value&& value) {
    Place(std::forward<Value>(value));
    return true;
  }
  bool Open(json::value_t type) {
    open_.push_back(Place(type));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  json root_;
  std::vector<json*> open_;  // the containers being filled, innermost last
  json* member_ = nullptr;   // the member of the innermost object being read
};

// Appends the strings in `root` in pre-order: an object's keys when it is
// reached, then the strings in its values. Walks an explicit stack, entering
// no container at kMaxCollectDepth or deeper, so that any nesting is safe.
// The strings are moved out of `root`: callers use it no further.
// With `members`, each string that stands under a member name is recorded
// there with the index of that name.
void CollectStrings(nlohmann::json& root, std::vector<std::string>& out,
                    std::vector<InputMember>* members = nullptr) {
  constexpr std::size_t kNoName = static_cast<std::size_t>(-1);
  struct Entry {
    nlohmann::json* value;
    std::int32_t depth;
    std::size_t name;
  };
  std::vector<Entry> stack = {{&root, 0, kNoName}};
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    nlohmann::json& value = *entry.value;
    if (value.is_string()) {
      if (members != nullptr && entry.name != kNoName) members->push_back({entry.name, out.size()});
      out.push_back(std::move(value.get_ref<std::string&>()));
      continue;
    }
    if (!value.is_structured() || entry.depth >= kMaxCollectDepth) {
      continue;
    }
    const std::size_t first = stack.size();
    if (value.is_object()) {
      for (auto& [key, member] : value.get_ref<nlohmann::json::object_t&>()) {
        stack.push_back({&member, entry.depth + 1, out.size()});
        out.push_back(key);
      }
    } else {
      for (nlohmann::json& member : value.get_ref<nlohmann::json::array_t&>()) {
        stack.push_back({&member, entry.depth + 1, entry.name});
      }
    }
    // Entries come off the end: reversed, they come off in the container's order.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
}

// The event as JSON; discarded when the cleaned text is not exactly one JSON
// value (strict: nothing but whitespace around it, no comments).
nlohmann::json ReadEvent(std::string_view payload) {
  std::string repaired;
  const std::string_view text = RepairEventText(payload, repaired);
  EventBuilder builder;
  constexpr bool kStrict = true;
  constexpr bool kIgnoreComments = false;
  if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, kStrict,
                                 kIgnoreComments)) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return builder.Take();
}

const ToolTarget* FindToolTarget(std::string_view tool_name) {
  const auto* row =
      std::find_if(kToolTargets.begin(), kToolTargets.end(), [tool_name](const ToolTarget& target) {
        return ascii::EqualsIgnoringCase(target.name, tool_name);
      });
  return row == kToolTargets.end() ? nullptr : row;
}

// Where an event holds the tool's name and input, and their member names.
struct CallHolder {
  nlohmann::json* object;
  std::span<const std::string_view> name_keys;
  std::span<const std::string_view> input_keys;
};

CallHolder FindCallHolder(nlohmann::json& event, EventShape shape) {
  if (shape == EventShape::kToolCallObject) {
    const auto nested = event.find(kToolCallObjectKey);
    if (nested != event.end() && nested->is_object()) {
      return {&*nested, kToolCallNameKeys, kToolCallInputKeys};
    }
  }
  return {&event, kToolNameKeys, kToolInputKeys};
}

// The first member of `object` named in `keys` whose value is of `type`, or
// null when there is none.
nlohmann::json* FirstMemberOfType(nlohmann::json& object, std::span<const std::string_view> keys,
                                  nlohmann::json::value_t type) {
  for (std::string_view key : keys) {
    const auto member = object.find(key);
    if (member != object.end() && member->type() == type) {
      return &*member;
    }
  }
  return nullptr;
}

// Appends the strings of a tool's input that may hold addresses: for a tool
// in the table, its members; for any other tool, or a known one whose members
// hold no string, the fallback members and then every string of the input.
void CollectInputStrings(std::string_view tool_name, nlohmann::json& input,
                         std::vector<std::string>& out, std::vector<InputMember>& members) {
  const ToolTarget* target = tool_name.empty() ? nullptr : FindToolTarget(tool_name);
  if (target != nullptr) {
    if (target->keys.empty()) {
      return;
    }
    // Any string collected here makes the list non-empty, so nothing moved
    // out of the input is needed by the fallback below.
    for (std::string_view key : target->keys) {
      const auto member = input.find(key);
      if (member != input.end()) {
        CollectStrings(*member, out);
      }
    }
    if (!out.empty()) {
      return;
    }
  }

  // Copies: the walk below collects these strings again.
  for (std::string_view key : kFallbackKeys) {
    const auto member = input.find(key);
    if (member != input.end() && member->is_string()) {
      out.push_back(member->get_ref<const std::string&>());
    }
  }
  CollectStrings(input, out, &members);
}

}  // namespace

bool IsCommandTool(std::string_view tool_name) {
  const ToolTarget* target = FindToolTarget(tool_name);
  return target != nullptr && target->command_line;
}

ToolCall ParseToolCall(std::string_view payload, EventShape shape) {
  ToolCall call;
  nlohmann::json event = ReadEvent(payload);
  if (!event.is_object()) {
    return call;
  }
  call.parsed = true;
  const auto cursor_version = event.find(kCursorVersionKey);
  call.from_cursor = cursor_version != event.end() && cursor_version->is_string();

  const CallHolder holder = FindCallHolder(event, shape);
  const nlohmann::json* name =
      FirstMemberOfType(*holder.object, holder.name_keys, nlohmann::json::value_t::string);
  if (name != nullptr) {
    call.tool_name = name->get_ref<const std::string&>();
  }
  nlohmann::json* input =
      FirstMemberOfType(*holder.object, holder.input_keys, nlohmann::json::value_t::object);
  if (input != nullptr) {
    CollectInputStrings(call.tool_name, *input, call.strings, call.members);
  }
  return call;
}

}  // namespace ostrel
