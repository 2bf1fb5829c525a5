# The built program run in fresh temporary directories by pytest.
set(KESTRIN_PYTEST ${KESTRIN_PYTHON} -m pytest -q -p no:cacheprovider
    --rootdir=${CMAKE_CURRENT_SOURCE_DIR}/e2e)
set(e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e)

if(CMAKE_CROSSCOMPILING)
  add_test(NAME end_to_end
    COMMAND ${KESTRIN_PYTEST} ${e2e}
            --kestrin $<TARGET_FILE:kestrin>
            --emulator ${CMAKE_CROSSCOMPILING_EMULATOR}
            --console-helper $<TARGET_FILE:kestrin_console_helper>)
  kestrin_under_wine(end_to_end)
else()
  add_test(NAME end_to_end
    COMMAND ${KESTRIN_PYTEST} ${e2e} --ignore=${e2e}/test_pe.py
            --ignore=${e2e}/test_fault_table.py
            --kestrin $<TARGET_FILE:kestrin>)
  # Faults at every rename call of a small run, through a preloaded library
  # that is built for this test alone. Wine cannot preload one.
  add_library(kestrin_fault_shim MODULE e2e/fault_shim.cc)
  target_compile_options(kestrin_fault_shim PRIVATE -Wall -Wextra -Werror
                         -fno-exceptions)
  target_link_libraries(kestrin_fault_shim PRIVATE ${CMAKE_DL_LIBS})
  add_test(NAME fault_table
    COMMAND ${KESTRIN_PYTEST} ${e2e}/test_fault_table.py
            --kestrin $<TARGET_FILE:kestrin>)
  set_tests_properties(fault_table PROPERTIES
    ENVIRONMENT KESTRIN_FAULT_SHIM=$<TARGET_FILE:kestrin_fault_shim>)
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
            --kestrin $<TARGET_FILE:kestrin> "--wrapper=${memcheck_line}")
endif()
