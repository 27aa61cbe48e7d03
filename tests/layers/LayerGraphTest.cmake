# The layer check on small trees written for the purpose: a circle of folders fails named, even
# when every include in it is allowed; a tree whose folders only build on each other passes; an
# include or a folder no rule allows fails named. Run by CTest:
#   cmake -DWORK_DIR=<scratch folder> -P LayerGraphTest.cmake

cmake_minimum_required(VERSION 3.22)

if(NOT WORK_DIR)
    message(FATAL_ERROR "usage: cmake -DWORK_DIR=<scratch folder> -P LayerGraphTest.cmake")
endif()

# Each case: its files ("folder/File.h:what it includes,..."), its rules (layer() arguments, one
# folder each) and what the check must say: "holds", or a regular expression its failure matches.
set(cases mutual round_three beside_a_leaf layered not_allowed no_rule)

set(mutual_files "a/A.h:b/B.h" "b/B.h:a/A.h")
set(mutual_rules "a MAY_INCLUDE b" "b MAY_INCLUDE a")
set(mutual_expect "folders include each other: a -> b -> a\n +a/A.h includes b/B.h\n +b/B.h includes a/A.h")

set(round_three_files "a/A.h:b/B.h" "b/B.h:c/C.h" "c/C.h:a/A.h")
set(round_three_rules "a MAY_INCLUDE b" "b MAY_INCLUDE c" "c MAY_INCLUDE a")
set(round_three_expect "folders include each other: a -> b -> c -> a\n")

# A folder that only leads into the circle is not part of it.
set(beside_a_leaf_files "top/Top.cpp:a/A.h,leaf/Leaf.h" "a/A.h:b/B.h" "b/B.cpp:a/A.h,leaf/Leaf.h" "leaf/Leaf.h:")
set(beside_a_leaf_rules "top MAY_INCLUDE a leaf" "a MAY_INCLUDE b" "b MAY_INCLUDE a leaf" "leaf")
set(beside_a_leaf_expect "folders include each other: a -> b -> a\n")

# Several folders including the same one below them is no circle.
set(layered_files "top/Top.cpp:a/A.h,b/B.h,Own.h" "top/Own.h:" "a/A.h:b/B.h" "b/B.h:")
set(layered_rules "top MAY_INCLUDE a b" "a MAY_INCLUDE b/B.h" "b")
set(layered_expect "holds")

set(not_allowed_files "a/A.h:b/B.h,b/Other.h" "b/B.h:" "b/Other.h:")
set(not_allowed_rules "a MAY_INCLUDE b/B.h" "b")
set(not_allowed_expect "a/A.h: \"b/Other.h\"")

set(no_rule_files "a/A.h:" "stray/Stray.h:")
set(no_rule_rules "a")
set(no_rule_expect "stray: no rule names what it may include")

set(wrong "")
foreach(case ${cases})
    set(root "${WORK_DIR}/${case}")
    file(REMOVE_RECURSE "${root}")
    foreach(entry ${${case}_files})
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 path)
        list(LENGTH parts n)
        set(text "#pragma once\n")
        if(n GREATER 1)
            list(GET parts 1 includes)
            string(REPLACE "," ";" includes "${includes}")
            foreach(included ${includes})
                string(APPEND text "#include \"${included}\"\n")
            endforeach()
        endif()
        file(WRITE "${root}/source/${path}" "${text}")
    endforeach()
    set(script "include(\"${CMAKE_CURRENT_LIST_DIR}/LayerGraph.cmake\")\n")
    foreach(rule ${${case}_rules})
        string(APPEND script "layer(${rule})\n")
    endforeach()
    string(APPEND script "check_layers()\n")
    file(WRITE "${root}/rules.cmake" "${script}")

    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root}/source -P "${root}/rules.cmake"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    if(${case}_expect STREQUAL "holds")
        if(NOT result EQUAL 0 OR NOT said MATCHES "Layer rules hold")
            string(APPEND wrong "\n${case}: should hold, said:\n${said}")
        endif()
    elseif(result EQUAL 0 OR NOT said MATCHES "${${case}_expect}")
        string(APPEND wrong "\n${case}: should fail with \"${${case}_expect}\", said:\n${said}")
    endif()
endforeach()

if(wrong)
    message(FATAL_ERROR "Layer check misjudged:${wrong}")
endif()
message(STATUS "Layer check judged every case")
