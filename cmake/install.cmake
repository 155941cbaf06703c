# Installation and packaging.
#
# `cmake --install` puts the hook and the troubleshooting tool in bin/ and the
# man page in share/man/man1/. The stand-in agent in tools/, the tests and the
# benchmarks are never installed. `cpack -G DEB` wraps the same files in a
# Debian package.

include(GNUInstallDirs)

install(TARGETS qz-ostrel-hook qz-ostrel-urls
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/qz-ostrel-hook.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT runtime)

set(CPACK_PACKAGE_NAME "qz-ostrel-hook")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorlix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "pre-tool-use hook that checks the URLs of AI agent tool calls")
# One line per line of the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "qz-ostrel-hook runs before every tool call of an AI coding agent host"
  "(Claude Code, Cursor, GitHub Copilot or any host with command hooks). It"
  "finds the web addresses the call would reach, asks the local Quorlix"
  "protection agent over a Unix-domain socket whether one is malicious, and"
  "refuses the call in the host's own format when it is. It fails open."
  "qz-ostrel-urls shows what the hook would ask, without connecting.")
set(CPACK_PACKAGE_CONTACT "Quorlix <support@quorlix.invalid>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "qz-ostrel-hook")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};runtime;/")

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Boost and ada are linked statically; the binaries need only the C and C++
# run-time libraries, which dpkg-shlibdeps finds from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The set-up program and its man page, beside the hook.
install(TARGETS qz-ostrel-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/qz-ostrel-setup.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

include(CPack)
