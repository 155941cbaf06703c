#include "protocol/request.h"

namespace ostrel::protocol {

void ClampRequestForWire(Request&) {}  // TODO(protocol)
std::string SerializeRequest(const Request&) { return {}; }

}  // namespace ostrel::protocol
