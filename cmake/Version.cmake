# The one version number of the project is project(VERSION) in the top
# CMakeLists.txt: the package's version and what both programs print for
# --version. Built from a git checkout, the commit is printed after it, so
# that a report or a bug names the very build. The header is made again when
# HEAD moves (CMake re-runs when the files it names change).
set(LIGHTNING_VERSION_TEXT "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --short=12 HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE LIGHTNING_COMMIT
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE LIGHTNING_COMMIT_FAILED)
  if(NOT LIGHTNING_COMMIT_FAILED AND LIGHTNING_COMMIT MATCHES "^[0-9a-f]+$")
    set(LIGHTNING_VERSION_TEXT "${PROJECT_VERSION} (commit ${LIGHTNING_COMMIT})")
  endif()
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path HEAD --symbolic-full-name HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE git_paths
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  string(REPLACE "\n" ";" git_paths "${git_paths}")
  list(GET git_paths 0 head_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${head_file}")
  list(LENGTH git_paths count)
  if(count GREATER 1)
    list(GET git_paths 1 branch)
    if(EXISTS "${PROJECT_SOURCE_DIR}/.git/${branch}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/.git/${branch}")
    endif()
  endif()
endif()

configure_file("${PROJECT_SOURCE_DIR}/src/Version.h.in" "${PROJECT_BINARY_DIR}/generated/Version.h" @ONLY)
add_library(lightning_version INTERFACE)
add_library(lightning::version ALIAS lightning_version)
target_include_directories(lightning_version INTERFACE "${PROJECT_BINARY_DIR}/generated")
