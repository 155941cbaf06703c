// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_BOUNDED_OUTPUT_H_
#define OSTREL_FILTERS_BOUNDED_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "filters/filter.h"

namespace ostrel::filters {

// Output that never grows past its bound: what would go beyond it is
// dropped, and the output is marked cut.
class BoundedOutput {
 public:
  explicit BoundedOutput(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // False once the bound has stopped the output.
  bool Put(char byte) {
    if (bytes_.size() >= max_bytes_) {
      cut_ = true;
      return false;
    }
    bytes_ += byte;
    return true;
  }
  bool Put(std::string_view text) {
    const std::size_t room = max_bytes_ - bytes_.size();
    if (text.size() > room) {
      bytes_.append(text.substr(0, room));
      cut_ = true;
      return false;
    }
    bytes_.append(text);
    return true;
  }
  bool Full() const { return cut_; }
  std::size_t Room() const { return max_bytes_ - bytes_.size(); }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

  FilterOutput Take() && { return {std::move(bytes_), cut_}; }

 private:
  std::size_t max_bytes_;
  std::string bytes_;
  bool cut_ = false;
};

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_BOUNDED_OUTPUT_H_
