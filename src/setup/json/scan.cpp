// SPDX-License-Identifier: Apache-2.0
#include "setup/json/scan.h"

#include <array>

#include "text/utf8.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";

// Byte-order marks of the encodings that are not UTF-8; the UTF-32 one
// begins with the UTF-16 one, so that one name covers both.
struct ForeignMark {
  std::string_view bytes;
  std::string_view name;
};
constexpr std::array<ForeignMark, 3> kForeignMarks = {{
    {"\xfe\xff", "UTF-16"},
    {"\xff\xfe", "UTF-16"},
    {std::string_view("\x00\x00\xfe\xff", 4), "UTF-32"},
}};

constexpr std::string_view kLiterals[] = {"true", "false", "null"};
constexpr std::string_view kSimpleEscapes = "\"\\/bfnrt";
constexpr char32_t kReplacement = 0xfffd;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// Reads one value at a time; every step checks the end of the text, and
// containers recurse at most kMaxJsonDepth levels.
class Scanner {
 public:
  Scanner(std::string_view text, JsonSyntax syntax) : text_(text), syntax_(syntax) {}

  std::size_t position() const { return at_; }
  void set_position(std::size_t at) { at_ = at; }
  const std::string& problem() const { return problem_; }
  JsonRefusal code() const { return code_; }
  std::vector<JsonMember> TakeMembers() { return std::move(members_); }
  std::vector<JsonValue> TakeElements() { return std::move(elements_); }
  bool comment_seen() const { return comment_seen_; }

  void SkipBlanks() {
    while (at_ < text_.size()) {
      if (IsBlank(text_[at_])) {
        ++at_;
      } else if (text_[at_] == '/' && at_ + 1 < text_.size() &&
                 (text_[at_ + 1] == '/' || text_[at_ + 1] == '*')) {
        comment_seen_ = true;
        if (!syntax_.comments) return;
        if (text_[at_ + 1] == '/') {
          const std::size_t end = text_.find('\n', at_);
          at_ = end == std::string_view::npos ? text_.size() : end;
        } else {
          const std::size_t end = text_.find("*/", at_ + 2);
          if (end == std::string_view::npos) return;  // left for the caller to refuse
          at_ = end + 2;
        }
      } else {
        return;
      }
    }
  }

  // Reads the value at the current position; false with a problem when it
  // is not one.
  bool Value(int depth, JsonValue& value) {
    SkipBlanks();
    if (at_ >= text_.size()) return Fail();
    value.span.begin = at_;
    const char c = text_[at_];
    bool read = false;
    if (c == '{' || c == '[') {
      if (depth >= kMaxJsonDepth) {
        problem_ = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        code_ = JsonRefusal::kTooDeep;
        return false;
      }
      value.kind = c == '{' ? JsonKind::kObject : JsonKind::kArray;
      read = Container(depth + 1, value);
    } else if (c == '"') {
      value.kind = JsonKind::kString;
      read = String();
    } else if (c == '-' || IsDigit(c)) {
      value.kind = JsonKind::kNumber;
      read = Number();
    } else {
      value.kind = JsonKind::kLiteral;
      read = Literal();
    }
    value.span.end = at_;
    return read;
  }

  // A string at the current position; the position ends after its quote.
  bool String() {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return Fail();
      if (c != '\\') {
        ++at_;
        continue;
      }
      if (++at_ >= text_.size()) return Fail();
      if (text_[at_] == 'u') {
        for (int i = 1; i <= 4; ++i) {
          if (at_ + i >= text_.size() || HexValue(text_[at_ + i]) < 0) return Fail();
        }
        at_ += 5;
      } else if (kSimpleEscapes.find(text_[at_]) != std::string_view::npos) {
        ++at_;
      } else {
        return Fail();
      }
    }
    return Fail();
  }

 private:
  bool Fail() {
    if (problem_.empty()) problem_ = "is not valid JSON";
    return false;
  }

  // Reads a container's items; once it is closed they go to the lists as one
  // run, after the runs of the containers inside them.
  bool Container(int depth, JsonValue& container) {
    const bool object = container.kind == JsonKind::kObject;
    const char close = object ? '}' : ']';
    ++at_;
    SkipBlanks();
    std::vector<JsonMember> members;
    std::vector<JsonValue> elements;
    if (at_ < text_.size() && text_[at_] == close) {
      ++at_;
      return true;
    }
    while (true) {
      JsonMember member;
      if (object) {
        SkipBlanks();
        member.key.begin = at_;
        if (at_ >= text_.size() || text_[at_] != '"' || !String()) return Fail();
        member.key.end = at_;
        member.name = DecodeJsonString(text_.substr(member.key.begin, at_ - member.key.begin));
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != ':') return Fail();
        ++at_;
      }
      if (!Value(depth, member.value)) return false;
      if (object) {
        members.push_back(std::move(member));
      } else {
        elements.push_back(member.value);
      }
      SkipBlanks();
      if (at_ >= text_.size()) return Fail();
      if (text_[at_] == close) {
        ++at_;
        Keep(container, members, elements);
        return true;
      }
      if (text_[at_] != ',') return Fail();
      ++at_;
    }
  }

  void Keep(JsonValue& container, std::vector<JsonMember>& members,
            std::vector<JsonValue>& elements) {
    if (container.kind == JsonKind::kObject) {
      container.first = members_.size();
      container.count = members.size();
      for (JsonMember& member : members) members_.push_back(std::move(member));
    } else {
      container.first = elements_.size();
      container.count = elements.size();
      elements_.insert(elements_.end(), elements.begin(), elements.end());
    }
  }

  bool Number() {
    if (text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || !IsDigit(text_[at_])) return Fail();
    if (text_[at_] == '0') {
      ++at_;
    } else {
      SkipDigits();
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!SkipDigits()) return Fail();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!SkipDigits()) return Fail();
    }
    return true;
  }

  bool SkipDigits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > start;
  }

  bool Literal() {
    for (const std::string_view literal : kLiterals) {
      if (text_.substr(at_).starts_with(literal)) {
        at_ += literal.size();
        return true;
      }
    }
    return Fail();
  }

  std::string_view text_;
  JsonSyntax syntax_;
  std::size_t at_ = 0;
  std::vector<JsonMember> members_;
  std::vector<JsonValue> elements_;
  std::string problem_;
  JsonRefusal code_ = JsonRefusal::kNotJson;
  bool comment_seen_ = false;
};

}  // namespace

ScannedJson ScanJson(std::string_view text, JsonSyntax syntax) {
  ScannedJson scanned;
  for (const ForeignMark& mark : kForeignMarks) {
    if (text.starts_with(mark.bytes)) {
      scanned.problem = "is encoded in " + std::string(mark.name) + ", not UTF-8";
      scanned.code = JsonRefusal::kNotUtf8;
      return scanned;
    }
  }
  if (text.find('\0') != std::string_view::npos) {
    scanned.problem = "holds a NUL byte";
    scanned.code = JsonRefusal::kNul;
    return scanned;
  }
  if (!utf8::IsValid(text)) {
    scanned.problem = "is not valid UTF-8";
    scanned.code = JsonRefusal::kNotUtf8;
    return scanned;
  }
  if (text.starts_with(kUtf8Mark)) scanned.start = kUtf8Mark.size();
  Scanner scanner(text, syntax);
  scanner.set_position(scanned.start);
  scanner.SkipBlanks();
  if (scanner.position() == text.size()) return scanned;  // blank: no document yet
  JsonValue root;
  bool read = scanner.Value(0, root);
  if (read) {
    scanner.SkipBlanks();
    read = scanner.position() == text.size();
  }
  if (read) {
    scanned.root = root;
    scanned.members = scanner.TakeMembers();
    scanned.elements = scanner.TakeElements();
  } else if (scanner.comment_seen() && !syntax.comments) {
    scanned.problem = "holds comments";
    scanned.code = JsonRefusal::kComments;
  } else {
    scanned.problem = scanner.problem().empty() ? "is not valid JSON" : scanner.problem();
    scanned.code = scanner.code();
  }
  return scanned;
}

std::vector<JsonMember> ObjectMembers(const ScannedJson& scanned, const JsonValue& object) {
  if (object.kind != JsonKind::kObject || object.first + object.count > scanned.members.size()) {
    return {};
  }
  const auto first = scanned.members.begin() + static_cast<std::ptrdiff_t>(object.first);
  return {first, first + static_cast<std::ptrdiff_t>(object.count)};
}

std::vector<JsonValue> ArrayElements(const ScannedJson& scanned, const JsonValue& array) {
  if (array.kind != JsonKind::kArray || array.first + array.count > scanned.elements.size()) {
    return {};
  }
  const auto first = scanned.elements.begin() + static_cast<std::ptrdiff_t>(array.first);
  return {first, first + static_cast<std::ptrdiff_t>(array.count)};
}

std::string DecodeJsonString(std::string_view quoted) {
  std::string out;
  if (quoted.size() < 2) return out;
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 >= body.size()) {
      out += body[i];
      continue;
    }
    const char kind = body[++i];
    constexpr std::string_view kFrom = "bfnrt";
    constexpr std::string_view kTo = "\b\f\n\r\t";
    if (const std::size_t simple = kFrom.find(kind); simple != std::string_view::npos) {
      out += kTo[simple];
    } else if (kind == 'u' && i + 4 < body.size()) {
      char32_t code = 0;
      for (int d = 1; d <= 4; ++d) code = code * 16 + static_cast<char32_t>(HexValue(body[i + d]));
      i += 4;
      const bool high = code >= 0xd800 && code <= 0xdbff;
      if (high && i + 6 < body.size() && body.substr(i + 1, 2) == "\\u") {
        char32_t low = 0;
        for (int d = 3; d <= 6; ++d) low = low * 16 + static_cast<char32_t>(HexValue(body[i + d]));
        if (low >= 0xdc00 && low <= 0xdfff) {
          code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
          i += 6;
        }
      }
      if (code >= 0xd800 && code <= 0xdfff) code = kReplacement;
      AppendUtf8(code, out);
    } else {
      out += kind;  // \" \\ \/
    }
  }
  return out;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at, JsonSyntax syntax) {
  Scanner scanner(text, syntax);
  scanner.set_position(at);
  scanner.SkipBlanks();
  return scanner.position();
}

std::string QuoteJsonString(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0f];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

bool IsEmptyObject(std::string_view text, JsonSyntax syntax) {
  const ScannedJson scanned = ScanJson(text, syntax);
  return scanned.problem.empty() && scanned.root && scanned.root->kind == JsonKind::kObject &&
         ObjectMembers(scanned, *scanned.root).empty();
}

}  // namespace ostrel::setup
