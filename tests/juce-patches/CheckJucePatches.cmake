# The JUCE mends (cmake/juce-patches) against the JUCE we build with, checked by CTest (cmake -P):
#   - every patch applies to JUCE as found, each changed file differs from JUCE's, a file copied
#     unchanged equals it, applying again touches no file (nothing is compiled again) and a mend
#     turned off leaves no copy behind;
#   - a JUCE whose text differs where a patch works stops the configure, naming the patch, with the
#     mended folder left as it was.
# Run: cmake -DPROJECT_DIR=<repository> -DJUCE_MODULES_DIR=<JUCE's modules> -DWORK_DIR=<scratch>
#            -P CheckJucePatches.cmake
cmake_minimum_required(VERSION 3.22)
include("${PROJECT_DIR}/cmake/Brume2JucePatch.cmake")

# The child run: applies PATCHES to copies from MODULES in TREE, as the configure does.
if(APPLY)
    brume2_patch_juce_copies(inputs "${MODULES}" "${TREE}" PATCHES ${PATCHES} UNCHANGED ${UNCHANGED})
    return()
endif()

set(failures 0)
macro(fail text)
    message(SEND_ERROR "${text}")
    math(EXPR failures "${failures} + 1")
endmacro()

function(apply modules tree result output)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DAPPLY=ON "-DPROJECT_DIR=${PROJECT_DIR}" "-DMODULES=${modules}"
                            "-DTREE=${tree}" "-DPATCHES=${ARGN}" "-DUNCHANGED=${UNCHANGED}"
                            -P "${CMAKE_CURRENT_LIST_FILE}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
    set(${result} "${code}" PARENT_SCOPE)
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

# Whether <copy> differs from JUCE's <path>.
function(differs variable copy path)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${copy}" "${JUCE_MODULES_DIR}/${path}"
                    RESULT_VARIABLE code)
    set(${variable} "${code}" PARENT_SCOPE)
endfunction()

# Every file of a folder with its modification time, to see whether anything was written.
function(stamps variable folder)
    file(GLOB_RECURSE files "${folder}/*")
    set(list "")
    foreach(file IN LISTS files)
        file(TIMESTAMP "${file}" time "%s")
        list(APPEND list "${file}@${time}")
    endforeach()
    set(${variable} "${list}" PARENT_SCOPE)
endfunction()

file(GLOB patches "${PROJECT_DIR}/cmake/juce-patches/*.patch")
set(UNCHANGED juce_gui_basics/juce_gui_basics.cpp)
set(tree "${WORK_DIR}/mended")
file(REMOVE_RECURSE "${WORK_DIR}")

# ---- JUCE as found ----------------------------------------------------------------------------
apply("${JUCE_MODULES_DIR}" "${tree}" code output ${patches})
if(code)
    fail("the patches do not apply to ${JUCE_MODULES_DIR}:\n${output}")
endif()
foreach(patch IN LISTS patches)
    brume2_juce_patch_files(files "${patch}")
    foreach(path IN LISTS files)
        if(NOT EXISTS "${tree}/${path}")
            fail("${patch}: no mended ${path}")
            continue()
        endif()
        differs(changed "${tree}/${path}" "${path}")
        if(NOT changed)
            fail("${patch}: ${path} is JUCE's own")
        endif()
    endforeach()
endforeach()
differs(changed "${tree}/${UNCHANGED}" "${UNCHANGED}")
if(changed)
    fail("${UNCHANGED} is not copied as shipped")
endif()

# Applied again a second later: not one file written.
stamps(before "${tree}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
apply("${JUCE_MODULES_DIR}" "${tree}" code output ${patches})
stamps(after "${tree}")
if(code OR NOT before STREQUAL after)
    fail("applying the same patches again rewrote files (${code}):\n${before}\n${after}\n${output}")
endif()

# ---- a JUCE whose text differs ----------------------------------------------------------------
# Each case: a patch, the file it changes, a text that patch works on and what another JUCE might
# have there (the mapping copy already a reference, as in later JUCE; the bypass parameter with
# the later constructor's arguments).
set(cases   # no semicolons: CMake's list separator
    "vst3-mapping-copy.patch|juce_audio_processors/format_types/juce_VST3Common.h|const auto mapping = map[busIndex]|const auto& mapping = map[busIndex]"
    "idle-window-frame-timer.patch|juce_gui_basics/native/juce_linux_Windowing.cpp|repainter->dispatchDeferredRepaints()|repainter->dispatchDeferredRepaints (true)"
    "plugin-message-thread.patch|juce_audio_plugin_client/utility/juce_LinuxMessageThread.h|Thread::sleep (1)|Thread::sleep (2)"
    "vst3-host-bypass-name.patch|juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp|\"Bypass\", false))|\"Bypass\", false, {}, {}, {}))")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 path)
    list(GET case 2 shipped)
    list(GET case 3 other)
    set(modules "${WORK_DIR}/other-juce")
    file(REMOVE_RECURSE "${modules}")
    foreach(patch IN LISTS patches)
        brume2_juce_patch_files(files "${patch}")
        foreach(file IN LISTS files UNCHANGED)
            brume2_copy_into("${JUCE_MODULES_DIR}/${file}" "${modules}/${file}")
        endforeach()
    endforeach()
    # perl keeps the file's line endings (JUCE's are CR LF), which CMake's file(READ) would drop.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "FROM=${shipped}" "TO=${other}"
                            perl -pi -e "s/\\Q\$ENV{FROM}\\E/\$ENV{TO}/" "${modules}/${path}")
    differs(changed "${modules}/${path}" "${path}")
    if(NOT changed)
        fail("${name}: \"${shipped}\" not found in ${path}, the case tests nothing")
        continue()
    endif()

    stamps(before "${tree}")
    apply("${modules}" "${tree}" code output ${patches})
    stamps(after "${tree}")
    if(NOT code)
        fail("${name}: applied to a JUCE without \"${shipped}\" in ${path}")
    elseif(NOT output MATCHES "JUCE mend ${name} does not apply")
        fail("${name}: the configure stopped without naming the patch:\n${output}")
    endif()
    if(NOT before STREQUAL after)
        fail("${name}: the mended folder changed although the configure stopped")
    endif()
endforeach()

# ---- a mend turned off ------------------------------------------------------------------------
list(FILTER patches EXCLUDE REGEX "vst3-mapping-copy")
apply("${JUCE_MODULES_DIR}" "${tree}" code output ${patches})
if(code OR EXISTS "${tree}/juce_audio_processors/format_types/juce_VST3Common.h")
    fail("a mend turned off left its copy in the mended folder (${code}):\n${output}")
endif()

if(failures)
    message(FATAL_ERROR "${failures} JUCE patch checks failed")
endif()
message(STATUS "JUCE patches: apply to ${JUCE_MODULES_DIR}, stop on different text, write nothing twice")
