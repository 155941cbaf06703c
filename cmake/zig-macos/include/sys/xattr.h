/* SPDX-License-Identifier: Apache-2.0 */
/* macOS's extended attribute calls, as its getxattr(2), setxattr(2),
 * listxattr(2) and removexattr(2) manual pages declare them. Zig 0.11's macOS
 * headers lack this one header that every macOS SDK has; scripts/check-macos
 * searches this folder after the system's (-idirafter), so a real header
 * wins wherever there is one. Never used for a build that runs. */
#ifndef OSTREL_ZIG_MACOS_SYS_XATTR_H_
#define OSTREL_ZIG_MACOS_SYS_XATTR_H_

#include <sys/cdefs.h>
#include <sys/types.h>

#define XATTR_NOFOLLOW 0x0001
#define XATTR_CREATE 0x0002
#define XATTR_REPLACE 0x0004
#define XATTR_NOSECURITY 0x0008
#define XATTR_NODEFAULT 0x0010
#define XATTR_SHOWCOMPRESSION 0x0020
#define XATTR_MAXNAMELEN 127

__BEGIN_DECLS
ssize_t getxattr(const char *path, const char *name, void *value, size_t size, u_int32_t position,
                 int options);
ssize_t fgetxattr(int fd, const char *name, void *value, size_t size, u_int32_t position,
                  int options);
int setxattr(const char *path, const char *name, const void *value, size_t size, u_int32_t position,
             int options);
int fsetxattr(int fd, const char *name, const void *value, size_t size, u_int32_t position,
              int options);
int removexattr(const char *path, const char *name, int options);
int fremovexattr(int fd, const char *name, int options);
ssize_t listxattr(const char *path, char *namebuff, size_t size, int options);
ssize_t flistxattr(int fd, char *namebuff, size_t size, int options);
__END_DECLS

#endif /* OSTREL_ZIG_MACOS_SYS_XATTR_H_ */
