// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_SETTING_VALUE_H_
#define OSTREL_SETUP_STATUS_SETTING_VALUE_H_

#include <optional>
#include <string_view>

#include "setup/json/edit.h"

namespace ostrel::setup {

// The value of `member` in the object that the dotted path `object` names in
// a settings document ("" for the top level). No value when the document was
// refused, or a part of the way is not there, is not an object, or is there
// twice (hosts' readers differ in which of two they take).
std::optional<JsonValue> SettingValue(const Document& document, std::string_view object,
                                      std::string_view member);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_SETTING_VALUE_H_
