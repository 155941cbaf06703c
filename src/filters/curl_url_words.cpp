// SPDX-License-Identifier: Apache-2.0
// The reading of curl 7.88's command line (tool_getparam.c) that decides
// which of its arguments are URLs, and whether globbing is on for them.
#include "filters/curl_url_words.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"
#include "text/path_name.h"

namespace ostrel::filters {

namespace {

// No short form.
constexpr char kNoLetter = '\0';

struct CurlOption {
  char letter;            // the short form, or kNoLetter
  std::string_view name;  // the long form, as curl looks it up
  bool takes_value;       // the next word (or the rest of a short cluster) is its value
};

// curl 7.88's options, from its "curl --help all" and man page, with three
// old names it still takes (ftp-ssl, ftp-ssl-reqd, krb4). The ones shown
// as --no-NAME are listed as NAME, since curl strips a "no-" before it looks
// a name up.
constexpr CurlOption kCurlOptions[] = {
    {kNoLetter, "abstract-unix-socket", true},
    {kNoLetter, "alt-svc", true},
    {kNoLetter, "anyauth", false},
    {'a', "append", false},
    {kNoLetter, "aws-sigv4", true},
    {kNoLetter, "basic", false},
    {kNoLetter, "cacert", true},
    {kNoLetter, "capath", true},
    {'E', "cert", true},
    {kNoLetter, "cert-status", false},
    {kNoLetter, "cert-type", true},
    {kNoLetter, "ciphers", true},
    {kNoLetter, "compressed", false},
    {kNoLetter, "compressed-ssh", false},
    {'K', "config", true},
    {kNoLetter, "connect-timeout", true},
    {kNoLetter, "connect-to", true},
    {'C', "continue-at", true},
    {'b', "cookie", true},
    {'c', "cookie-jar", true},
    {kNoLetter, "create-dirs", false},
    {kNoLetter, "create-file-mode", true},
    {kNoLetter, "crlf", false},
    {kNoLetter, "crlfile", true},
    {kNoLetter, "curves", true},
    {'d', "data", true},
    {kNoLetter, "data-ascii", true},
    {kNoLetter, "data-binary", true},
    {kNoLetter, "data-raw", true},
    {kNoLetter, "data-urlencode", true},
    {kNoLetter, "delegation", true},
    {kNoLetter, "digest", false},
    {'q', "disable", false},
    {kNoLetter, "disable-eprt", false},
    {kNoLetter, "disable-epsv", false},
    {kNoLetter, "disallow-username-in-url", false},
    {kNoLetter, "dns-interface", true},
    {kNoLetter, "dns-ipv4-addr", true},
    {kNoLetter, "dns-ipv6-addr", true},
    {kNoLetter, "dns-servers", true},
    {kNoLetter, "doh-cert-status", false},
    {kNoLetter, "doh-insecure", false},
    {kNoLetter, "doh-url", true},
    {'D', "dump-header", true},
    {kNoLetter, "egd-file", true},
    {kNoLetter, "engine", true},
    {kNoLetter, "etag-compare", true},
    {kNoLetter, "etag-save", true},
    {kNoLetter, "expect100-timeout", true},
    {'f', "fail", false},
    {kNoLetter, "fail-early", false},
    {kNoLetter, "fail-with-body", false},
    {kNoLetter, "false-start", false},
    {'F', "form", true},
    {kNoLetter, "form-escape", false},
    {kNoLetter, "form-string", true},
    {kNoLetter, "ftp-account", true},
    {kNoLetter, "ftp-alternative-to-user", true},
    {kNoLetter, "ftp-create-dirs", false},
    {kNoLetter, "ftp-method", true},
    {kNoLetter, "ftp-pasv", false},
    {'P', "ftp-port", true},
    {kNoLetter, "ftp-pret", false},
    {kNoLetter, "ftp-skip-pasv-ip", false},
    {kNoLetter, "ftp-ssl-ccc", false},
    {kNoLetter, "ftp-ssl-ccc-mode", true},
    {kNoLetter, "ftp-ssl-control", false},
    {'G', "get", false},
    {'g', "globoff", false},
    {kNoLetter, "happy-eyeballs-timeout-ms", true},
    {kNoLetter, "haproxy-protocol", false},
    {'I', "head", false},
    {'H', "header", true},
    {'h', "help", true},
    {kNoLetter, "hostpubmd5", true},
    {kNoLetter, "hostpubsha256", true},
    {kNoLetter, "hsts", true},
    {kNoLetter, "http0.9", false},
    {'0', "http1.0", false},
    {kNoLetter, "http1.1", false},
    {kNoLetter, "http2", false},
    {kNoLetter, "http2-prior-knowledge", false},
    {kNoLetter, "http3", false},
    {kNoLetter, "http3-only", false},
    {kNoLetter, "ignore-content-length", false},
    {'i', "include", false},
    {'k', "insecure", false},
    {kNoLetter, "interface", true},
    {'4', "ipv4", false},
    {'6', "ipv6", false},
    {kNoLetter, "json", true},
    {'j', "junk-session-cookies", false},
    {kNoLetter, "keepalive-time", true},
    {kNoLetter, "key", true},
    {kNoLetter, "key-type", true},
    {kNoLetter, "krb", true},
    {kNoLetter, "libcurl", true},
    {kNoLetter, "limit-rate", true},
    {'l', "list-only", false},
    {kNoLetter, "local-port", true},
    {'L', "location", false},
    {kNoLetter, "location-trusted", false},
    {kNoLetter, "login-options", true},
    {kNoLetter, "mail-auth", true},
    {kNoLetter, "mail-from", true},
    {kNoLetter, "mail-rcpt", true},
    {kNoLetter, "mail-rcpt-allowfails", false},
    {'M', "manual", false},
    {kNoLetter, "max-filesize", true},
    {kNoLetter, "max-redirs", true},
    {'m', "max-time", true},
    {kNoLetter, "metalink", false},
    {kNoLetter, "negotiate", false},
    {'n', "netrc", false},
    {kNoLetter, "netrc-file", true},
    {kNoLetter, "netrc-optional", false},
    {':', "next", false},
    {kNoLetter, "alpn", false},
    {'N', "buffer", false},
    {kNoLetter, "clobber", false},
    {kNoLetter, "keepalive", false},
    {kNoLetter, "npn", false},
    {kNoLetter, "progress-meter", false},
    {kNoLetter, "sessionid", false},
    {kNoLetter, "noproxy", true},
    {kNoLetter, "ntlm", false},
    {kNoLetter, "ntlm-wb", false},
    {kNoLetter, "oauth2-bearer", true},
    {'o', "output", true},
    {kNoLetter, "output-dir", true},
    {'Z', "parallel", false},
    {kNoLetter, "parallel-immediate", false},
    {kNoLetter, "parallel-max", true},
    {kNoLetter, "pass", true},
    {kNoLetter, "path-as-is", false},
    {kNoLetter, "pinnedpubkey", true},
    {kNoLetter, "post301", false},
    {kNoLetter, "post302", false},
    {kNoLetter, "post303", false},
    {kNoLetter, "preproxy", true},
    {'#', "progress-bar", false},
    {kNoLetter, "proto", true},
    {kNoLetter, "proto-default", true},
    {kNoLetter, "proto-redir", true},
    {'x', "proxy", true},
    {kNoLetter, "proxy-anyauth", false},
    {kNoLetter, "proxy-basic", false},
    {kNoLetter, "proxy-cacert", true},
    {kNoLetter, "proxy-capath", true},
    {kNoLetter, "proxy-cert", true},
    {kNoLetter, "proxy-cert-type", true},
    {kNoLetter, "proxy-ciphers", true},
    {kNoLetter, "proxy-crlfile", true},
    {kNoLetter, "proxy-digest", false},
    {kNoLetter, "proxy-header", true},
    {kNoLetter, "proxy-insecure", false},
    {kNoLetter, "proxy-key", true},
    {kNoLetter, "proxy-key-type", true},
    {kNoLetter, "proxy-negotiate", false},
    {kNoLetter, "proxy-ntlm", false},
    {kNoLetter, "proxy-pass", true},
    {kNoLetter, "proxy-pinnedpubkey", true},
    {kNoLetter, "proxy-service-name", true},
    {kNoLetter, "proxy-ssl-allow-beast", false},
    {kNoLetter, "proxy-ssl-auto-client-cert", false},
    {kNoLetter, "proxy-tls13-ciphers", true},
    {kNoLetter, "proxy-tlsauthtype", true},
    {kNoLetter, "proxy-tlspassword", true},
    {kNoLetter, "proxy-tlsuser", true},
    {kNoLetter, "proxy-tlsv1", false},
    {'U', "proxy-user", true},
    {kNoLetter, "proxy1.0", true},
    {'p', "proxytunnel", false},
    {kNoLetter, "pubkey", true},
    {'Q', "quote", true},
    {kNoLetter, "random-file", true},
    {'r', "range", true},
    {kNoLetter, "rate", true},
    {kNoLetter, "raw", false},
    {'e', "referer", true},
    {'J', "remote-header-name", false},
    {'O', "remote-name", false},
    {kNoLetter, "remote-name-all", false},
    {'R', "remote-time", false},
    {kNoLetter, "remove-on-error", false},
    {'X', "request", true},
    {kNoLetter, "request-target", true},
    {kNoLetter, "resolve", true},
    {kNoLetter, "retry", true},
    {kNoLetter, "retry-all-errors", false},
    {kNoLetter, "retry-connrefused", false},
    {kNoLetter, "retry-delay", true},
    {kNoLetter, "retry-max-time", true},
    {kNoLetter, "sasl-authzid", true},
    {kNoLetter, "sasl-ir", false},
    {kNoLetter, "service-name", true},
    {'S', "show-error", false},
    {'s', "silent", false},
    {kNoLetter, "socks4", true},
    {kNoLetter, "socks4a", true},
    {kNoLetter, "socks5", true},
    {kNoLetter, "socks5-basic", false},
    {kNoLetter, "socks5-gssapi", false},
    {kNoLetter, "socks5-gssapi-nec", false},
    {kNoLetter, "socks5-gssapi-service", true},
    {kNoLetter, "socks5-hostname", true},
    {'Y', "speed-limit", true},
    {'y', "speed-time", true},
    {kNoLetter, "ssl", false},
    {kNoLetter, "ssl-allow-beast", false},
    {kNoLetter, "ssl-auto-client-cert", false},
    {kNoLetter, "ssl-no-revoke", false},
    {kNoLetter, "ssl-reqd", false},
    {kNoLetter, "ssl-revoke-best-effort", false},
    {'2', "sslv2", false},
    {'3', "sslv3", false},
    {kNoLetter, "stderr", true},
    {kNoLetter, "styled-output", false},
    {kNoLetter, "suppress-connect-headers", false},
    {kNoLetter, "tcp-fastopen", false},
    {kNoLetter, "tcp-nodelay", false},
    {'t', "telnet-option", true},
    {kNoLetter, "tftp-blksize", true},
    {kNoLetter, "tftp-no-options", false},
    {'z', "time-cond", true},
    {kNoLetter, "tls-max", true},
    {kNoLetter, "tls13-ciphers", true},
    {kNoLetter, "tlsauthtype", true},
    {kNoLetter, "tlspassword", true},
    {kNoLetter, "tlsuser", true},
    {'1', "tlsv1", false},
    {kNoLetter, "tlsv1.0", false},
    {kNoLetter, "tlsv1.1", false},
    {kNoLetter, "tlsv1.2", false},
    {kNoLetter, "tlsv1.3", false},
    {kNoLetter, "tr-encoding", false},
    {kNoLetter, "trace", true},
    {kNoLetter, "trace-ascii", true},
    {kNoLetter, "trace-time", false},
    {kNoLetter, "unix-socket", true},
    {'T', "upload-file", true},
    {kNoLetter, "url", true},
    {kNoLetter, "url-query", true},
    {'B', "use-ascii", false},
    {'u', "user", true},
    {'A', "user-agent", true},
    {'v', "verbose", false},
    {'V', "version", false},
    {'w', "write-out", true},
    {kNoLetter, "xattr", false},
    {kNoLetter, "ftp-ssl", false},
    {kNoLetter, "ftp-ssl-reqd", false},
    {kNoLetter, "krb4", true},
};

constexpr std::string_view kUrlOption = "url";
constexpr std::string_view kGlobOffOption = "globoff";
constexpr std::string_view kNextOption = "next";
constexpr std::string_view kNegation = "no-";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kLongPrefix = "--";
constexpr std::string_view kCurlName = "curl";

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii::Lower(x) == ascii::Lower(y);
         });
}

// The option a long name names, as curl matches it: the whole name in any
// letter case, else the one name it begins; a "no-" name only as a whole.
// No value for a name curl rejects as unknown or ambiguous.
const CurlOption* FindLongOption(std::string_view name, bool& negated) {
  negated = name.starts_with(kNegation);
  if (negated) name.remove_prefix(kNegation.size());
  for (const CurlOption& option : kCurlOptions) {
    if (EqualsIgnoringCase(option.name, name)) return &option;
  }
  if (negated) return nullptr;
  const CurlOption* found = nullptr;
  for (const CurlOption& option : kCurlOptions) {
    if (option.name.size() > name.size() &&
        EqualsIgnoringCase(option.name.substr(0, name.size()), name)) {
      if (found != nullptr) return nullptr;  // ambiguous
      found = &option;
    }
  }
  return found;
}

const CurlOption* FindShortOption(char letter) {
  for (const CurlOption& option : kCurlOptions) {
    if (option.letter != kNoLetter && option.letter == letter) return &option;
  }
  return nullptr;
}

bool IsCurl(std::string_view name) { return path_name::LastComponent(name) == kCurlName; }

// One operation of the command line: the part up to a --next, which has
// options of its own.
struct Operation {
  bool globoff = false;
  bool has_url = false;
};

}  // namespace

CurlUrlWords FindCurlUrlWords(const std::vector<std::string>& words) {
  CurlUrlWords result;
  if (words.empty() || !IsCurl(words[0])) return result;
  Operation operation;
  // Whether an operation with a URL globs it; curl globs or not by operation.
  bool globbed_url = false;
  bool any_url = false;
  const auto end_operation = [&] {
    if (operation.has_url) {
      any_url = true;
      globbed_url = globbed_url || !operation.globoff;
    }
  };
  const auto add_url = [&](std::size_t index) {
    result.indices.push_back(index);
    operation.has_url = true;
  };
  // What an option does: turns globbing off or on, starts the next
  // operation (which curl does only once this one has a URL), names a URL.
  const auto apply = [&](const CurlOption& option, bool negated, std::size_t value_index) {
    if (option.name == kGlobOffOption) {
      operation.globoff = !negated;
    } else if (option.name == kNextOption && operation.has_url) {
      end_operation();
      operation = Operation{};
    } else if (option.name == kUrlOption && value_index < words.size()) {
      add_url(value_index);
    }
  };
  bool options_end = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (options_end || !word.starts_with('-')) {
      add_url(i);
    } else if (word == kEndOfOptions) {
      options_end = true;
    } else if (word.starts_with(kLongPrefix)) {
      // A name curl rejects ends the command with an error; read as taking
      // no value, so that the words after it are still looked at.
      bool negated = false;
      const CurlOption* option = FindLongOption(word.substr(kLongPrefix.size()), negated);
      if (option == nullptr) continue;
      if (option->takes_value && !negated) {
        apply(*option, negated, i + 1);
        ++i;
      } else {
        apply(*option, negated, words.size());
      }
    } else {
      // A cluster of short options: a letter that takes a value takes the
      // rest of the word, or the next word when it is the last letter.
      for (std::size_t k = 1; k < word.size(); ++k) {
        const CurlOption* option = FindShortOption(word[k]);
        if (option == nullptr) continue;
        if (!option->takes_value) {
          apply(*option, false, words.size());
          continue;
        }
        if (k + 1 == word.size()) {
          apply(*option, false, i + 1);
          ++i;
        }
        break;
      }
    }
  }
  end_operation();
  result.globbing = any_url ? globbed_url : !operation.globoff;
  return result;
}

}  // namespace ostrel::filters
