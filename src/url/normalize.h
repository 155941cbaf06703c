// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_NORMALIZE_H_
#define OSTREL_URL_NORMALIZE_H_

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The canonical form of an http or https URL: scheme, "//", host, and path
// without trailing slashes; never a user part, port, query or fragment.
// Returns "" when the text is not a usable http or https URL.
std::string NormalizeUrl(std::string_view url);

// The normalized URL and, when the written URL spells dots in its path as
// percent escapes, a second form that keeps those escapes as written.
// Empty exactly when NormalizeUrl(url) is empty.
std::vector<std::string> NormalizeUrlCandidates(std::string_view url);

// The host of a normalized URL without trailing dots, as a view into `url`;
// empty when there is no "://".
std::string_view HostOfNormalizedUrl(std::string_view url);

}  // namespace ostrel

#endif  // OSTREL_URL_NORMALIZE_H_
