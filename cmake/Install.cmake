# Installing Tilefall like any desktop game: binaries in bin/, the content tables under
# share/tilefall/content (found by the binary from its own real path), a desktop entry, icons in
# the hicolor theme, AppStream metainfo; and a Debian package built from the same rules.
include(GNUInstallDirs)

# Installing and packaging take what was built and never build: `cmake --build` comes first
# (cmake --install never builds anyway). The package test can then run beside the other tests
# without relinking a binary they are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# One name for the desktop entry and the metainfo, as software centres pair them.
set(TILEFALL_APP_ID "example.tilefall.Tilefall" CACHE STRING "Reverse-DNS id of the desktop entry and metainfo")

# The build tree looks to its binaries as an installed copy does: their content next to them.
if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/content ${CMAKE_BINARY_DIR}/content SYMBOLIC)
endif()

# The version the game prints, from project(); only this file needs it.
set_property(SOURCE src/app/options.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             TILEFALL_VERSION="${PROJECT_VERSION}")
set_property(SOURCE tests/app/app_cli_test.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             TILEFALL_VERSION="${PROJECT_VERSION}")

# The icons are drawn by the game's own art code, so they are made by the built game.
set(TILEFALL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${TILEFALL_ICON_DIR}/drawn.stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${TILEFALL_ICON_DIR}/hicolor
                   COMMAND tilefall --write-icons ${TILEFALL_ICON_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${TILEFALL_ICON_DIR}/drawn.stamp
                   DEPENDS tilefall
                   COMMENT "Drawing the desktop icons")
add_custom_target(tilefall_icons ALL DEPENDS ${TILEFALL_ICON_DIR}/drawn.stamp)

# The day the version of project() was released: the two change together.
set(TILEFALL_RELEASE_DATE 2026-12-24)
configure_file(packaging/tilefall.desktop.in ${CMAKE_BINARY_DIR}/packaging/${TILEFALL_APP_ID}.desktop @ONLY)
configure_file(packaging/tilefall.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${TILEFALL_APP_ID}.metainfo.xml @ONLY)

# The verifier plays song scores again for the service's boards and runs wherever the service's
# store is reached: it goes beside the service, with the game's content it plays against.
install(TARGETS tilefall tilefall-server tilefall-verify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tilefall/content)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TILEFALL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TILEFALL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TILEFALL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The service's systemd unit names the binary where this install puts it, which is known only
# when installing (the package installs under /usr, `cmake --install --prefix` anywhere).
install(CODE "
  set(TILEFALL_SERVER_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tilefall-server\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/tilefall-server.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/tilefall-server.service\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/packaging/tilefall-server.service DESTINATION lib/systemd/system)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME tilefall)
set(CPACK_PACKAGE_VENDOR "Tilefall")
set(CPACK_PACKAGE_CONTACT "Tilefall Dev <dev@tilefall.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythm game of falling tiles, with a melody maker")
set(CPACK_PACKAGE_DESCRIPTION
    "Tiles fall down four columns: tap the short ones, press and hold the long ones while a fill\n"
    "climbs. Songs and music buttons to unlock with gold and diamonds, a melody maker that plays\n"
    "your melody as falling note tiles on the instrument of your choice, and a leaderboard.\n"
    "Includes tilefall-server, the leaderboard service, and tilefall-verify, which plays the\n"
    "scores sent to the song boards again and accepts only those that end as claimed.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tilefall)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the game opens at run time that no linked library names: the soundfont its sounds are
# rendered with and the font of its text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont, fonts-dejavu-core")
include(CPack)

# Tests: an install into a fresh prefix that runs with the source tree out of reach, the desktop
# files through their validators, and the package's file list.
add_test(NAME install_runs_from_prefix
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/installed_game_test.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${TILEFALL_APP_ID}
                 $<IF:$<BOOL:${TILEFALL_SANITIZE}>,sanitized,plain>)
add_test(NAME install_desktop_files_valid
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/desktop_files_test.sh
                 ${CMAKE_BINARY_DIR} ${TILEFALL_APP_ID})
# A package of a sanitizer build would be of no use to anyone, and stripping and scanning its
# larger binaries takes several times as long.
if(NOT TILEFALL_SANITIZE)
  add_test(NAME install_debian_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/debian_package_test.sh
                   ${CMAKE_BINARY_DIR} ${TILEFALL_APP_ID} ${PROJECT_VERSION})
  set_tests_properties(install_debian_package PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK tilefall_install)
endif()
# The service's unit as installed, through systemd's own checks.
add_test(NAME install_server_unit_valid
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/server_unit_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_server_unit_valid PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK tilefall_install)
set_tests_properties(install_runs_from_prefix install_desktop_files_valid PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(install_runs_from_prefix PROPERTIES RESOURCE_LOCK tilefall_install)
