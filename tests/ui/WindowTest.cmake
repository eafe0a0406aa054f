# One line a window test: lightning_window_test(NAME source...). The test
# runs under its own virtual X server (scripts/virtual-screen) when xvfb-run
# is there, and carries the label `ui` so that the core suites can run alone.
# The settings it writes (the recent files) go to a folder of its own in the
# build tree, never to the user's.
find_program(LIGHTNING_XVFB_RUN xvfb-run)

function(lightning_window_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE lightning::shell Qt6::Test lightning_warnings)
  if(LIGHTNING_XVFB_RUN)
    set(server ${PROJECT_SOURCE_DIR}/scripts/virtual-screen)
  endif()
  add_test(NAME ${name} COMMAND ${server} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS ui TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_QPA_PLATFORMTHEME=;QT_STYLE_OVERRIDE=;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-settings")
endfunction()
