// SPDX-License-Identifier: Apache-2.0
// bash's builtin printf: the format read byte by byte, each conversion
// given the next argument, and the format used again while arguments are
// left. The numeric and %s %c conversions are made by the C library's
// snprintf, as bash makes them by the C library's printf.
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "filters/escapes.h"
#include "filters/print.h"
#include "filters/shell_quote.h"
#include "filters/wide_characters.h"
#include "text/ascii.h"

namespace ostrel::filters {
namespace {

constexpr std::string_view kFlags = "#'-+ 0";
constexpr std::string_view kLengthModifiers = "hjlLtz";
constexpr std::string_view kSignedConversions = "di";
constexpr std::string_view kUnsignedConversions = "ouxX";
// Conversions bash has that are not modelled: the floating ones and %(…)T.
constexpr std::string_view kUnmodelledConversions = "eEfFgGaA(";
constexpr std::string_view kSpaces = " \t\n\v\f\r";

// bash sees each word as a C string: it ends at its first NUL.
std::string_view AsCString(const std::string& word) { return std::string_view(word.c_str()); }

int DigitValue(char c, int base) {
  const std::optional<unsigned> hex = ascii::HexDigitValue(c);
  if (!hex || static_cast<int>(*hex) >= base) return -1;
  return static_cast<int>(*hex);
}

// strtoumax/strtoimax with base 0: the magnitude read, whether it was
// negative, and whether it overflowed.
struct ParsedNumber {
  std::uintmax_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
};

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber out;
  std::size_t i = 0;
  while (i < text.size() && kSpaces.find(text[i]) != std::string_view::npos) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '0') {
    base = 8;
    if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2], 16) >= 0) {
      base = 16;
      i += 2;
    }
  }
  constexpr std::uintmax_t kMax = std::numeric_limits<std::uintmax_t>::max();
  for (int digit; i < text.size() && (digit = DigitValue(text[i], base)) >= 0; ++i) {
    const auto d = static_cast<std::uintmax_t>(digit);
    if (out.magnitude > (kMax - d) / static_cast<std::uintmax_t>(base)) {
      out.overflow = true;
      out.magnitude = kMax;
    } else if (!out.overflow) {
      out.magnitude = out.magnitude * static_cast<std::uintmax_t>(base) + d;
    }
  }
  return out;
}

std::intmax_t ToSigned(const ParsedNumber& n) {
  constexpr auto kMax = static_cast<std::uintmax_t>(std::numeric_limits<std::intmax_t>::max());
  if (n.negative) {
    if (n.overflow || n.magnitude > kMax + 1) return std::numeric_limits<std::intmax_t>::min();
    return n.magnitude == kMax + 1 ? std::numeric_limits<std::intmax_t>::min()
                                   : -static_cast<std::intmax_t>(n.magnitude);
  }
  if (n.overflow || n.magnitude > kMax) return std::numeric_limits<std::intmax_t>::max();
  return static_cast<std::intmax_t>(n.magnitude);
}

std::uintmax_t ToUnsigned(const ParsedNumber& n) {
  if (n.overflow) return std::numeric_limits<std::uintmax_t>::max();
  return n.negative ? 0 - n.magnitude : n.magnitude;
}

// The value of a character: what mbtowc gives, the byte itself where no
// character starts.
std::uintmax_t CharacterCode(std::string_view text) {
  if (text.empty()) return 0;
  const WideCharacter character = ReadWideCharacter(text);
  if (character.length == 0) return static_cast<unsigned char>(text[0]);
  return character.value;
}

bool IsIdentifier(std::string_view name) {
  if (name.empty() || ascii::IsDigit(name[0])) return false;
  for (const char c : name) {
    if (!ascii::IsLetterOrDigit(c) && c != '_') return false;
  }
  return true;
}

// How a conversion ended the pass over the format.
enum class Step : std::uint8_t { kGoOn, kStop, kUnknown };

// How a precision was written: %Q reads each way differently.
enum class PrecisionSource : std::uint8_t { kNone, kDot, kDigits, kStar };

// A conversion as the format gives it, with its * values taken.
struct Directive {
  std::string flags;
  bool left = false;  // the '-' flag, or a negative * width
  std::optional<long long> width;
  std::optional<long long> precision;
  PrecisionSource precision_source = PrecisionSource::kNone;
  char conversion = 0;
};

class Printer {
 public:
  Printer(const std::vector<std::string>& args, std::size_t first_arg, std::size_t max_bytes)
      : args_(args), next_(first_arg), first_arg_(first_arg), max_bytes_(max_bytes) {}

  std::optional<std::string> Run(std::string_view format) {
    do {
      const Step step = Pass(format);
      if (step == Step::kUnknown) return std::nullopt;
      if (step == Step::kStop) break;
    } while (next_ < args_.size() && next_ != first_arg_);
    return std::move(out_);
  }

 private:
  Step Pass(std::string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '\\') {
        const Escape escape = ReadEscape(format.substr(i + 1), EscapeStyle::kPrintfFormat);
        if (!Emit(escape.consumed == 0 ? std::string_view("\\") : escape.bytes)) {
          return Step::kUnknown;
        }
        i += escape.consumed;
        continue;
      }
      if (c != '%') {
        if (!Emit(std::string_view(&format[i], 1))) return Step::kUnknown;
        continue;
      }
      if (i + 1 < format.size() && format[i + 1] == '%') {
        if (!Emit("%")) return Step::kUnknown;
        ++i;
        continue;
      }
      const Step step = Conversion(format, i);
      if (step != Step::kGoOn) return step;
    }
    return Step::kGoOn;
  }

  // The conversion whose '%' is at `i`; `i` is left on its last byte.
  Step Conversion(std::string_view format, std::size_t& i) {
    Directive directive;
    ++i;
    while (i < format.size() && kFlags.find(format[i]) != std::string_view::npos) {
      directive.flags += format[i];
      directive.left = directive.left || format[i] == '-';
      ++i;
    }
    if (i < format.size() && format[i] == '*') {
      ++i;
      directive.width = StarValue();
    } else if (i < format.size() && ascii::IsDigit(format[i])) {
      directive.width = DigitsValue(format, i);
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        ++i;
        directive.precision_source = PrecisionSource::kStar;
        const long long value = StarValue();
        if (value >= 0) directive.precision = value;
      } else if (i < format.size() && format[i] == '-') {
        return Step::kUnknown;  // left to the C library, read in ways of its own
      } else {
        directive.precision_source = i < format.size() && ascii::IsDigit(format[i])
                                         ? PrecisionSource::kDigits
                                         : PrecisionSource::kDot;
        directive.precision = DigitsValue(format, i);
      }
    }
    while (i < format.size() && kLengthModifiers.find(format[i]) != std::string_view::npos) ++i;
    if (i >= format.size()) return Step::kStop;  // missing format character
    directive.conversion = format[i];
    if (directive.width && *directive.width < 0) {
      directive.left = true;
      directive.flags += '-';
      directive.width = -*directive.width;
    }
    if (directive.width && *directive.width > static_cast<long long>(max_bytes_))
      return Step::kUnknown;
    if (directive.precision && *directive.precision > INT_MAX) return Step::kUnknown;
    return Convert(directive);
  }

  Step Convert(const Directive& directive) {
    const char conversion = directive.conversion;
    if (kUnmodelledConversions.find(conversion) != std::string_view::npos) return Step::kUnknown;
    if (conversion == 's')
      return Formatted(directive, NextString().data(), ClampedPrecision(directive));
    if (conversion == 'c') return Formatted(directive, NextChar(), std::nullopt);
    if (conversion == 'b') return Expanded(directive);
    if (conversion == 'q') return Padded(directive, BashQuoted(NextString()));
    if (conversion == 'Q') {
      // bash 5.2 cuts the word to a precision in digits before quoting it,
      // takes a * precision's argument and leaves it unused, and cuts the
      // quoted word to nothing at a '.' alone, as for %q.
      std::string_view word = NextString();
      Directive quoted = directive;
      if (directive.precision_source == PrecisionSource::kDigits ||
          directive.precision_source == PrecisionSource::kStar) {
        if (directive.precision_source == PrecisionSource::kDigits) {
          word = word.substr(0, static_cast<std::size_t>(*directive.precision));
        }
        quoted.precision.reset();
      }
      return Padded(quoted, BashQuoted(word));
    }
    if (conversion == 'n') {
      const std::string_view name = NextString();
      return name.empty() || IsIdentifier(name) ? Step::kGoOn : Step::kStop;
    }
    if (directive.precision && *directive.precision > static_cast<long long>(max_bytes_)) {
      return Step::kUnknown;
    }
    if (kSignedConversions.find(conversion) != std::string_view::npos) {
      return Formatted(directive, NextSigned(), directive.precision);
    }
    if (kUnsignedConversions.find(conversion) != std::string_view::npos) {
      return Formatted(directive, NextUnsigned(), directive.precision);
    }
    return Step::kStop;  // an invalid format character
  }

  // A string's precision past its length changes nothing, so a large one is
  // brought down to what the bound allows.
  std::optional<long long> ClampedPrecision(const Directive& directive) const {
    if (!directive.precision) return std::nullopt;
    const auto most = static_cast<long long>(max_bytes_) + 1;
    return *directive.precision > most ? most : *directive.precision;
  }

  template <typename Value>
  Step Formatted(const Directive& directive, Value value, std::optional<long long> precision) {
    std::string c_format = "%";
    c_format += directive.flags;
    c_format += '*';
    if (precision) c_format += ".*";
    if constexpr (std::is_same_v<Value, std::intmax_t> || std::is_same_v<Value, std::uintmax_t>) {
      c_format += 'j';
    }
    c_format += directive.conversion;
    const int width = static_cast<int>(directive.width.value_or(0));
    const int digits = static_cast<int>(precision.value_or(0));
    auto print = [&](char* buffer, std::size_t size) {
      return precision ? std::snprintf(buffer, size, c_format.c_str(), width, digits, value)
                       : std::snprintf(buffer, size, c_format.c_str(), width, value);
    };
    const int length = print(nullptr, 0);
    if (length < 0) return Step::kUnknown;
    const auto size = static_cast<std::size_t>(length);
    if (size > max_bytes_ - out_.size()) return Step::kUnknown;
    const std::size_t start = out_.size();
    out_.resize(start + size + 1);
    print(out_.data() + start, size + 1);
    out_.resize(start + size);
    return Step::kGoOn;
  }

  // %b: the argument's escapes expanded, then padded and cut by hand, as
  // bash does, since the expansion may hold NUL bytes.
  Step Expanded(const Directive& directive) {
    const std::string_view argument = NextString();
    std::string expanded;
    bool stop = false;
    for (std::size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] != '\\' || i + 1 == argument.size()) {
        expanded += argument[i];
        continue;
      }
      const Escape escape = ReadEscape(argument.substr(i + 1), EscapeStyle::kPrintfArgument);
      if (escape.stop) {
        stop = true;
        break;
      }
      if (escape.consumed == 0) {
        expanded += '\\';
        continue;
      }
      expanded += escape.bytes;
      i += escape.consumed;
    }
    const Step step = Padded(directive, expanded);
    return step == Step::kGoOn && stop ? Step::kStop : step;
  }

  // Text cut to the precision and padded with blanks to the width, by
  // hand, as bash prints %b and %q.
  Step Padded(const Directive& directive, std::string_view text) {
    if (directive.precision && static_cast<std::size_t>(*directive.precision) < text.size()) {
      text = text.substr(0, static_cast<std::size_t>(*directive.precision));
    }
    const std::size_t width = static_cast<std::size_t>(directive.width.value_or(0));
    const std::string padding(width > text.size() ? width - text.size() : 0, ' ');
    if (!Emit(directive.left ? std::string_view() : padding) || !Emit(text) ||
        !Emit(directive.left ? padding : std::string_view())) {
      return Step::kUnknown;
    }
    return Step::kGoOn;
  }

  // A * width or precision: the next argument as an int, clamped as bash
  // clamps it, but for the last argument, which bash converts as C does.
  long long StarValue() {
    const std::intmax_t value = NextSigned();
    if (next_ >= args_.size()) return static_cast<int>(static_cast<std::uint32_t>(value));
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<long long>(value);
  }

  // The decimal digits at `i`, as the C library reads a width or precision;
  // `i` is left past them. Values past INT_MAX, which the C library
  // rejects, are held at just past it.
  static long long DigitsValue(std::string_view format, std::size_t& i) {
    constexpr long long kPastInt = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; i < format.size() && ascii::IsDigit(format[i]); ++i) {
      value = value * 10 + (format[i] - '0');
      if (value > kPastInt) value = kPastInt;
    }
    return value;
  }

  std::string_view NextString() {
    if (next_ >= args_.size()) return "";
    return AsCString(args_[next_++]);
  }
  char NextChar() {
    const std::string_view word = NextString();
    return word.empty() ? '\0' : word[0];
  }
  std::intmax_t NextSigned() {
    if (next_ >= args_.size()) return 0;
    const std::string_view word = NextString();
    if (word.starts_with('\'') || word.starts_with('"')) {
      return static_cast<std::intmax_t>(CharacterCode(word.substr(1)));
    }
    return ToSigned(ParseNumber(word));
  }
  std::uintmax_t NextUnsigned() {
    if (next_ >= args_.size()) return 0;
    const std::string_view word = NextString();
    if (word.starts_with('\'') || word.starts_with('"')) return CharacterCode(word.substr(1));
    return ToUnsigned(ParseNumber(word));
  }

  bool Emit(std::string_view bytes) {
    if (bytes.size() > max_bytes_ - out_.size()) return false;
    out_ += bytes;
    return true;
  }

  const std::vector<std::string>& args_;
  std::size_t next_;
  std::size_t first_arg_;
  std::size_t max_bytes_;
  std::string out_;
};

}  // namespace

std::optional<std::string> PrintfOutput(const std::vector<std::string>& args,
                                        std::size_t max_bytes) {
  std::size_t first = 0;
  if (first < args.size() && args[first] == "--") {
    ++first;
  } else if (first < args.size() && args[first].size() > 1 && args[first][0] == '-') {
    // -v assigns instead of printing, --help prints the builtin's help; any
    // other option is an error that prints nothing.
    if (args[first].starts_with("-v") || args[first] == "--help") return std::nullopt;
    return std::string();
  }
  if (first >= args.size()) return std::string();  // no format: a usage error
  const std::string_view format = AsCString(args[first]);
  if (format.empty()) return std::string();
  return Printer(args, first + 1, max_bytes).Run(format);
}

}  // namespace ostrel::filters
