# SPDX-License-Identifier: Apache-2.0
# Cross-compiles for macOS with Zig (`zig cc`, `zig c++`), which brings macOS's
# C headers, libSystem stubs and its own libc++. scripts/check-macos uses it.
#
# The wrappers in zig-macos/ run Zig's tools and LLVM's strip; CMake's
# install_name_tool is refused, as only shared libraries need it.
#
# Two environment variables, read here and by the wrappers in zig-macos/ at
# every compile and link (so they must be set for a rebuild as well):
#   OSTREL_ZIG          the zig program
#   OSTREL_ZIG_TARGET   aarch64-macos or x86_64-macos
# Libraries are looked up only in CMAKE_FIND_ROOT_PATH (pass
# -DCMAKE_FIND_ROOT_PATH=<prefix with the macOS builds of the dependencies>).

set(CMAKE_SYSTEM_NAME Darwin)
if(NOT DEFINED ENV{OSTREL_ZIG} OR NOT EXISTS "$ENV{OSTREL_ZIG}")
  message(FATAL_ERROR "zig-macos.cmake: set OSTREL_ZIG to the zig program")
endif()
# The processor as macOS names it (uname -m).
if("$ENV{OSTREL_ZIG_TARGET}" STREQUAL "aarch64-macos")
  set(CMAKE_SYSTEM_PROCESSOR arm64)
elseif("$ENV{OSTREL_ZIG_TARGET}" STREQUAL "x86_64-macos")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
  message(FATAL_ERROR "zig-macos.cmake: set OSTREL_ZIG_TARGET to aarch64-macos or x86_64-macos")
endif()

set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig-macos/cc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig-macos/c++)
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig-macos/ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig-macos/ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_STRIP ${CMAKE_CURRENT_LIST_DIR}/zig-macos/strip CACHE FILEPATH "Strip")
set(CMAKE_INSTALL_NAME_TOOL ${CMAKE_CURRENT_LIST_DIR}/zig-macos/install_name_tool
    CACHE FILEPATH "install_name_tool")

# Checks only compile: a program linked in a check would make Zig build libc++
# for a build type of its own, and nothing built here can run on this machine.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
