#include "tool_call/tool_call.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <utility>

namespace ostrel {
namespace {

// A tool the hook knows, and the members of its input that may hold addresses.
// An empty key list names a tool whose input is not inspected.
struct ToolTarget {
  std::string_view name;
  std::span<const std::string_view> keys;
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
    {"bash", kCommandKey},
    {"powershell", kCommandKey},
    {"monitor", kCommandKey},
    {"shell", kCommandKey},
    {"run_in_terminal", kCommandKey},
    {"send_to_terminal", kCommandKey},
    {"execute", kCodeKey},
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD, UTF-8
constexpr std::string_view kReplacementEscape = "ufffd";            // follows a backslash

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kFirstNonAscii = 0x80;

// Hex digits after "\u", the 11 bytes "uXXXX\uXXXX" of an escaped pair.
constexpr std::size_t kEscapeDigits = 4;
constexpr std::size_t kEscapeBytes = 1 + kEscapeDigits;
constexpr std::size_t kEscapedPairBytes = 2 * kEscapeBytes + 1;

constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The well-formed UTF-8 lead bytes: the sequence length, the bits of the lead
// that belong to the value, and the smallest value that needs this length.
struct Utf8Lead {
  unsigned char first;
  unsigned char last;
  std::size_t length;
  unsigned char value_bits;
  std::uint32_t smallest;
};

constexpr std::array<Utf8Lead, 3> kUtf8Leads = {{
    {0xC2, 0xDF, 2, 0x1F, 0x80},
    {0xE0, 0xEF, 3, 0x0F, 0x800},
    {0xF0, 0xF4, 4, 0x07, 0x10000},
}};

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes that pass unchanged and leave no escape open: printable ASCII and
// DEL, except the backslash.
bool IsPlainByte(unsigned char byte) {
  return byte >= kFirstPrintable && byte < kFirstNonAscii && byte != '\\';
}

bool IsSurrogate(std::uint32_t value) {
  return value >= kFirstHighSurrogate && value <= kLastSurrogate;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when
// none does (no overlong form, no surrogate, nothing above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto* row = std::find_if(kUtf8Leads.begin(), kUtf8Leads.end(), [lead](const Utf8Lead& l) {
    return lead >= l.first && lead <= l.last;
  });
  if (row == kUtf8Leads.end() || text.size() - at < row->length) {
    return 0;
  }
  std::uint32_t value = lead & row->value_bits;
  for (std::size_t i = 1; i < row->length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuationByte(byte)) {
      return 0;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < row->smallest || IsSurrogate(value) || value > kLastCodePoint) {
    return 0;
  }
  return row->length;
}

// The value of four hex digits, or no value when any byte is not a digit.
std::optional<std::uint32_t> ReadHex4(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Whether `text` at `at` holds "\u" and the escape of a low surrogate.
bool IsEscapedLowSurrogate(std::string_view text, std::size_t at) {
  if (text.size() - at < 2 + kEscapeDigits || text[at] != '\\' || text[at + 1] != 'u') {
    return false;
  }
  const std::optional<std::uint32_t> value = ReadHex4(text.substr(at + 2, kEscapeDigits));
  return value && *value >= kFirstLowSurrogate && *value <= kLastSurrogate;
}

// The text with what a strict JSON reader rejects repaired: the byte-order
// mark dropped, control bytes turned into spaces, every byte that does not
// start a well-formed UTF-8 sequence turned into U+FFFD, and every escaped
// surrogate without its partner turned into the escape of U+FFFD. Hosts
// normally send clean text, so the repaired text is only built from the first
// repair on: the result is a view of `payload` when nothing needed repair, or
// of `repaired` otherwise.
std::string_view SanitizePayload(std::string_view payload, std::string& repaired) {
  if (payload.starts_with(kByteOrderMark)) {
    payload.remove_prefix(kByteOrderMark.size());
  }
  std::size_t kept = 0;  // payload[kept, i) is unchanged and not yet in `repaired`
  bool changed = false;
  const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
    if (!changed) {
      repaired.reserve(payload.size());
      changed = true;
    }
    repaired.append(payload, kept, at - kept);
    repaired.append(with);
    kept = at + length;
  };
  bool escaped = false;  // the previous byte was a backslash that opens an escape
  std::size_t i = 0;
  while (i < payload.size()) {
    if (!escaped) {
      while (i < payload.size() && IsPlainByte(static_cast<unsigned char>(payload[i]))) {
        ++i;
      }
      if (i == payload.size()) {
        break;
      }
    }
    const auto byte = static_cast<unsigned char>(payload[i]);
    if (byte < kFirstPrintable) {
      replace(i, 1, " ");
      escaped = false;
      ++i;
      continue;
    }
    if (byte >= kFirstNonAscii) {
      const std::size_t length = Utf8SequenceLength(payload, i);
      if (length > 0) {
        i += length;
      } else {
        replace(i, 1, kReplacementCharacter);
        ++i;
      }
      escaped = false;
      continue;
    }
    if (byte == 'u' && escaped && payload.size() - i > kEscapeDigits) {
      const std::optional<std::uint32_t> value = ReadHex4(payload.substr(i + 1, kEscapeDigits));
      if (value && IsSurrogate(*value)) {
        if (*value < kFirstLowSurrogate && IsEscapedLowSurrogate(payload, i + kEscapeBytes)) {
          i += kEscapedPairBytes;
        } else {
          replace(i, kEscapeBytes, kReplacementEscape);
          i += kEscapeBytes;
        }
        escaped = false;
        continue;
      }
    }
    escaped = byte == '\\' && !escaped;
    ++i;
  }
  if (!changed) {
    return payload;
  }
  repaired.append(payload, kept);
  return repaired;
}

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
void CollectStrings(nlohmann::json& root, std::vector<std::string>& out) {
  struct Entry {
    nlohmann::json* value;
    std::int32_t depth;
  };
  std::vector<Entry> stack = {{&root, 0}};
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    nlohmann::json& value = *entry.value;
    if (value.is_string()) {
      out.push_back(std::move(value.get_ref<std::string&>()));
      continue;
    }
    if (!value.is_structured() || entry.depth >= kMaxCollectDepth) {
      continue;
    }
    const std::size_t first = stack.size();
    if (value.is_object()) {
      for (auto& [key, member] : value.get_ref<nlohmann::json::object_t&>()) {
        out.push_back(key);
        stack.push_back({&member, entry.depth + 1});
      }
    } else {
      for (nlohmann::json& member : value.get_ref<nlohmann::json::array_t&>()) {
        stack.push_back({&member, entry.depth + 1});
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
  const std::string_view text = SanitizePayload(payload, repaired);
  EventBuilder builder;
  constexpr bool kStrict = true;
  constexpr bool kIgnoreComments = false;
  if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, kStrict,
                                 kIgnoreComments)) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return builder.Take();
}

char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAsciiCase(x) == FoldAsciiCase(y);
         });
}

const ToolTarget* FindToolTarget(std::string_view tool_name) {
  const auto* row =
      std::find_if(kToolTargets.begin(), kToolTargets.end(), [tool_name](const ToolTarget& target) {
        return EqualsIgnoringAsciiCase(target.name, tool_name);
      });
  return row == kToolTargets.end() ? nullptr : row;
}

}  // namespace

ToolCall ParseToolCall(std::string_view payload, EventShape shape) {
  ToolCall call;
  nlohmann::json event = ReadEvent(payload);
  if (!event.is_object()) {
    return call;
  }
  call.parsed = true;
  const auto cursor_version = event.find(kCursorVersionKey);
  call.from_cursor = cursor_version != event.end() && cursor_version->is_string();

  // The object that holds the tool's name and input, and their member names.
  nlohmann::json* holder = &event;
  std::span<const std::string_view> name_keys = kToolNameKeys;
  std::span<const std::string_view> input_keys = kToolInputKeys;
  if (shape == EventShape::kToolCallObject) {
    const auto nested = event.find(kToolCallObjectKey);
    if (nested != event.end() && nested->is_object()) {
      holder = &*nested;
      name_keys = kToolCallNameKeys;
      input_keys = kToolCallInputKeys;
    }
  }

  for (std::string_view key : name_keys) {
    const auto member = holder->find(key);
    if (member != holder->end() && member->is_string()) {
      call.tool_name = member->get_ref<const std::string&>();
      break;
    }
  }

  nlohmann::json* input = nullptr;
  for (std::string_view key : input_keys) {
    const auto member = holder->find(key);
    if (member != holder->end() && member->is_object()) {
      input = &*member;
      break;
    }
  }
  if (input == nullptr) {
    return call;
  }

  const ToolTarget* target = call.tool_name.empty() ? nullptr : FindToolTarget(call.tool_name);
  if (target != nullptr) {
    if (target->keys.empty()) {
      return call;
    }
    // Any string collected here makes the list non-empty, so nothing moved
    // out of the input is needed by the fallback below.
    for (std::string_view key : target->keys) {
      const auto member = input->find(key);
      if (member != input->end()) {
        CollectStrings(*member, call.strings);
      }
    }
    if (!call.strings.empty()) {
      return call;
    }
  }

  // Copies: the walk below collects these strings again.
  for (std::string_view key : kFallbackKeys) {
    const auto member = input->find(key);
    if (member != input->end() && member->is_string()) {
      call.strings.push_back(member->get_ref<const std::string&>());
    }
  }
  CollectStrings(*input, call.strings);
  return call;
}

}  // namespace ostrel
