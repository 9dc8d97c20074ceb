# Installation of zolt-server and the files both packages share, and the two Debian packages
# built by CPack (`cmake --build build --target package`): zolt (the game) and zolt-server.
# The game's own install rules are beside its targets (host/desktop, resources).
include(GNUInstallDirs)

set(ZOLT_APP_ID com.velmora.zolt)
set(ZOLT_RELEASE_DATE 2026-12-30)
set(_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

# Manual pages from each program's own --help, compressed as Debian wants them.
function(zolt_manual_page target page)
  add_custom_command(
    OUTPUT ${_out}/${page}.gz
    COMMAND sh ${_pkg}/manpage.sh $<TARGET_FILE:${target}> ${_pkg}/${page}.in ${_out}/${page}
            ${PROJECT_VERSION} ${ZOLT_RELEASE_DATE}
    COMMAND gzip -9nf ${_out}/${page}
    DEPENDS ${target} ${_pkg}/${page}.in ${_pkg}/manpage.sh
    COMMENT "Manual page ${page}"
    VERBATIM)
endfunction()
zolt_manual_page(zolt zolt.6)
zolt_manual_page(zolt-server zolt-server.8)
add_custom_command(
  OUTPUT ${_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${_pkg}/changelog ${_out}/changelog
  COMMAND gzip -9nf ${_out}/changelog
  DEPENDS ${_pkg}/changelog
  VERBATIM)
# Sanitizer builds are never packaged, so they skip running their instrumented programs here.
if(ZOLT_SANITIZE OR ZOLT_TSAN)
  set(_zolt_packaging_all "")
else()
  set(_zolt_packaging_all ALL)
endif()
add_custom_target(zolt-packaging-files ${_zolt_packaging_all}
  DEPENDS ${_out}/zolt.6.gz ${_out}/zolt-server.8.gz ${_out}/changelog.gz)

# The game: menu entry, software-centre entry, manual page, documents. (Program, library,
# resources and icons: host/desktop and resources.)
install(FILES ${_pkg}/${ZOLT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${_pkg}/${ZOLT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${_out}/zolt.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${_pkg}/copyright ${_out}/changelog.gz ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zolt COMPONENT game)

# The server. The service unit, its configuration file and the log rotation belong in the
# system's own folders (/etc, /lib/systemd/system), where systemd and logrotate read them, when
# installing into /usr (as the packages do); under any other prefix they stay below it, so that
# a trial install never touches the running system. The choice is made at install time, where
# the prefix is known (the packages install with their own).
install(TARGETS zolt-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_zolt_etc /etc)
    set(_zolt_units /lib/systemd/system)
  else()
    set(_zolt_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    set(_zolt_units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  endif()
  file(INSTALL DESTINATION \"\${_zolt_etc}/zolt-server\" TYPE FILE FILES \"${_pkg}/zolt-server.conf\")
  file(INSTALL DESTINATION \"\${_zolt_etc}/logrotate.d\" TYPE FILE RENAME zolt-server
       FILES \"${_pkg}/zolt-server.logrotate\")
  file(INSTALL DESTINATION \"\${_zolt_units}\" TYPE FILE FILES \"${_pkg}/zolt-server.service\")
" COMPONENT server)
install(FILES ${_out}/zolt-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
file(GLOB _server_docs ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.example.json)
install(FILES ${_pkg}/copyright ${_out}/changelog.gz ${_server_docs}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zolt-server COMPONENT server)

# Debian packages, one per component, from the stripped binaries of this build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora Games")
set(CPACK_PACKAGE_CONTACT "Zolt developers <zolt@velmora.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zolt)
# Debian puts games under /usr/games with section "games"; this package keeps the usual bin/
# (see docs/packaging.md), so it is filed under misc.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION misc)
# Fonts are found through fontconfig at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "zolt-server")
set(CPACK_COMPONENT_GAME_DESCRIPTION "casual number puzzles in eight modes
Zolt is a collection of number puzzles: three classic slide-and-merge
boards, merge, line, line-up, pop and a falling-blocks drop mode, with
gold, items, rewards and an online leaderboard, in English and Chinese.
It runs in a window, or without one under a scripted automation driver.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zolt-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "logrotate")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "leaderboard and recommendation server of the Zolt game
zolt-server answers the Zolt game's ranking protocol (scores, ranks, the
players around a player) and its recommended-apps requests over TCP,
keeping the scores in an SQLite database. The package runs it as a
hardened systemd service configured in /etc/zolt-server.")
configure_file(${_pkg}/conffiles.server ${_out}/server/conffiles COPYONLY)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${_out}/server/conffiles)

include(CPack)
