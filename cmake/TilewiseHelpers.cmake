# Shared build settings and the small helpers every module and test uses.

add_library(tilewise_options INTERFACE)
target_compile_options(tilewise_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    $<$<BOOL:${TILEWISE_WERROR}>:-Werror>)
if(TILEWISE_SANITIZE)
    target_compile_options(tilewise_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(tilewise_options INTERFACE -fsanitize=address,undefined)
endif()
if(TILEWISE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TILEWISE_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
    endif()
    # Every library gets the fuzzer's coverage hooks and both sanitizers; only the fuzz targets link
    # libFuzzer's main (fuzz/CMakeLists.txt).
    target_compile_options(tilewise_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tilewise_options INTERFACE -fsanitize=address,undefined)
endif()
if(TILEWISE_HARDENING)
    # What Debian's dpkg-buildflags gives a package built with hardening=+all. Fortified calls need
    # optimisation, so a Debug build goes without them.
    include(CheckCXXCompilerFlag)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    target_compile_options(tilewise_options INTERFACE -fstack-protector-strong -Wformat -Werror=format-security
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "TILEWISE_HAS${flag}" found)
        check_cxx_compiler_flag(${flag} ${found})
        if(${found})
            target_compile_options(tilewise_options INTERFACE ${flag})
        endif()
    endforeach()
    target_link_options(tilewise_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
# Debug-only invariants (board indices and the like) stay on in tests.
target_compile_definitions(tilewise_options INTERFACE $<$<NOT:$<CONFIG:Release>>:TILEWISE_ASSERTS=1>)

include(TilewiseIncludeRoots)

# tilewise_module(<target> DIRS <dirs...> [INTERNAL <dirs...>] [DEPS <targets...>]
#                 [PRIVATE_DEPS <targets...>] [EXCLUDE <files...>])
# One static library per group of source folders, so a module builds (and fails) on its own.
#   DIRS          its folders, relative to the calling CMakeLists.txt; they are its include root
#   INTERNAL      sub-folders of DIRS (dir/sub) only the library's own sources (and the tests that
#                 ask with INTERNAL_OF) see
#   DEPS          what its headers need, so what every user of the library sees and links too
#   PRIVATE_DEPS  what only its sources need (still linked into the programs that use it)
#   EXCLUDE       sources of DIRS that belong to another target
function(tilewise_module target)
    cmake_parse_arguments(M "" "" "DIRS;INTERNAL;DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    file(RELATIVE_PATH here "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(sources)
    set(public_paths)
    set(internal_paths)
    foreach(dir ${M_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
        set(inner)
        foreach(sub ${M_INTERNAL})
            if(sub MATCHES "^${dir}/[^/]+$")
                list(APPEND inner "${sub}")
            endif()
        endforeach()
        if(NOT inner)
            list(APPEND public_paths "${here}/${dir}")
            continue()
        endif()
        # Every entry of the folder but its internal ones, listed again when one comes or goes.
        file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
        foreach(entry ${entries})
            if(entry IN_LIST inner)
                list(APPEND internal_paths "${here}/${entry}")
            else()
                list(APPEND public_paths "${here}/${entry}")
            endif()
        endforeach()
    endforeach()
    foreach(sub ${M_INTERNAL})
        if(NOT "${here}/${sub}" IN_LIST internal_paths)
            message(FATAL_ERROR "${target}: INTERNAL ${sub} is not a sub-folder of one of its DIRS")
        endif()
    endforeach()
    foreach(file ${M_EXCLUDE})
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endforeach()

    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    set(internal_root "${PROJECT_BINARY_DIR}/include/${target}.internal")
    tilewise_include_root("${root}" ${public_paths})
    if(internal_paths)
        tilewise_include_root("${internal_root}" ${internal_paths})
    else()
        file(REMOVE_RECURSE "${internal_root}")
        set(internal_root "")
    endif()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${root}" PRIVATE ${internal_root})
        target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS} tilewise_options)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${root}")
        target_link_libraries(${target} INTERFACE ${M_DEPS} ${M_PRIVATE_DEPS})
    endif()
    set_target_properties(${target} PROPERTIES TILEWISE_INTERNAL_ROOT "${internal_root}")
endfunction()

# tilewise_test(<name> DIR <dir> DEPS <targets...> [INTERNAL_OF <targets...>] [TIMEOUT <s>])
# One GoogleTest executable per test folder, registered with CTest. It sees its own folder, the
# headers of what it links, and the internal folders of the libraries named by INTERNAL_OF.
function(tilewise_test name)
    cmake_parse_arguments(T "" "DIR;TIMEOUT" "DEPS;INTERNAL_OF" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(test_${name} ${sources})
    file(RELATIVE_PATH here "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(root "${PROJECT_BINARY_DIR}/include/test_${name}")
    tilewise_include_root("${root}" "${here}/${T_DIR}")
    target_include_directories(test_${name} PRIVATE "${root}")
    foreach(library ${T_INTERNAL_OF})
        target_include_directories(test_${name} PRIVATE $<TARGET_PROPERTY:${library},TILEWISE_INTERNAL_ROOT>)
    endforeach()
    target_link_libraries(test_${name} PRIVATE ${T_DEPS} tilewise_options GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
