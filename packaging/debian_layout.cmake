# Run by CPack on the staged files before it packs them. A .deb follows
# Debian's policy: its manual page and changelog compressed with gzip -9n,
# and a copyright file beside the README. Other packages keep the layout of
# `cmake --install`.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GZIP gzip REQUIRED)
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${staged}/share/doc/kestrin)
execute_process(COMMAND ${GZIP} -9nf ${staged}/share/man/man1/kestrin.1
                COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/changelog DESTINATION ${doc})
execute_process(COMMAND ${GZIP} -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
