# The libraries every build needs besides Qt: nlohmann's JSON headers and,
# for the tests, GoogleTest. Found once here for the whole tree.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Debian ships both as sources or headers for the build machine only.
  # nlohmann's CMake package would put all of /usr/include on the path, whose
  # glibc headers then shadow MinGW's: only the JSON headers are made visible,
  # through a folder of their own.
  set(json_include "${PROJECT_BINARY_DIR}/cross-include")
  file(MAKE_DIRECTORY "${json_include}")
  if(NOT EXISTS "${json_include}/nlohmann")
    file(CREATE_LINK /usr/include/nlohmann "${json_include}/nlohmann" SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${json_include}")

  if(BUILD_TESTING)
    # GoogleTest built from Debian's source by the cross compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  endif()
else()
  find_package(nlohmann_json 3 REQUIRED)
  if(BUILD_TESTING)
    find_package(GTest REQUIRED)
  endif()
endif()
