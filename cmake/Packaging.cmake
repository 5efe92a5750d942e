# Installation into a desktop's standard places, and the Debian package.

include(GNUInstallDirs)

# Names the desktop entry and the metainfo; scripts/package-check.sh reads it
# from the build's cache.
set(ARVELO_APP_ID invalid.arvelo.Arvelo CACHE INTERNAL "The application's id")

# The theme icons come from the XPM images the window uses, so they are
# written at build time by a small tool rather than kept in the tree twice.
add_executable(arvelo_icon_export tools/icon_export.cpp)
target_include_directories(arvelo_icon_export PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_include_directories(arvelo_icon_export SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(arvelo_icon_export PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(arvelo_icon_export PRIVATE ${wxWidgets_CXX_FLAGS} ${ARVELO_WARNINGS})
target_link_libraries(arvelo_icon_export PRIVATE ${wxWidgets_LIBRARIES})

set(ARVELO_ICON_ROOT ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(ARVELO_ICON_SIZES 16 24 32 48)
set(ARVELO_ICON_FILES)
foreach(size IN LISTS ARVELO_ICON_SIZES)
  list(APPEND ARVELO_ICON_FILES ${ARVELO_ICON_ROOT}/${size}x${size}/apps/arvelo.png)
endforeach()
add_custom_command(
  OUTPUT ${ARVELO_ICON_FILES}
  COMMAND arvelo_icon_export ${ARVELO_ICON_ROOT}
  DEPENDS arvelo_icon_export
  COMMENT "Writing the application icon for the hicolor theme"
  VERBATIM)
add_custom_target(arvelo_icons ALL DEPENDS ${ARVELO_ICON_FILES})

install(TARGETS arvelo arvelo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/arvelo-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/${ARVELO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${ARVELO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# No maintainer script: the MIME database's own package watches this folder
# with a dpkg trigger and rebuilds the database on install and removal.
install(FILES data/${ARVELO_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${ARVELO_APP_ID}.xml)
foreach(size IN LISTS ARVELO_ICON_SIZES)
  install(FILES ${ARVELO_ICON_ROOT}/${size}x${size}/apps/arvelo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

if(ARVELO_BUILD_TESTS)
  # Each icon must have its theme size and keep the XPM's transparent colour
  # as real transparency (a corner pixel that is "None" in every image).
  add_test(NAME packaging_icons
           COMMAND ${CMAKE_COMMAND} -DICON_ROOT=${ARVELO_ICON_ROOT}
                   "-DICON_SIZES=${ARVELO_ICON_SIZES}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckIcons.cmake)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging_desktop_entry
             COMMAND ${DESKTOP_FILE_VALIDATE}
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/${ARVELO_APP_ID}.desktop)
    # Hints are fine; warnings and errors are not.
    set_tests_properties(packaging_desktop_entry PROPERTIES
                         FAIL_REGULAR_EXPRESSION "(warning|error):")
  endif()
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME packaging_metainfo
             COMMAND ${APPSTREAMCLI} validate --no-net
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/${ARVELO_APP_ID}.metainfo.xml)
  endif()
  find_program(UPDATE_MIME_DATABASE update-mime-database)
  if(UPDATE_MIME_DATABASE)
    # The MIME package is checked as the database builds it, into a scratch folder.
    set(mime_scratch ${CMAKE_CURRENT_BINARY_DIR}/mime-check)
    add_test(NAME packaging_mime_type
             COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1/packages\" && cp \"$2\" \"$1/packages/\" && update-mime-database -V \"$1\" 2>&1 && grep -q 'ARVr application/x-arvelo-notes' \"$1/XMLnamespaces\""
                     sh ${mime_scratch} ${CMAKE_CURRENT_SOURCE_DIR}/data/${ARVELO_APP_ID}.mime.xml)
    set_tests_properties(packaging_mime_type PROPERTIES FAIL_REGULAR_EXPRESSION "(Warning|Error|ignoring)")
  endif()
  find_program(MAN_PROGRAM man)
  if(MAN_PROGRAM)
    # The manual page as man formats it: any warning fails.
    add_test(NAME packaging_man_page
             COMMAND sh -c "MANWIDTH=80 \"$1\" --warnings -l \"$2\" 2>&1 >/dev/null"
                     sh ${MAN_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/data/arvelo-cli.1)
    set_tests_properties(packaging_man_page PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
  foreach(check packaging_icons packaging_desktop_entry packaging_metainfo packaging_mime_type
                packaging_man_page)
    if(TEST ${check})
      set_tests_properties(${check} PROPERTIES LABELS quick)
    endif()
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arvelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Arvelo developers <dev@arvelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "note-taking program that keeps notes in a tree")
set(CPACK_PACKAGE_DESCRIPTION
    "Arvelo keeps the notes of one person in a tree of named nodes, with a\n"
    "plain-text editor for the note of the selected node. The whole tree is\n"
    "stored in one XML file, plain or gzip-compressed.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://arvelo.invalid/)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# Dependencies come from the shared libraries the binary really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/cmake-build-[^/]*/")
include(CPack)
