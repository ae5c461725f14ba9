# Run by `cmake --install` and cpack (not at configure time): writes and installs the two files that
# name installed paths, the menu entry (its Exec line) and the manual page (its FILES section), with
# the prefix of this install. `cmake --install --prefix X` installs into X whatever prefix the build
# was configured with, so these paths can't be filled in when the build is configured.
#
# Set by TilewiseInstall.cmake before this runs: TILEWISE_PATHS_SOURCE_DIR, TILEWISE_PATHS_WORK_DIR,
# TILEWISE_PATHS_APP_ID, TILEWISE_PATHS_BINDIR, TILEWISE_PATHS_GAMEDATADIR, TILEWISE_PATHS_APPSDIR,
# TILEWISE_PATHS_MANDIR (each relative to the prefix, or absolute), TILEWISE_PATHS_VERSION and
# TILEWISE_PATHS_DATE.

function(tilewise_full_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        cmake_path(APPEND CMAKE_INSTALL_PREFIX "${dir}" OUTPUT_VARIABLE full)
        cmake_path(NORMAL_PATH full)
        set(${out} "${full}" PARENT_SCOPE)
    endif()
endfunction()

# A program path as the desktop entry specification wants it in an Exec line: quoted when it holds a
# reserved character, with ", `, $ and \ escaped inside the quotes, % doubled, and every backslash
# then escaped once more by the file's string rule.
function(tilewise_exec_argument out path)
    string(REPLACE "%" "%%" arg "${path}")
    if(arg MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
        string(REPLACE "\\" "\\\\" arg "${arg}")
        string(REPLACE "\"" "\\\"" arg "${arg}")
        string(REPLACE "`" "\\`" arg "${arg}")
        string(REPLACE "$" "\\$" arg "${arg}")
        set(arg "\"${arg}\"")
    endif()
    string(REPLACE "\\" "\\\\" arg "${arg}")
    set(${out} "${arg}" PARENT_SCOPE)
endfunction()

tilewise_full_path(bin_dir "${TILEWISE_PATHS_BINDIR}")
tilewise_full_path(TILEWISE_DATA_DIR "${TILEWISE_PATHS_GAMEDATADIR}")
tilewise_full_path(apps_dir "${TILEWISE_PATHS_APPSDIR}")
tilewise_full_path(man_dir "${TILEWISE_PATHS_MANDIR}")
tilewise_exec_argument(TILEWISE_EXEC "${bin_dir}/tilewise")
set(PROJECT_VERSION "${TILEWISE_PATHS_VERSION}")
set(TILEWISE_RELEASE_DATE "${TILEWISE_PATHS_DATE}")

set(work "${TILEWISE_PATHS_WORK_DIR}")
file(MAKE_DIRECTORY "${work}")
set(desktop "${work}/${TILEWISE_PATHS_APP_ID}.desktop")
configure_file("${TILEWISE_PATHS_SOURCE_DIR}/dist/${TILEWISE_PATHS_APP_ID}.desktop.in" "${desktop}" @ONLY)
configure_file("${TILEWISE_PATHS_SOURCE_DIR}/dist/tilewise.6.in" "${work}/tilewise.6" @ONLY)
# Manual pages are installed compressed (-n: no time stamp, so the package is reproducible).
execute_process(COMMAND gzip -9n -c "${work}/tilewise.6" OUTPUT_FILE "${work}/tilewise.6.gz" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "could not compress the manual page (gzip: ${gzipped})")
endif()

# file(INSTALL) puts $DESTDIR in front itself, as the install rules' own code relies on.
file(INSTALL "${desktop}" DESTINATION "${apps_dir}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${work}/tilewise.6.gz" DESTINATION "${man_dir}/man6" FILE_PERMISSIONS OWNER_READ OWNER_WRITE
    GROUP_READ WORLD_READ)
