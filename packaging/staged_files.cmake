# Run by CPack on the staged files before it packs them. Every package
# carries the program without the compilers' notes in .comment, which
# nothing reads at run time. A .deb follows Debian's policy besides: its
# manual page and changelog compressed with gzip -9n. Other packages keep
# the layout of `cmake --install`.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${staged}/bin/kestrin)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_KESTRIN_OBJCOPY} --remove-section=.comment
                          ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GZIP gzip REQUIRED)
set(doc ${staged}/share/doc/kestrin)
execute_process(COMMAND ${GZIP} -9nf ${staged}/share/man/man1/kestrin.1
                COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/changelog DESTINATION ${doc})
execute_process(COMMAND ${GZIP} -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
