# Every Win32 test runs under Wine in one fresh prefix, made before the first
# and removed after the last.
set(KESTRIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
add_test(NAME wine_prefix_setup
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/prefix setup ${KESTRIN_WINEPREFIX})
add_test(NAME wine_prefix_cleanup
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/prefix cleanup ${KESTRIN_WINEPREFIX})
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix)

# What every test under Wine needs.
function(kestrin_under_wine test)
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "WINEPREFIX=${KESTRIN_WINEPREFIX}")
endfunction()
kestrin_under_wine(unit)

# The Win32 layer itself.
add_executable(kestrin_win32_tests win32/move_test.cc win32/names_test.cc
  win32/same_name_test.cc
  win32/termination_test.cc win32/call_recorder.cc)
target_link_libraries(kestrin_win32_tests PRIVATE kestrin_platform GTest::gtest_main)
target_include_directories(kestrin_win32_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME win32_layer COMMAND kestrin_win32_tests)
kestrin_under_wine(win32_layer)
# What the layer decides by characters, under a double-byte code page.
add_test(NAME win32_layer_932
  COMMAND kestrin_win32_tests --gtest_filter=*CodePage932*)
kestrin_under_wine(win32_layer_932)
set_property(TEST win32_layer_932 APPEND PROPERTY ENVIRONMENT
  "KESTRIN_WINE_LANG=ja_JP.UTF-8")

# What the end-to-end tests ask of Win32 itself: short names, and a console
# control event given from within the console.
add_executable(kestrin_console_helper win32/console_helper.cc)
target_link_libraries(kestrin_console_helper PRIVATE kestrin_options)

# The sources as the Win32 build compiles them, the Win32 wing among them,
# stay clean under clang-tidy (the mingw-w64 target and its headers) and
# cppcheck, on the checks of the native lint.
find_program(KESTRIN_CLANG_TIDY clang-tidy)
find_program(KESTRIN_CPPCHECK cppcheck)
if(KESTRIN_CLANG_TIDY AND KESTRIN_CPPCHECK AND CMAKE_EXPORT_COMPILE_COMMANDS)
  add_test(NAME lint_win32
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/lint ${CMAKE_BINARY_DIR})
endif()
