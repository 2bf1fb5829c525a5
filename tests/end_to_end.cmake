# The built program run in fresh temporary directories by pytest.
set(KESTRIN_PYTEST ${KESTRIN_PYTHON} -m pytest -q -p no:cacheprovider
    --rootdir=${CMAKE_CURRENT_SOURCE_DIR}/e2e)
set(e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
# The property test of whole runs has an entry of its own, with a fixed seed
# and a bounded count of examples (KESTRIN_PROPERTY_EXAMPLES, by hand, for a
# soak; see tests/e2e/test_whole_runs.py).
set(KESTRIN_PROPERTY_SEED 20261225)
set(whole_runs ${KESTRIN_PYTEST} ${e2e}/test_whole_runs.py
    --hypothesis-seed=${KESTRIN_PROPERTY_SEED})

if(CMAKE_CROSSCOMPILING)
  add_test(NAME end_to_end
    COMMAND ${KESTRIN_PYTEST} ${e2e} --ignore=${e2e}/test_whole_runs.py
            --kestrin $<TARGET_FILE:kestrin>
            --emulator ${CMAKE_CROSSCOMPILING_EMULATOR}
            --console-helper $<TARGET_FILE:kestrin_console_helper>)
  kestrin_under_wine(end_to_end)
  # Each example runs natively too, to compare: the native build's program.
  set(KESTRIN_NATIVE_PROGRAM ${PROJECT_SOURCE_DIR}/build/native/kestrin
      CACHE FILEPATH "The native kestrin that the Wine runs are compared with")
  add_test(NAME whole_runs
    COMMAND ${whole_runs} --kestrin $<TARGET_FILE:kestrin>
            --emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  kestrin_under_wine(whole_runs)
  set_property(TEST whole_runs APPEND PROPERTY ENVIRONMENT
    "KESTRIN_NATIVE_PROGRAM=${KESTRIN_NATIVE_PROGRAM}")
else()
  add_test(NAME end_to_end
    COMMAND ${KESTRIN_PYTEST} ${e2e} --ignore=${e2e}/test_pe.py
            --ignore=${e2e}/test_fault_table.py
            --ignore=${e2e}/test_directory_reads.py
            --ignore=${e2e}/test_whole_runs.py
            --kestrin $<TARGET_FILE:kestrin>)
  # Faults at every rename call of a small run, through a preloaded library
  # that is built for this test alone. Wine cannot preload one.
  add_library(kestrin_fault_shim MODULE e2e/fault_shim.cc)
  target_compile_options(kestrin_fault_shim PRIVATE -Wall -Wextra -Werror
                         -fno-exceptions)
  target_include_directories(kestrin_fault_shim PRIVATE
                             ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kestrin_fault_shim PRIVATE ${CMAKE_DL_LIBS})
  add_test(NAME fault_table
    COMMAND ${KESTRIN_PYTEST} ${e2e}/test_fault_table.py
            ${e2e}/test_directory_reads.py --kestrin $<TARGET_FILE:kestrin>)
  set_tests_properties(fault_table PROPERTIES
    ENVIRONMENT KESTRIN_FAULT_SHIM=$<TARGET_FILE:kestrin_fault_shim>)
  add_test(NAME whole_runs COMMAND ${whole_runs} --kestrin $<TARGET_FILE:kestrin>)
  # The sanitizers' build runs fewer: each of its runs costs more.
  set(whole_run_examples $<IF:$<BOOL:${KESTRIN_SANITIZE}>,200,2000>)
  set_tests_properties(whole_runs PROPERTIES ENVIRONMENT
    "KESTRIN_FAULT_SHIM=$<TARGET_FILE:kestrin_fault_shim>;KESTRIN_PROPERTY_EXAMPLES=${whole_run_examples}")
endif()

# Once more under valgrind memcheck: every test program, and kestrin in every
# end-to-end case. AddressSanitizer and valgrind do not mix.
find_program(KESTRIN_VALGRIND valgrind)
if(KESTRIN_VALGRIND AND NOT CMAKE_CROSSCOMPILING AND NOT KESTRIN_SANITIZE)
  set(memcheck ${KESTRIN_VALGRIND} --quiet --error-exitcode=99
      --leak-check=full --errors-for-leak-kinds=definite)
  add_test(NAME unit_memcheck COMMAND ${memcheck} $<TARGET_FILE:kestrin_unit_tests>)
  add_test(NAME posix_memcheck
    COMMAND ${memcheck} $<TARGET_FILE:kestrin_posix_tests>)
  string(REPLACE ";" " " memcheck_line "${memcheck}")
  add_test(NAME end_to_end_memcheck
    COMMAND ${KESTRIN_PYTEST} ${e2e} --ignore=${e2e}/test_pe.py
            --ignore=${e2e}/test_fault_table.py
            --ignore=${e2e}/test_directory_reads.py
            --ignore=${e2e}/test_whole_runs.py
            --kestrin $<TARGET_FILE:kestrin> "--wrapper=${memcheck_line}")
endif()
