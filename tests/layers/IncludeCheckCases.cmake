# The include check on small source trees, one include each: the forms the compiler cannot refuse
# by itself (a relative include reaches any file) and those it can, so the check holds on its own.
# Run with: cmake -DCHECK=<repo>/cmake/CheckGameIncludes.cmake -DWORK_DIR=<scratch> -P IncludeCheckCases.cmake
cmake_minimum_required(VERSION 3.22)
set(failures "")
set(count 0)

# check_case(<name> <file> <include line> <expected: a regular expression of the fault, or OK>)
# A tree holding <file> with the include line, and every header the cases include.
function(check_case name file line expected)
    set(tree "${WORK_DIR}/${name}")
    file(REMOVE_RECURSE "${tree}")
    foreach(header game/flow/Flow.h game/rules/Model.h game/rules/BrickPalette.h game/core/Data/Record.h engine/core/Log.h
        engine/render/Camera.h tests/support/engine/Harness.h game/hint/HintTestAccess.h)
        file(WRITE "${tree}/${header}" "#pragma once\n")
    endforeach()
    file(WRITE "${tree}/${file}" "#include <vector>\n${line}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expected STREQUAL "OK")
        if(NOT code EQUAL 0)
            string(APPEND failures "  ${name}: refused, should pass:\n${out}\n")
        endif()
    elseif(code EQUAL 0)
        string(APPEND failures "  ${name}: passed, should be refused\n")
    elseif(NOT out MATCHES "${file}[: ][^\n]*${expected}")
        string(APPEND failures "  ${name}: refused, but not for \"${expected}\":\n${out}\n")
    endif()
    math(EXPR next "${count} + 1")
    set(count ${next} PARENT_SCOPE)
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A backward include between game folders, in each form.
check_case(backward_quoted game/board/Grid.cpp "#include \"game/flow/Flow.h\"" "which comes after 'board'")
check_case(backward_angled game/board/Grid.cpp "#include <game/flow/Flow.h>" "which comes after 'board'")
check_case(backward_relative game/board/Grid.cpp "#include \"../flow/Flow.h\"" "leaves its folder: write \"game/flow/Flow.h\"")
check_case(forward_relative game/board/Grid.h "#include \"../rules/Model.h\"" "leaves its folder: write \"game/rules/Model.h\"")
# The rules include nothing of the engine.
check_case(rules_engine_quoted game/rules/Model.cpp "#include \"engine/core/Log.h\"" "the rules include nothing of the engine")
check_case(rules_engine_angled game/rules/Model.cpp "#include <engine/core/Log.h>" "the rules include nothing of the engine")
# The engine includes only itself.
check_case(engine_game_quoted engine/core/Log.cpp "#include \"game/rules/Model.h\"" "the engine includes only engine/")
check_case(engine_game_angled engine/render/Camera.cpp "#include <game/rules/Model.h>" "the engine includes only engine/")
check_case(engine_game_relative engine/core/Log.cpp "#include \"../../game/rules/Model.h\"" "leaves its folder")
check_case(engine_tests engine/render/Camera.cpp "#include \"tests/support/engine/Harness.h\"" "the engine includes only engine/")
check_case(game_tests game/core/Hub.cpp "#include \"tests/support/engine/Harness.h\"" "the game includes only game/ and engine/")
check_case(unknown_folder game/extra/Thing.cpp "#include \"game/rules/Model.h\"" "folder 'extra' is not in the dependency order")
check_case(art_from_board game/board/Grid.cpp "#include \"game/art/Art.h\"" "only scenes may include game/art")
check_case(art_rules_model game/art/Bricks.cpp "#include \"game/rules/Model.h\"" "includes no other game folder but the brick palette")
# Test hooks stay out of production headers and other folders.
check_case(test_access_in_header game/hint/Hint.h "#include \"game/hint/HintTestAccess.h\"" "test hooks are included only by tests")
check_case(test_access_other_folder game/flow/Play.cpp "#include \"game/hint/HintTestAccess.h\"" "test hooks are included only by tests")
# What the layers allow.
check_case(earlier_folder game/board/Grid.cpp "#include \"game/rules/Model.h\"" OK)
check_case(earlier_folder_angled game/flow/Play.cpp "#include <game/core/Data/Record.h>" OK)
check_case(relative_in_folder game/core/Component/Store.h "#include \"../Data/Record.h\"" OK)
check_case(same_folder_short game/flow/Play.cpp "#include \"Flow.h\"" OK)
check_case(engine_across_libraries engine/render/Camera.cpp "#include \"engine/core/Log.h\"" OK)
check_case(game_using_engine game/board/Grid.cpp "#include <engine/render/Camera.h>" OK)
check_case(generated_header game/persistence/Store.cpp "#include \"StoreConfig.h\"" OK)
check_case(art_palette game/art/Bricks.cpp "#include \"game/rules/BrickPalette.h\"" OK)
check_case(test_access_defined game/hint/Hint.cpp "#include \"game/hint/HintTestAccess.h\"" OK)

if(failures)
    message(FATAL_ERROR "The include check got ${count} cases, some wrong:\n${failures}")
endif()
message(STATUS "include check: ${count} cases as expected")
