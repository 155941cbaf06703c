// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-stand-in-agent: a small local protection agent for tests and
// demos. It listens on a Unix-domain socket, answers each request line with
// "deny" when a URL matches the blocklist and "allow" otherwise, and prints
// one line per request so that a person can see what the hook asked.
//
//   qz-ostrel-stand-in-agent --socket PATH --blocklist FILE
//   qz-ostrel-stand-in-agent -h|--help|--version
//
// Blocklist: one entry a line, # starts a comment. An entry holding "://" is a
// URL prefix; any other entry is a host name that also matches its subdomains.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/usage.h"
#include "text/ascii.h"

namespace ostrel {
namespace {

constexpr std::string_view kProgram = "qz-ostrel-stand-in-agent";
constexpr std::string_view kUsage =
    "usage: qz-ostrel-stand-in-agent --socket <path> --blocklist <file>\n";
constexpr std::string_view kHelp = R"(
A stand-in protection agent for trying the hook without a real one: it
listens on a Unix-domain socket, answers "deny" to a request that names a
blocked URL and "allow" to any other, and prints a line per request.

  --socket <path>     the socket to listen on (give the same path to the
                      hook's --endpoint); a socket already there is replaced
  --blocklist <file>  one entry a line, # starts a comment: an entry with
                      "://" blocks the URLs it starts, any other blocks a
                      host name and its subdomains (examples/blocklist.txt)
  -h, --help          print this help
  --version           print the version

It runs until it is stopped (Ctrl-C or SIGTERM) and then removes the socket.
Exit status: 0 when stopped, 1 when it cannot listen or read the blocklist,
2 on a usage error.
)";
constexpr int kExitUsage = 2;
constexpr std::string_view kAllowReply = "{\"v\":1,\"verdict\":\"allow\"}\n";
constexpr std::string_view kDenyReply = "{\"v\":1,\"verdict\":\"deny\"}\n";
constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr int kReceiveTimeoutSeconds = 5;
// The platform's longest queue of connections waiting to be accepted: a
// burst of hooks waits in it instead of being turned away.
constexpr int kBacklog = SOMAXCONN;

// Read by the signal handler, which removes the socket file and exits.
char g_socket_path[sizeof(sockaddr_un::sun_path)] = {};

extern "C" void OnStopSignal(int) {
  unlink(g_socket_path);
  _exit(0);
}

struct Blocklist {
  std::vector<std::string> hosts;
  std::vector<std::string> prefixes;
};

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii::Lower);
  return out;
}

bool LoadBlocklist(const std::string& file, Blocklist& list) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view entry = Trim(std::string_view(line).substr(0, line.find('#')));
    if (entry.empty()) continue;
    if (entry.find("://") != std::string_view::npos) {
      list.prefixes.emplace_back(entry);
    } else {
      list.hosts.push_back(Lower(entry));
    }
  }
  return true;
}

// The host of a normalized URL: between "//" and the next "/".
std::string_view HostOf(std::string_view url) {
  const auto start = url.find("//");
  if (start == std::string_view::npos) return {};
  const std::string_view rest = url.substr(start + 2);
  return rest.substr(0, rest.find('/'));
}

bool Blocked(const Blocklist& list, std::string_view url) {
  for (const std::string& prefix : list.prefixes) {
    if (url.starts_with(prefix)) return true;
  }
  const std::string host = Lower(HostOf(url));
  for (const std::string& entry : list.hosts) {
    if (host == entry || (host.size() > entry.size() && host.ends_with(entry) &&
                          host[host.size() - entry.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

// Marks `fd` close-on-exec and returns it (pipe2, accept4 and SOCK_CLOEXEC
// are missing on macOS).
int CloseOnExec(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// Reads up to the first newline, the peer's end, the timeout or the cap.
std::string ReadRequestLine(int fd) {
  std::string data;
  char chunk[4096];
  while (data.find('\n') == std::string::npos && data.size() < kMaxRequestBytes) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    data.append(chunk, static_cast<std::size_t>(got));
  }
  return data.substr(0, data.find('\n'));
}

void Serve(int client, const Blocklist& list) {
  const timeval timeout{kReceiveTimeoutSeconds, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const std::string line = ReadRequestLine(client);
  // A client that connects and sends nothing is checking that the agent
  // listens, as qz-ostrel-setup's status does: no request, nothing wrong.
  if (line.empty()) {
    std::cout << "connection closed without a request (a check that the agent listens)"
              << std::endl;
    return;
  }
  const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
  if (!request.is_object()) {
    std::cout << "unreadable request (" << line.size() << " bytes), no reply" << std::endl;
    return;
  }
  bool deny = false;
  const auto urls = request.find("urls");
  if (urls != request.end() && urls->is_array()) {
    for (const nlohmann::json& url : *urls) {
      if (url.is_string() && Blocked(list, url.get<std::string>())) deny = true;
    }
  }
  const std::string_view reply = deny ? kDenyReply : kAllowReply;
  // SIGPIPE is ignored: a client that hung up makes this fail, not end the agent.
  send(client, reply.data(), reply.size(), 0);
  std::cout << (deny ? "deny " : "allow") << " agent=" << request.value("agent", nlohmann::json())
            << " tool=" << request.value("tool", nlohmann::json())
            << " urls=" << request.value("urls", nlohmann::json()) << " more=" << std::boolalpha
            << request.value("more", false) << std::endl;
}

int Run(int argc, char** argv) {
  if (argc == 2 && cmdline::IsHelpWord(argv[1])) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (cmdline::AsksForVersion(cmdline::WordsAfterName(argc, argv))) {
    std::cout << cmdline::VersionLine(kProgram);
    return 0;
  }
  std::string socket_path;
  std::string blocklist_file;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--socket") socket_path = argv[i + 1];
    if (name == "--blocklist") blocklist_file = argv[i + 1];
  }
  if (socket_path.empty() || blocklist_file.empty() || argc % 2 == 0) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (socket_path.size() >= sizeof g_socket_path) {
    std::cerr << "socket path too long: " << socket_path << '\n';
    return 1;
  }
  Blocklist list;
  if (!LoadBlocklist(blocklist_file, list)) {
    std::cerr << "cannot read blocklist " << blocklist_file << '\n';
    return 1;
  }

  std::memcpy(g_socket_path, socket_path.c_str(), socket_path.size() + 1);
  struct stat status {};
  if (lstat(g_socket_path, &status) == 0 && S_ISSOCK(status.st_mode)) unlink(g_socket_path);

  const int server = CloseOnExec(socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, g_socket_path, socket_path.size() + 1);
  if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(server, kBacklog) != 0) {
    std::cerr << "cannot listen on " << socket_path << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "listening on " << socket_path << " with " << list.hosts.size() << " hosts and "
            << list.prefixes.size() << " URL prefixes blocked" << std::endl;

  for (;;) {
    const int client = CloseOnExec(accept(server, nullptr, nullptr));
    if (client < 0) continue;
    Serve(client, list);
    close(client);
  }
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) { return ostrel::Run(argc, argv); }
