# packaging.cmake: what `cmake --install` puts where, and the packages CPack makes
# of it: a .deb and a .tar.gz on Linux, a .zip of the programs on Windows.
set(SNAPGRAB_MAINTAINER "the snapgrab authors <snapgrab@example.org>"
    CACHE STRING "The Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME snapgrab)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the snapgrab authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pictures, screens and editor files out of VICE C64 snapshots")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # Text files as Windows editors expect them.
  foreach(text README.md LICENSE)
    file(READ ${PROJECT_SOURCE_DIR}/${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(stem ${text} NAME_WE)
    file(WRITE ${PROJECT_BINARY_DIR}/package/${stem}.txt "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${text})
    install(FILES ${PROJECT_BINARY_DIR}/package/${stem}.txt DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME snapgrab-${PROJECT_VERSION}-win64)
else()
  foreach(page snapgrab snapgrab-export)
    add_custom_command(OUTPUT ${page}.1.gz
                       COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${page}.1.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1)
    list(APPEND manual_pages ${PROJECT_BINARY_DIR}/${page}.1.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
  install(FILES ${manual_pages} DESTINATION share/man/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/snapgrab)

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SNAPGRAB_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # After the summary line, which CPack puts first.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "snapgrab finds the bitmap in a snapshot of the VICE Commodore 64 emulator and\n"
         "writes its bytes as raw files and a C64 viewer program. snapgrab-export draws\n"
         "whatever the VIC-II shows (text modes, bitmaps, sprites, scrolling) as a PNG\n"
         "and writes the files that C64 paint programs, charset and sprite editors load.")
endif()

include(CPack)
