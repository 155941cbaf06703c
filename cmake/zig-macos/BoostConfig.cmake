# SPDX-License-Identifier: Apache-2.0
# The Boost package as a whole, for a Boost built with its own CMake build,
# which in 1.81 installs a package per library (boost_<library>) and none for
# Boost: Boost::headers for every installed header, and each component asked
# for as its own package. scripts/check-macos installs this file as
# lib/cmake/Boost-<version>/BoostConfig.cmake.
include(CMakeFindDependencyMacro)

get_filename_component(_boost_include "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${_boost_include}")
endif()
unset(_boost_include)

foreach(_boost_component IN LISTS Boost_FIND_COMPONENTS)
  find_dependency(boost_${_boost_component} ${Boost_VERSION} EXACT)
endforeach()
unset(_boost_component)
