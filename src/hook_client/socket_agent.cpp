// SPDX-License-Identifier: Apache-2.0
#include "hook_client/socket_agent.h"

#include <boost/asio/io_context.hpp>
#include <exception>

#include "hook_client/agent_client.h"

namespace ostrel {

check::AgentReply SocketAgent::Ask(const std::string& request_line) {
  // Setting up the event loop is outside the guard: its failure ends the run
  // with the "client" line.
  boost::asio::io_context context;
  try {
    const AgentEndpoint endpoint = MakeEndpoint(socket_path_);
    return Exchange(context, endpoint, request_line);
  } catch (const std::exception& e) {
    return {std::nullopt, {{}, e.what()}};
  }
}

}  // namespace ostrel
