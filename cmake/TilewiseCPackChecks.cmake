# Read by cpack for each generator: a Debian package is made only from a build configured for it,
# since the package's layout, the paths compiled into the game and its hardening are build settings.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TILEWISE_DEB_PROBLEMS)
    string(REPLACE ";" "; " problems "${CPACK_TILEWISE_DEB_PROBLEMS}")
    message(FATAL_ERROR "this build can't make the Debian package: ${problems}. Configure a build for it with "
        "-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTILEWISE_GAMES_LAYOUT=ON -DTILEWISE_HARDENING=ON")
endif()
