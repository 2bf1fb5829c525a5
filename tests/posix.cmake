# The POSIX stand-in over real temporary directories.
add_executable(kestrin_posix_tests
  posix/locale_code_page_test.cc
  posix/find_test.cc
  posix/full_path_test.cc
  posix/injected_faults.cc
  posix/locale_environment.cc
  posix/lowercase_over_faults_test.cc
  posix/move_fault_test.cc
  posix/move_test.cc
  posix/path_bounds_test.cc
  posix/same_name_test.cc
  posix/temp_dir.cc
  posix/termination_test.cc
  posix/wildcard_test.cc)
target_include_directories(kestrin_posix_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrin_posix_tests PRIVATE kestrin_core kestrin_platform
                      GTest::gtest_main
                      ${CMAKE_DL_LIBS})
# Each test sets the locale it needs; those named CodePage932 run under
# Shift JIS, where 0x5C can be a second byte.
add_test(NAME posix COMMAND kestrin_posix_tests)

# The sources stay clean under clang-tidy and cppcheck.
find_program(KESTRIN_CLANG_TIDY clang-tidy)
find_program(KESTRIN_CPPCHECK cppcheck)
if(KESTRIN_CLANG_TIDY AND KESTRIN_CPPCHECK AND CMAKE_EXPORT_COMPILE_COMMANDS)
  add_test(NAME lint COMMAND ${PROJECT_SOURCE_DIR}/scripts/lint ${CMAKE_BINARY_DIR})
endif()

# A short soak: kestrin lowercases while another process changes the same
# directory. The long run is `tests/soak/concurrent_change.py` by hand.
add_test(NAME soak_concurrent_change
  COMMAND ${KESTRIN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/soak/concurrent_change.py
          --kestrin $<TARGET_FILE:kestrin> --files 5000 --runs 3)

# The program needs no C++ runtime at run time. A sanitizer build brings its
# own runtime, which needs one.
if(NOT KESTRIN_SANITIZE)
  add_test(NAME loads_only_the_c_library
    COMMAND ${KESTRIN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/runtime/loaded_libraries.py
            $<TARGET_FILE:kestrin>)
endif()

# The .deb and the .tar.gz of this build tree, unpacked and run; the manual
# page rendered and linted; the package checked by lintian.
if(NOT KESTRIN_SANITIZE)
  add_test(NAME packages
    COMMAND ${KESTRIN_PYTHON} -m pytest -q -p no:cacheprovider
            --rootdir=${CMAKE_CURRENT_SOURCE_DIR}/packaging
            ${CMAKE_CURRENT_SOURCE_DIR}/packaging --build ${CMAKE_BINARY_DIR})
endif()

# The letter fold against glibc's own iconv and towupper, in a program of its
# own: iconv loads its conversion modules, in which valgrind reports reads of
# the dynamic loader's.
add_executable(kestrin_letter_fold_tests
  posix/letter_fold_test.cc
  posix/locale_environment.cc)
target_include_directories(kestrin_letter_fold_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrin_letter_fold_tests PRIVATE kestrin_core
                      kestrin_platform GTest::gtest_main)
add_test(NAME letter_fold COMMAND kestrin_letter_fold_tests)

# The letter fold's checked-in tables are what glibc's towupper and iconv
# give now: the program that writes them writes them again, the same.
add_executable(make_letter_fold_tables
  ${PROJECT_SOURCE_DIR}/scripts/make_letter_fold_tables.cc)
target_link_libraries(make_letter_fold_tables PRIVATE kestrin_text)
add_test(NAME letter_fold_tables
  COMMAND sh -c "\"$0\" | cmp - \"$1\""
          $<TARGET_FILE:make_letter_fold_tables>
          ${PROJECT_SOURCE_DIR}/src/platform/posix/letter_fold_tables.cc)

# exFAT's table of capitals is the one that mkfs.exfat writes now: read out
# of a fresh image once more, it is the same.
add_test(NAME exfat_upcase_table
  COMMAND sh -c "PATH=\"$PATH:/usr/sbin\" \"$0\" \"$1\" \"$2.new\" && cmp \"$2.new\" \"$3\""
          ${KESTRIN_PYTHON}
          ${PROJECT_SOURCE_DIR}/scripts/make_exfat_upcase_table.py
          ${CMAKE_CURRENT_BINARY_DIR}/exfat_upcase_table.cc
          ${PROJECT_SOURCE_DIR}/src/platform/posix/exfat_upcase_table.cc)
