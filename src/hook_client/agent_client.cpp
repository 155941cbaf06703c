// SPDX-License-Identifier: Apache-2.0
#include "hook_client/agent_client.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/nowide/utf8_codecvt.hpp>
#include <boost/system/error_code.hpp>
#include <cerrno>
#include <istream>
#include <locale>
#include <stdexcept>
#include <string_view>

#include "check/messages.h"
#include "protocol/socket_path.h"

namespace ostrel {
namespace {

using Socket = boost::asio::local::stream_protocol::socket;
using boost::system::error_code;

// The errors with which Linux turns a connection away at once, instead of
// waiting, when the listener's queue of connections not yet accepted is
// full. The two names may stand for one number.
constexpr std::array<int, 2> kQueueFullErrors = {EAGAIN, EWOULDBLOCK};

// The error of a connection that nobody accepts, or, on BSD kernels, that
// finds the queue full.
constexpr int kRefusedError = ECONNREFUSED;

// Errors after which a non-blocking connection attempt goes on by itself and
// ends when the socket becomes writable.
constexpr std::array<int, 2> kConnectPendingErrors = {EINPROGRESS, EINTR};

bool IsOneOf(const error_code& ec, const std::array<int, 2>& errors) {
  return ec.category() == boost::system::system_category() &&
         std::find(errors.begin(), errors.end(), ec.value()) != errors.end();
}

error_code LastSystemError() { return error_code(errno, boost::system::system_category()); }

// One question to the agent: connect, trying again while the agent's queue is
// full; write the request line; read the reply line and parse it.
class Conversation {
 public:
  Conversation(boost::asio::io_context& context, const AgentEndpoint& endpoint,
               const std::string& request_line, Connector& connector)
      : context_(context),
        endpoint_(endpoint),
        request_line_(request_line),
        connector_(connector),
        socket_(context),
        retry_timer_(context),
        reply_buffer_(kReplyBufferLimit) {}

  check::AgentReply Run() {
    start_ = std::chrono::steady_clock::now();
    const auto deadline = start_ + kReplyDeadline;
    Connect();
    context_.run_until(deadline);
    if (!reply_.response && !failed_) {
      if (turned_away_) {
        Fail(check::kConnectStage, turned_away_.message());
      } else {
        Fail(check::kVerdictStage, std::string(check::kNoReplyDetail));
      }
    }
    return std::move(reply_);
  }

 private:
  void Fail(std::string_view stage, std::string detail) {
    reply_.failure = {stage, std::move(detail)};
    failed_ = true;
  }

  // Asio's own connect takes Linux's "queue full" answer for a connection in
  // progress and then reports a connection that was never made, so the
  // attempt is made here and its answer read as it is.
  void Connect() {
    error_code ec;
    if (socket_.is_open()) socket_.close(ec);
    socket_.open(endpoint_.protocol(), ec);
    if (!ec) socket_.native_non_blocking(true, ec);
    if (ec) return Fail(check::kConnectStage, ec.message());
    if (connector_.Connect(socket_.native_handle(), endpoint_.data(),
                           static_cast<socklen_t>(endpoint_.size())) == 0) {
      return Send();
    }
    ec = LastSystemError();
    if (IsOneOf(ec, kConnectPendingErrors)) {
      return socket_.async_wait(Socket::wait_write,
                                [this](const error_code& wait_error) { OnWritable(wait_error); });
    }
    OnConnectFailed(ec);
  }

  // The end of an attempt that went on by itself: its error, if any, is the
  // socket's pending error. A socket that is writable without an error but
  // has no peer was turned away all the same.
  void OnWritable(error_code ec) {
    if (!ec) {
      int pending = 0;
      socklen_t size = sizeof pending;
      if (getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &pending, &size) != 0) {
        ec = LastSystemError();
      } else if (pending != 0) {
        ec = error_code(pending, boost::system::system_category());
      }
    }
    if (!ec) {
      sockaddr_un peer{};
      socklen_t size = sizeof peer;
      if (getpeername(socket_.native_handle(), reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        ec = error_code(EAGAIN, boost::system::system_category());
      }
    }
    if (ec) return OnConnectFailed(ec);
    Send();
  }

  // A full queue is worth waiting for until the deadline, and a refusal, which
  // may be one, within its window; anything else (no socket file) fails open
  // at once.
  void OnConnectFailed(const error_code& ec) {
    if (!IsOneOf(ec, kQueueFullErrors) && !(IsRefused(ec) && RetryFitsRefusedWindow())) {
      return Fail(check::kConnectStage, ec.message());
    }
    turned_away_ = ec;
    retry_timer_.expires_after(retry_delay_);
    retry_delay_ = std::min(retry_delay_ * 2, kLongestRetryDelay);
    retry_timer_.async_wait([this](const error_code& wait_error) {
      if (!wait_error) Connect();
    });
  }

  static bool IsRefused(const error_code& ec) {
    return ec.category() == boost::system::system_category() && ec.value() == kRefusedError;
  }

  // The next attempt, after the current wait, would still fall within the
  // window for refused connections.
  bool RetryFitsRefusedWindow() const {
    return std::chrono::steady_clock::now() + retry_delay_ <= start_ + kRefusedRetryWindow;
  }

  void Send() {
    turned_away_.clear();
    boost::asio::async_write(socket_, boost::asio::buffer(request_line_),
                             [this](const error_code& ec, std::size_t) { OnWritten(ec); });
  }

  void OnWritten(const error_code& ec) {
    if (ec) return Fail(check::kSendStage, ec.message());
    boost::asio::async_read_until(
        socket_, reply_buffer_, '\n',
        [this](const error_code& read_error, std::size_t) { OnRead(read_error); });
  }

  void OnRead(const error_code& ec) {
    if (ec && reply_buffer_.size() == 0) return Fail(check::kReceiveStage, ec.message());
    std::istream stream(&reply_buffer_);
    std::string line;
    std::getline(stream, line);
    protocol::Response parsed;
    if (!protocol::ParseResponse(line, parsed)) {
      return Fail(check::kVerdictStage, std::string(check::kUnparsedReplyDetail));
    }
    reply_.response = parsed;
  }

  boost::asio::io_context& context_;
  const AgentEndpoint& endpoint_;
  const std::string& request_line_;
  Connector& connector_;
  std::chrono::steady_clock::time_point start_;
  Socket socket_;
  boost::asio::steady_timer retry_timer_;
  boost::asio::streambuf reply_buffer_;
  std::chrono::milliseconds retry_delay_ = kFirstRetryDelay;
  // The last attempt's error while the agent's queue is full; clear once
  // connected.
  error_code turned_away_;
  check::AgentReply reply_;
  // The conversation has failed; `reply_.failure` says how.
  bool failed_ = false;
};

class SystemConnectorImpl final : public Connector {
 public:
  int Connect(int socket, const sockaddr* address, socklen_t size) override {
    return ::connect(socket, address, size);
  }
};

}  // namespace

Connector& SystemConnector() {
  static SystemConnectorImpl connector;
  return connector;
}

// Building the locale reads the environment's locale files, which costs more
// than the rest of a run, so it is done only when the path library is about
// to work on a path. When the environment names a locale that is not
// installed, paths stay plain byte strings, which is what a POSIX path is,
// and the check goes on: failing here would let every tool call through
// unchecked.
void UseUtf8Paths() {
  try {
    const std::locale utf8_paths(std::locale(), new boost::nowide::utf8_codecvt<wchar_t>());
    boost::filesystem::path::imbue(utf8_paths);
  } catch (const std::runtime_error&) {
  }
}

// A path that does not fit a socket address is reached from inside its
// directory by its file name (protocol/socket_path.h).
AgentEndpoint MakeEndpoint(const std::string& socket_path) {
  if (protocol::FitsSocketAddress(socket_path)) return AgentEndpoint(socket_path);
  UseUtf8Paths();
  const boost::filesystem::path path(socket_path);
  boost::filesystem::path candidate = path;
  if (!path.parent_path().empty()) {
    boost::system::error_code ec;
    boost::filesystem::current_path(path.parent_path(), ec);
    if (!ec) candidate = path.filename();
  }
  return AgentEndpoint(candidate.native());
}

check::AgentReply Exchange(boost::asio::io_context& context, const AgentEndpoint& endpoint,
                           const std::string& request_line, Connector& connector) {
  return Conversation(context, endpoint, request_line, connector).Run();
}

}  // namespace ostrel
