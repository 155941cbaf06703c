#include "protocol/response.h"

namespace ostrel::protocol {

bool ParseResponse(std::string_view, Response&) { return false; }  // TODO(protocol)

}  // namespace ostrel::protocol
