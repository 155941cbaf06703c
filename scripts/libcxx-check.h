// SPDX-License-Identifier: Apache-2.0
// Forced into every source by scripts/check-libcxx: after the system's own
// declarations, the Linux-only calls become errors wherever our code uses
// them. macOS has none of them.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#pragma GCC poison accept4 pipe2 dup3 sendmmsg recvmmsg
