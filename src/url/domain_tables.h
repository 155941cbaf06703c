// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_DOMAIN_TABLES_H_
#define OSTREL_URL_DOMAIN_TABLES_H_

// The web domains and name endings that the URL passes consult (shorteners,
// hosting suffixes, top-level labels); agent hosts are in src/host/.

#include <array>
#include <string_view>

namespace ostrel {

// Bytes at the end of URL text that belong to the surrounding sentence or
// command rather than to the address.
inline constexpr std::string_view kTrailingPunctuation = "!\"'),.:;?]`}";

// Sorted tables are in ascending byte order and searched by binary search.

// Full host names of public URL-shortening services. Each has two labels and a
// top-level label outside kCommonTlds, so judging by the top-level label alone
// would turn them away.
inline constexpr std::array<std::string_view, 20> kShortenerHosts = {
    "adf.ly",  "aka.ms", "amzn.to",   "bit.do",     "bit.ly", "bl.ink", "buff.ly",
    "cutt.ly", "db.tt",  "forms.gle", "goo.gl",     "ift.tt", "is.gd",  "j.mp",
    "lnk.to",  "ow.ly",  "rb.gy",     "rebrand.ly", "t.ly",   "v.gd",
};

// Suffixes of public web-app hosting and tunnelling platforms; a host counts
// when it ends with one of them. Not sorted: compared one by one.
inline constexpr std::array<std::string_view, 10> kHostingSuffixes = {
    ".web.app",        ".run.app",     ".vercel.app", ".netlify.app",   ".ngrok.app",
    ".ngrok-free.app", ".railway.app", ".replit.app", ".streamlit.app", ".koyeb.app",
};

// Top-level labels that make a dotted name count as a host.
inline constexpr std::array<std::string_view, 86> kCommonTlds = {
    "ai", "ar",     "at",   "au",   "be",    "biz",   "bond", "br",  "buzz", "ca",   "cc",
    "cf", "cfd",    "ch",   "cl",   "click", "cloud", "cn",   "co",  "com",  "cyou", "cz",
    "de", "dev",    "dk",   "edu",  "es",    "eu",    "fi",   "fr",  "ga",   "gov",  "gq",
    "gr", "hk",     "hu",   "icu",  "id",    "ie",    "il",   "in",  "info", "io",   "ir",
    "it", "jp",     "kr",   "link", "live",  "me",    "mx",   "my",  "net",  "nl",   "no",
    "nz", "online", "org",  "ph",   "pl",    "pt",    "pw",   "ro",  "ru",   "sbs",  "se",
    "sg", "shop",   "site", "sk",   "su",    "tech",  "th",   "tk",  "top",  "tr",   "tv",
    "tw", "ua",     "uk",   "us",   "vip",   "vn",    "xin",  "xyz", "za",
};

// Common top-level labels that are also common file name extensions: a name
// ending in one of them counts as a host only when a path follows it.
inline constexpr std::array<std::string_view, 9> kFileExtensionTlds = {
    "at", "br", "cc", "cl", "id", "in", "info", "pl", "pt",
};

}  // namespace ostrel

#endif  // OSTREL_URL_DOMAIN_TABLES_H_
