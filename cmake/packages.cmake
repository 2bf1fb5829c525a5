# Where `cmake --install` puts the program, and the packages that CPack
# makes of it: a ZIP for Windows; a .deb and a .tar.gz for Linux, laid out
# as Linux users install their tools.
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VENDOR "Kestrin Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lowercase the names of the files in one directory")

if(WIN32)
  # The program and its README side by side, as the ZIP unpacks.
  install(TARGETS kestrin RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kestrin-${PROJECT_VERSION}-win32")
else()
  include(GNUInstallDirs)
  install(TARGETS kestrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/kestrin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/per_generator.cmake)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrin Software <packages@kestrin.example>")
  # The synopsis is the summary above; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "kestrin renames every plain file of one directory that a file name or a
wildcard pattern matches, and whose name holds a letter A to Z, to the same
name with those letters lowercase. It never replaces another file, passes
over hidden files, directories and special files, and keeps double-byte
characters whole.")
  # The C library's version, from what the binary calls.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_layout.cmake)
  set(CPACK_PACKAGE_FILE_NAME "kestrin-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()

include(CPack)
