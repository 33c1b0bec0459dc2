# Tests of the window host: its input and overlay logic headless, and the
# game in a real window under Xvfb (those skip themselves where xvfb-run is
# missing). Included by the top-level CMakeLists.txt after throttle_tests.
file(GLOB_RECURSE desktop_test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/desktop/*.cpp)
if(desktop_test_files)
  add_executable(throttle_window_tests ${desktop_test_files})
  target_include_directories(throttle_window_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(throttle_window_tests PRIVATE ${THROTTLE_LAYERS} throttle_desktop GTest::gtest GTest::gtest_main)
  target_compile_definitions(throttle_window_tests PRIVATE THROTTLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             THROTTLE_BINARY="$<TARGET_FILE:throttle>")
  add_dependencies(throttle_window_tests throttle)
  if(THROTTLE_SANITIZE)
    # Under the sanitizers a window runs three to four times slower: the menu, a driven level and the level
    # option cover the window host, the renderers, the effects and the sound; the ad, watch and garage flows
    # add time but no desktop code the others leave out.
    gtest_discover_tests(throttle_window_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600
                         TEST_FILTER "-WindowTest.ARewardedVideo*:WindowTest.Watch*:WindowTest.AClickOnPlay*")
  else()
    gtest_discover_tests(throttle_window_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endif()
