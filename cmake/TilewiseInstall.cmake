# Installing the game (cmake --install, any prefix, DESTDIR honoured) and packaging it (cpack -G DEB).
#   bin/tilewise                              the game; finds its data from its own location
#   share/tilewise/                           the data files
#   share/applications/<id>.desktop           the menu entry, its Exec line naming the installed game
#   share/metainfo/<id>.metainfo.xml          metadata for software centres
#   share/icons/hicolor/<N>x<N>/apps/<id>.png the icon, drawn at build time from the game's art
#   share/man/man6/tilewise.6.gz              the manual page
#   share/doc/tilewise/                       README, changelogs, privacy, the licence as copyright
# With TILEWISE_GAMES_LAYOUT (the Debian package) the game is games/tilewise and its data
# share/games/tilewise/, where Debian keeps games.
include(GNUInstallDirs)

set(TILEWISE_APP_ID io.github.tilewise.Tilewise)
set(TILEWISE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
if(TILEWISE_GAMES_LAYOUT)
    set(TILEWISE_INSTALL_BINDIR games)
    set(TILEWISE_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/tilewise)
else()
    set(TILEWISE_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(TILEWISE_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/tilewise)
endif()

# The release: its version is the project's; its date is the one of the newest entry of
# dist/changelog, which must be for this version, and CHANGELOG.md must open with the same release.
file(STRINGS ${PROJECT_SOURCE_DIR}/dist/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^tilewise \\(([^)]+)\\) ")
    message(FATAL_ERROR "dist/changelog: the first line is not \"tilewise (<version>) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/changelog opens with ${CMAKE_MATCH_1}; the project's version is ${PROJECT_VERSION}")
endif()
set(changelog_date)
foreach(line ${changelog_lines})
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        if(month LESS 10)
            set(month 0${month})
        endif()
        set(changelog_date ${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1})
        break()
    endif()
endforeach()
if(NOT changelog_date)
    message(FATAL_ERROR "dist/changelog: the first entry has no \" -- name <address>  Day, DD Mon YYYY ...\" line")
endif()
set(TILEWISE_RELEASE_DATE ${changelog_date})
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_heading REGEX "^## " LIMIT_COUNT 1)
if(NOT release_heading STREQUAL "## ${PROJECT_VERSION} (${TILEWISE_RELEASE_DATE})")
    message(FATAL_ERROR "CHANGELOG.md opens with \"${release_heading}\"; dist/changelog says the release is "
        "\"## ${PROJECT_VERSION} (${TILEWISE_RELEASE_DATE})\"")
endif()

# The binary reads its data at this path relative to its own folder, so a moved prefix still works.
cmake_path(ABSOLUTE_PATH TILEWISE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
    OUTPUT_VARIABLE full_bindir)
cmake_path(ABSOLUTE_PATH TILEWISE_INSTALL_GAMEDATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
    OUTPUT_VARIABLE full_gamedatadir)
file(RELATIVE_PATH TILEWISE_DATA_FROM_BIN "${full_bindir}" "${full_gamedatadir}")
target_compile_definitions(tilewise PRIVATE TILEWISE_DATA_FROM_BIN="${TILEWISE_DATA_FROM_BIN}"
    TILEWISE_APP_ID="${TILEWISE_APP_ID}")

# The icons: a small tool renders the game's icon with the art library at every size.
add_executable(tilewise_icon ${PROJECT_SOURCE_DIR}/app/IconTool.cpp)
target_link_libraries(tilewise_icon PRIVATE tilewise_game_art tilewise_options)
set(icon_dir ${PROJECT_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size ${TILEWISE_ICON_SIZES})
    list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${TILEWISE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
    COMMAND tilewise_icon ${icon_dir} ${TILEWISE_APP_ID} ${TILEWISE_ICON_SIZES}
    DEPENDS tilewise_icon
    COMMENT "Drawing the icon in ${TILEWISE_ICON_SIZES} pixels")
add_custom_target(tilewise_icons ALL DEPENDS ${icon_files})

configure_file(${PROJECT_SOURCE_DIR}/dist/${TILEWISE_APP_ID}.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/dist/${TILEWISE_APP_ID}.metainfo.xml @ONLY)
# The release history as distributions ship it, beside the licence in their copyright format.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/dist/changelog > ${PROJECT_BINARY_DIR}/dist/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog)
add_custom_target(tilewise_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.gz)

install(TARGETS tilewise RUNTIME DESTINATION ${TILEWISE_INSTALL_BINDIR})
# A stripped install leaves out what Debian's own strip step does too: the compilers' names, build notes.
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TILEWISE_INSTALL_BINDIR}/tilewise\" COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/PRIVACY.md
        ${PROJECT_SOURCE_DIR}/dist/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${TILEWISE_INSTALL_GAMEDATADIR}
    FILES_MATCHING PATTERN "*.json")
install(FILES ${PROJECT_BINARY_DIR}/dist/${TILEWISE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${TILEWISE_ICON_SIZES})
    install(FILES ${icon_dir}/${size}x${size}/apps/${TILEWISE_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The menu entry and the manual page name installed paths: written when installing, for the prefix
# of that install (see the script).
install(CODE "
    set(TILEWISE_PATHS_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(TILEWISE_PATHS_WORK_DIR \"${PROJECT_BINARY_DIR}/dist/installed\")
    set(TILEWISE_PATHS_APP_ID \"${TILEWISE_APP_ID}\")
    set(TILEWISE_PATHS_BINDIR \"${TILEWISE_INSTALL_BINDIR}\")
    set(TILEWISE_PATHS_GAMEDATADIR \"${TILEWISE_INSTALL_GAMEDATADIR}\")
    set(TILEWISE_PATHS_APPSDIR \"${CMAKE_INSTALL_DATADIR}/applications\")
    set(TILEWISE_PATHS_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
    set(TILEWISE_PATHS_VERSION \"${PROJECT_VERSION}\")
    set(TILEWISE_PATHS_DATE \"${TILEWISE_RELEASE_DATE}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TilewiseInstallPaths.cmake)

# The Debian package: dependencies computed from the binary (dpkg-shlibdeps) plus a font.
set(CPACK_PACKAGE_NAME tilewise)
set(CPACK_PACKAGE_VENDOR "The Tilewise developers")
set(CPACK_PACKAGE_CONTACT "The Tilewise developers <maintainers@tilewise.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-sliding puzzle game")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/tilewise/tilewise")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tilewise)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_image writes the screenshots and libcurl makes the services' requests; each is loaded when
# first needed, so dpkg-shlibdeps does not see them in the binary.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-image-2.0-0, libcurl4")
# The reminders are shown with notify-send; without it the game plays on and skips them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
set(CPACK_PACKAGE_DESCRIPTION "Slide one brick at a time sideways along its row; bricks fall, full
rows clear for points with combos, electro bricks blast their neighbours, and
new rows rise from below until the stack reaches the top.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
# A Debian package needs the build made for it (cpack reads this when it runs).
set(CPACK_TILEWISE_DEB_PROBLEMS)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    list(APPEND CPACK_TILEWISE_DEB_PROBLEMS "CMAKE_INSTALL_PREFIX is ${CMAKE_INSTALL_PREFIX}, not /usr")
endif()
if(NOT TILEWISE_GAMES_LAYOUT)
    list(APPEND CPACK_TILEWISE_DEB_PROBLEMS "TILEWISE_GAMES_LAYOUT is off (Debian keeps games in /usr/games)")
endif()
if(NOT TILEWISE_HARDENING)
    list(APPEND CPACK_TILEWISE_DEB_PROBLEMS "TILEWISE_HARDENING is off")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/TilewiseCPackChecks.cmake)
include(CPack)
