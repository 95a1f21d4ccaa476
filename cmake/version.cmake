# The version the program reports: `git describe` of the clone at configure
# time, else the project() version (a source tree without git).
#   tagged 1.0.0            -> 1.0.0, 1.0.0-3-gabc1234, 1.0.0-dirty (a leading v dropped)
#   no tag yet              -> <project version>-gabc1234[-dirty]
#   no git                  -> <project version>
# Reconfigure (cmake -S . -B build) to take up new commits.
set(VEXIL_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE _vexil_describe
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE _vexil_describe_rc)
  # Whether a tag is behind it: with none, --always gives the bare hash,
  # which may begin with a digit too.
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --tags
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_QUIET ERROR_QUIET
    RESULT_VARIABLE _vexil_tagged_rc)
  if(_vexil_describe_rc EQUAL 0 AND NOT _vexil_describe STREQUAL "")
    if(_vexil_tagged_rc EQUAL 0 AND _vexil_describe MATCHES "^v?([0-9].*)$")
      set(VEXIL_VERSION "${CMAKE_MATCH_1}")
    else()
      set(VEXIL_VERSION "${PROJECT_VERSION}-g${_vexil_describe}")
    endif()
  endif()
endif()
message(STATUS "vexil version ${VEXIL_VERSION}")

# One generated header holds it, rewritten only when it changes, so a new
# version rebuilds the few files that print it and nothing else.
set(VEXIL_VERSION_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${VEXIL_VERSION_INCLUDE_DIR}/vexil_version.h"
  CONTENT "// The version of this build, from git describe at configure time.\n#pragma once\n\n#define VEXIL_VERSION \"${VEXIL_VERSION}\"\n")
