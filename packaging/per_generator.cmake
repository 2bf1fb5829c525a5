# Read by CPack once for each generator: a .deb installs under /usr, a
# tarball unpacks to bin/ and share/ under its own top directory.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
