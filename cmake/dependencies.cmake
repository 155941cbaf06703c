# SPDX-License-Identifier: Apache-2.0
# The libraries the programs are built from; scripts/bootstrap also includes
# this file to check that they are found.

# Static Boost libraries keep the hook's start-up free of extra dynamic loading.
set(Boost_USE_STATIC_LIBS ON)
# Boost.System (used through Asio and Filesystem) is header-only.
find_package(Boost 1.81 REQUIRED CONFIG COMPONENTS filesystem url nowide)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ada REQUIRED)
# ada's package version file accepts only an exact match; any 3.x will do.
if(NOT ada_VERSION VERSION_GREATER_EQUAL 3 OR NOT ada_VERSION VERSION_LESS 4)
  message(FATAL_ERROR "ada 3.x is required, found ${ada_VERSION}")
endif()
message(STATUS "Using Boost ${Boost_VERSION}, nlohmann_json ${nlohmann_json_VERSION}, ada ${ada_VERSION}")

# zlib and libbz2 decompress the literals a command decodes (src/filters).
# Their static archives where installed (Debian's -dev packages have them),
# so that the hook loads no more shared libraries at start-up and its
# package needs nothing more; else the shared libraries (macOS has them in
# its SDK).
set(ostrel_library_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
set(CMAKE_FIND_LIBRARY_SUFFIXES ${CMAKE_STATIC_LIBRARY_SUFFIX})
find_package(ZLIB QUIET)
find_package(BZip2 QUIET)
set(CMAKE_FIND_LIBRARY_SUFFIXES ${ostrel_library_suffixes})
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
message(STATUS "Using zlib ${ZLIB_VERSION_STRING} (${ZLIB_LIBRARIES}), libbz2 ${BZIP2_VERSION_STRING} (${BZIP2_LIBRARIES})")
