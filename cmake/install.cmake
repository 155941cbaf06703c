# SPDX-License-Identifier: Apache-2.0
# Installation and packaging.
#
# `cmake --install` (add --strip for stripped programs) puts the programs in
# bin/, their man pages, gzipped, in share/man/man1/, the plugin template for
# OpenCode, Kilo and pi in share/qz-ostrel-hook/adapters/, and the README,
# LICENSE, docs/ and examples/ in share/doc/qz-ostrel-hook/. The stand-in agent in
# tools/, the tests and the benchmarks are never installed. `cpack` makes a
# tarball for every target and, for Linux built on Debian or Ubuntu, a Debian
# package, which holds the Debian copyright file and changelog in place of the
# LICENSE. What it makes follows the target, not the build machine, so a cross
# build for macOS makes the tarball only.

include(GNUInstallDirs)

# Every installed program, each with its man page docs/<program>.1.
set(OSTREL_INSTALLED_PROGRAMS qz-ostrel-hook qz-ostrel-urls qz-ostrel-setup)

set(OSTREL_PACKAGE_MAINTAINER "Quorlix <support@quorlix.invalid>" CACHE STRING
    "Name and e-mail address of whoever publishes the packages")
set(OSTREL_PACKAGE_HOMEPAGE "" CACHE STRING "Home page named in the packages (none when empty)")

find_program(OSTREL_GZIP gzip REQUIRED)

# Copies `source` to `target` with @VARIABLES@ replaced and writes
# `target`.gz beside it, compressed as Debian asks: best compression and no
# name or time stamp inside. Both are remade when `source` changes.
function(ostrel_configure_gzipped source target)
  configure_file(${source} ${target} @ONLY)
  execute_process(COMMAND ${OSTREL_GZIP} -9 -n -c ${target}
                  OUTPUT_FILE ${target}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Man pages carry the project's version.
set(man_dir ${PROJECT_BINARY_DIR}/man)
foreach(program IN LISTS OSTREL_INSTALLED_PROGRAMS)
  ostrel_configure_gzipped(${PROJECT_SOURCE_DIR}/docs/${program}.1 ${man_dir}/${program}.1)
  install(FILES ${man_dir}/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runtime)
endforeach()

install(TARGETS ${OSTREL_INSTALLED_PROGRAMS}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT runtime)
# The plugin that OpenCode, Kilo and pi load to run the hook, as a template
# whose placeholders the set-up tool fills in.
install(FILES ${PROJECT_SOURCE_DIR}/adapters/qz-ostrel-hook.js
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/adapters
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        COMPONENT runtime
        PATTERN "*.1" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT license)

# The Debian package's own files; only the Debian package installs them.
set(OSTREL_COPYRIGHT_SOURCE "")
if(OSTREL_PACKAGE_HOMEPAGE)
  set(OSTREL_COPYRIGHT_SOURCE "\nSource: ${OSTREL_PACKAGE_HOMEPAGE}")
endif()
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${debian_dir}/copyright @ONLY)
ostrel_configure_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${debian_dir}/changelog)
file(STRINGS ${debian_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in begins with \"${changelog_head}\": "
                      "add an entry for version ${PROJECT_VERSION} on top")
endif()
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${PROJECT_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorlix")
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${OSTREL_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "pre-tool-use hook that checks the URLs of AI agent tool calls")
# One line per line of the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "qz-ostrel-hook runs before every tool call of an AI coding agent host"
  "(Claude Code, Cursor, GitHub Copilot or any host with command hooks). It"
  "finds the web addresses the call would reach, asks the local Quorlix"
  "protection agent over a Unix-domain socket whether one is malicious, and"
  "refuses the call in the host's own format when it is. It fails open."
  "qz-ostrel-urls shows what the hook would ask, without connecting;"
  "qz-ostrel-setup registers the hook with each host, checks and removes it.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${PROJECT_NAME}")
# The tarball's name tells the target's system and processor apart.
set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# Stripped with CMAKE_STRIP, the target's strip: a cross build's toolchain
# file names one that reads the target's programs (cmake/zig-macos.cmake).
set(CPACK_STRIP_FILES ON)

# A tarball for every target, and a Debian package for Linux where dpkg builds
# one.
set(CPACK_GENERATOR "TGZ")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND EXISTS /etc/debian_version)
  list(APPEND CPACK_GENERATOR "DEB")
endif()
# Chooses each generator's components (see packaging/cpack_project.cmake.in).
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack_project.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Boost and ada are linked statically; the binaries need only the C and C++
# run-time libraries, which dpkg-shlibdeps finds from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Maintainer scripts: on removal the system-wide registrations go while the
# set-up tool is still installed (packaging/prerm).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
