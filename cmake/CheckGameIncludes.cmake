# Fails when a source of engine/ or game/ includes what its layer may not, so a cycle between the
# game's folders, or the engine reaching into the game, cannot come back unnoticed. Run with:
#   cmake -DSOURCE_DIR=<repo> -P cmake/CheckGameIncludes.cmake
# Every include is read, in both forms ("..." and <...>), and a relative one ("../board/X.h") is
# resolved against its file's folder first:
#   - a folder of game/ includes only the folders before it in the order below; rules/ includes
#     nothing outside itself (not the engine either); art/ stands apart (the engine's sprites and
#     the rules' brick palette only), and only scenes/ may include it;
#   - engine/ includes only engine/;
#   - neither includes tests/, app/ or bench/;
#   - a test-access header (<Name>TestAccess.h: the hooks tests use) is included there only by a
#     source (.cpp) of its own folder, the one that defines its hooks;
#   - a relative include stays in its own folder: one that leaves it must be spelt from the root
#     ("game/board/X.h"), the form the libraries' include roots check when the code compiles.
cmake_minimum_required(VERSION 3.22)
set(order rules persistence core services board presentation spawn tutorial hint flow scenes sim)
# The procedural art stands apart: it needs only the engine's sprites and the brick palette of the
# rules (plain numbers).
set(standalone art)
set(layers engine game tests app bench)

# The folder a repository path belongs to: game/<folder>, engine/<folder> or engine/backends/<name>.
function(_folder_of path out)
    if(path MATCHES "^(engine/backends/[^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^([^/]+/[^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "${path}" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/game/*.h" "${SOURCE_DIR}/game/*.cpp"
    "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp")
set(faults "")
foreach(file ${files})
    string(REGEX MATCH "^[^/]+" layer "${file}")
    _folder_of("${file}" own_folder)
    get_filename_component(dir "${file}" DIRECTORY)
    if(layer STREQUAL "game")
        string(REGEX REPLACE "^game/([^/]+).*" "\\1" folder "${file}")
        list(FIND order "${folder}" own)
        list(FIND standalone "${folder}" alone)
        if(own EQUAL -1 AND alone EQUAL -1)
            string(APPEND faults "  ${file}: folder '${folder}' is not in the dependency order\n")
            continue()
        endif()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(form "${CMAKE_MATCH_1}")
        set(spec "${CMAKE_MATCH_2}")
        if(form STREQUAL "<")
            set(shown "<${spec}>")
        else()
            set(shown "\"${spec}\"")
        endif()
        # A quoted include is looked for next to its file first, as the compiler does.
        set(relative OFF)
        if(spec MATCHES "^\\.\\.?/" OR (form STREQUAL "\"" AND EXISTS "${SOURCE_DIR}/${dir}/${spec}"))
            set(relative ON)
            get_filename_component(resolved "${SOURCE_DIR}/${dir}/${spec}" ABSOLUTE)
            file(RELATIVE_PATH target_path "${SOURCE_DIR}" "${resolved}")
        else()
            set(target_path "${spec}")
        endif()
        string(REGEX MATCH "^[^/]+" target_layer "${target_path}")
        list(FIND layers "${target_layer}" known)
        if(known EQUAL -1 OR NOT target_path MATCHES "/")
            # The standard library, a third-party or a generated header.
            continue()
        endif()
        _folder_of("${target_path}" target_folder)
        if(relative AND NOT target_folder STREQUAL own_folder)
            string(APPEND faults "  ${file} includes ${shown}, which leaves its folder: write \"${target_path}\"\n")
            continue()
        endif()
        if(target_path MATCHES "TestAccess\\.h$" AND (NOT target_folder STREQUAL own_folder OR file MATCHES "\\.h$"))
            string(APPEND faults "  ${file} includes ${shown}: test hooks are included only by tests and by the "
                "sources of their own folder that define them\n")
            continue()
        endif()
        if(target_folder STREQUAL own_folder)
            continue()
        endif()
        if(layer STREQUAL "engine")
            if(NOT target_layer STREQUAL "engine")
                string(APPEND faults "  ${file} includes ${shown}: the engine includes only engine/\n")
            endif()
            continue()
        endif()
        # From here on, a file of game/.
        if(target_layer STREQUAL "engine")
            if(folder STREQUAL "rules")
                string(APPEND faults "  ${file} includes ${shown}: the rules include nothing of the engine\n")
            endif()
            continue()
        elseif(NOT target_layer STREQUAL "game")
            string(APPEND faults "  ${file} includes ${shown}: the game includes only game/ and engine/\n")
            continue()
        endif()
        string(REGEX REPLACE "^game/([^/]+).*" "\\1" target "${target_path}")
        list(FIND order "${target}" theirs)
        if(NOT alone EQUAL -1)
            if(NOT target_path STREQUAL "game/rules/BrickPalette.h")
                string(APPEND faults "  ${file} includes ${shown}: '${folder}' includes no other game folder but the brick palette\n")
            endif()
        elseif(target STREQUAL "art")
            # Only the scene builders may draw the art.
            if(NOT folder STREQUAL "scenes")
                string(APPEND faults "  ${file} includes ${shown}: only scenes may include game/art\n")
            endif()
        elseif(theirs EQUAL -1 OR theirs GREATER own)
            string(APPEND faults "  ${file} includes ${shown}, of game/${target}, which comes after '${folder}'\n")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN order " -> " chain)
    message(FATAL_ERROR "Game folders must include only folders before them (${chain}), the engine only "
        "itself:\n${faults}")
endif()
message(STATUS "engine and game folders: no include goes against the layers")
