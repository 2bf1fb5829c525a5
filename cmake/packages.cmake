# Where `cmake --install` puts the program, and the packages that CPack
# makes of it: a ZIP for Windows; a .deb and a .tar.gz for Linux, laid out
# as Linux users install their tools.
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VENDOR "Kestrin Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lowercase the names of the files in one directory")

# The pages beside the README, as in the source tree, so that its links
# and theirs lead where they do there.
set(KESTRIN_PAGES README.md packaging/copyright)
file(GLOB KESTRIN_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/benchmarks.png)
list(APPEND KESTRIN_DOCS ${PROJECT_SOURCE_DIR}/docs/kestrin.1)

if(WIN32)
  # The program and its pages side by side, as the ZIP unpacks.
  install(TARGETS kestrin RUNTIME DESTINATION .)
  install(FILES ${KESTRIN_PAGES} DESTINATION .)
  install(FILES ${KESTRIN_DOCS} DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kestrin-${PROJECT_VERSION}-win32")
else()
  include(GNUInstallDirs)
  install(TARGETS kestrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/kestrin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${KESTRIN_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${KESTRIN_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/per_generator.cmake)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrin Software <packages@kestrin.example>")
  # The synopsis is the summary above; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "kestrin gives files lowercase names: in a directory, kestrin '*.JPG'
renames IMG_0001.JPG to img_0001.jpg and every other file whose name ends
in .JPG, or .jpg with a capital elsewhere, the same way. It works on one
directory at a time and never goes into subdirectories. It never
overwrites a file: where the new name is taken, the file keeps its old
name and the program says so. Hidden files, directories and special files
are left alone. The pages in /usr/share/doc/kestrin tell the rules in full.")
  # The C library's version, from what the binary calls.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME "kestrin-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/staged_files.cmake)
set(CPACK_KESTRIN_OBJCOPY ${CMAKE_OBJCOPY})
include(CPack)
