// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_TEXT_SCAN_H_
#define OSTREL_TAMPER_TEXT_SCAN_H_

#include <string_view>

// Small readers of settings text, shared by the file and shell checks. They
// read no structure: a setting counts wherever its name and value stand
// together, so that an edit's fragment is read like a whole file.
namespace ostrel::tamper {

// Whether `text` sets `member` to `value`: in JSON `"member": value`, in TOML
// `member = value` (the member also as the last part of a dotted key). The
// value must end there: `true` is not `trueish`.
bool SetsMember(std::string_view text, std::string_view member, std::string_view value, bool toml);

// Where a JSON text that sets `member` to `value` sets it: inside an object
// that is the value of `object`, inside another object only, or (a fragment
// of a file) in an object whose name the text does not hold.
enum class Enclosure { kNotSet, kInObject, kInOtherObject, kUnnamed };
Enclosure WhereMemberIsSet(std::string_view text, std::string_view object, std::string_view member,
                           std::string_view value);

// Whether `text` holds `"member"` as a JSON object's member name.
bool NamesMember(std::string_view text, std::string_view member);

// Whether the JSON list under `"member"` holds `item` in one of its strings.
bool ListNames(std::string_view text, std::string_view member, std::string_view item);

// Whether `text` assigns `name` as a variables file does (`NAME=value`,
// `export NAME=value`, `NAME: value`, spaces around `=` allowed); with `off`, only when the
// value (quotes left out) is `off`, letter case ignored.
bool AssignsVariable(std::string_view text, std::string_view name, std::string_view off);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_TEXT_SCAN_H_
