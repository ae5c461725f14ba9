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

# tilewise_module(<target> DIRS <dirs...> [DEPS <targets...>])
# One static library per group of source folders, so a module builds (and fails) on its own.
function(tilewise_module target)
    cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir ${M_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE tilewise_options)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${M_DEPS})
    endif()
endfunction()

# tilewise_test(<name> DIR <dir> DEPS <targets...> [TIMEOUT <s>])
# One GoogleTest executable per test folder, registered with CTest.
function(tilewise_test name)
    cmake_parse_arguments(T "" "DIR;TIMEOUT" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${T_DEPS} tilewise_options GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
