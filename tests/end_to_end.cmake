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
            --kestrin $<TARGET_FILE:kestrin>)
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
            --kestrin $<TARGET_FILE:kestrin> "--wrapper=${memcheck_line}")
endif()
