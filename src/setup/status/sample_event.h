// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_SAMPLE_EVENT_H_
#define OSTREL_SETUP_STATUS_SAMPLE_EVENT_H_

#include <string>
#include <string_view>

#include "host/host.h"

namespace ostrel::setup {

// The address the sample call reaches unless another is given: one that is
// harmless to reach.
inline constexpr std::string_view kSampleUrl = "https://example.com";

// A pre-tool-use event as the host sends it for a shell call that runs
// `curl <url>`: its event shape and the name it gives its shell tool, so
// that the hook inspects it. A plugin host's plugin hands the hook Claude
// Code's event.
std::string SampleEvent(const Host& host, std::string_view url);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_SAMPLE_EVENT_H_
