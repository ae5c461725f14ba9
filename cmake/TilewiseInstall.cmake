# Installing the game (cmake --install, any prefix, DESTDIR honoured) and packaging it (cpack -G DEB).
#   bin/tilewise                              the game; finds share/tilewise from its own location
#   share/tilewise/                           the data files
#   share/applications/<id>.desktop           the menu entry
#   share/metainfo/<id>.metainfo.xml          metadata for software centres
#   share/icons/hicolor/<N>x<N>/apps/<id>.png the icon, drawn at build time from the game's art
#   share/man/man6/tilewise.6.gz              the manual page
#   share/doc/tilewise/                       README, changelog, licence (also as copyright), privacy
include(GNUInstallDirs)

set(TILEWISE_APP_ID io.github.tilewise.Tilewise)
set(TILEWISE_RELEASE_DATE 2026-12-23)
set(TILEWISE_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The binary reads its data at this path relative to its own folder, so a moved prefix still works.
file(RELATIVE_PATH TILEWISE_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tilewise")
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
configure_file(${PROJECT_SOURCE_DIR}/dist/tilewise.6.in ${PROJECT_BINARY_DIR}/dist/tilewise.6 @ONLY)
# Manual pages are installed compressed (-n: no time stamp, so the package is reproducible).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/tilewise.6.gz
    COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/dist/tilewise.6
    DEPENDS ${PROJECT_BINARY_DIR}/dist/tilewise.6)
add_custom_target(tilewise_man ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/tilewise.6.gz)
# The release history as distributions ship it, beside the licence in their copyright format.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/dist/changelog > ${PROJECT_BINARY_DIR}/dist/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog)
add_custom_target(tilewise_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.gz)

install(TARGETS tilewise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        ${PROJECT_SOURCE_DIR}/PRIVACY.md ${PROJECT_SOURCE_DIR}/dist/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tilewise
    FILES_MATCHING PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/dist/${TILEWISE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/dist/${TILEWISE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/dist/tilewise.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${TILEWISE_ICON_SIZES})
    install(FILES ${icon_dir}/${size}x${size}/apps/${TILEWISE_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_PACKAGE_DESCRIPTION "Slide one brick at a time sideways along its row; bricks fall, full
rows clear for points with combos, electro bricks blast their neighbours, and
new rows rise from below until the stack reaches the top.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
include(CPack)
