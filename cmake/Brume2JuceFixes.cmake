# Mends for the JUCE we build against (Debian's juce-modules-source 7.0.5), applied in our build:
# nothing under /usr is changed and no copy of the framework is kept in this repository. Each mend
# is a patch in cmake/juce-patches/ (its header says the fault, the evidence, the test and what
# upstream did); docs/architecture.md lists them with their options. At configure time the enabled
# patches are applied to copies of only the files they change, in juce-mended/ in the build tree,
# laid out as JUCE's modules folder; a JUCE whose text differs stops the configure.

include("${CMAKE_CURRENT_LIST_DIR}/Brume2JucePatch.cmake")

option(BRUME2_MEND_JUCE_VST3_COPY "Build the VST3 wrapper without its per-block allocation" ON)
option(BRUME2_MEND_JUCE_FRAME_TIMER "Stop an idle JUCE window's frame timer" ON)
option(BRUME2_MEND_JUCE_MESSAGE_THREAD "Let JUCE's plug-in message thread sleep until there is work" ON)
option(BRUME2_NAME_JUCE_HOST_BYPASS "Call the VST3 host-bypass parameter JUCE adds \"Host Bypass\"" ON)

# Compiles <target>'s JUCE unit (a module's .cpp) from its copy in <tree> instead, so that the
# unit's relative includes find the mended files beside the copy first; the others are looked for
# in <original_folder> (-iquote), where the unit's own relative includes lead from JUCE's folder.
function(brume2_compile_copied_unit target unit tree original_folder)
    set(copy "${tree}/${unit}")
    get_target_property(sources ${target} INTERFACE_SOURCES)
    string(REPLACE "${JUCE_MODULES_DIR}/${unit}" "${copy}" mended_sources "${sources}")
    if(mended_sources STREQUAL sources)
        message(FATAL_ERROR "JUCE mends: ${unit} is not among ${target}'s sources")
    endif()
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${mended_sources}")
    set_property(SOURCE "${copy}" APPEND PROPERTY COMPILE_OPTIONS "-iquote" "${original_folder}")
endfunction()

# <vst3>, <lv2> and <clap>: the plug-in targets, which find the mended headers first.
function(brume2_mend_juce vst3 lv2 clap)
    set(patches "${PROJECT_SOURCE_DIR}/cmake/juce-patches")
    set(tree "${CMAKE_BINARY_DIR}/juce-mended")
    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(applied "")
    set(unchanged "")

    # Applies one patch when its option is on, saying what is built.
    macro(brume2_mend_if option patch on off)
        if(${option})
            list(APPEND applied "${patches}/${patch}")
            message(STATUS "JUCE: ${on} (${patch})")
        else()
            message(STATUS "JUCE: ${off}")
        endif()
    endmacro()
    brume2_mend_if(BRUME2_MEND_JUCE_VST3_COPY vst3-mapping-copy.patch
        "the VST3 wrapper allocates nothing per block" "VST3 wrapper as shipped (allocates in every block)")
    brume2_mend_if(BRUME2_MEND_JUCE_FRAME_TIMER idle-window-frame-timer.patch
        "an idle window's frame timer stops" "windows' frame timer as shipped")
    brume2_mend_if(BRUME2_MEND_JUCE_MESSAGE_THREAD plugin-message-thread.patch
        "the plug-in message thread sleeps until there is work" "plug-in message thread as shipped (polls every millisecond)")
    brume2_mend_if(BRUME2_NAME_JUCE_HOST_BYPASS vst3-host-bypass-name.patch
        "the VST3 host bypass is called \"Host Bypass\"" "the VST3 host bypass keeps JUCE's name, \"Bypass\"")

    set(gui_unit juce_gui_basics/juce_gui_basics.cpp)
    set(vst3_unit juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
    if(BRUME2_MEND_JUCE_FRAME_TIMER)
        list(APPEND unchanged ${gui_unit})
    endif()
    if(BRUME2_MEND_JUCE_MESSAGE_THREAD OR BRUME2_NAME_JUCE_HOST_BYPASS)
        list(APPEND unchanged ${vst3_unit})
    endif()
    brume2_patch_juce_copies(inputs "${JUCE_MODULES_DIR}" "${tree}" PATCHES ${applied} UNCHANGED ${unchanged})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})

    # Headers included by their module path: the plug-in targets look in the tree first.
    foreach(target ${vst3} ${lv2} ${clap})
        target_include_directories(${target} BEFORE PRIVATE "${tree}")
    endforeach()
    # Files included by a relative path: compiled through a copy of the module's unit beside them.
    if(gui_unit IN_LIST unchanged)
        brume2_compile_copied_unit(juce_gui_basics ${gui_unit} "${tree}" "${JUCE_MODULES_DIR}/juce_gui_basics")
    endif()
    if(vst3_unit IN_LIST unchanged)
        # The wrapper's own relative includes ("../utility/...") lead from its VST3 folder.
        brume2_compile_copied_unit(juce_audio_plugin_client_VST3 ${vst3_unit} "${tree}" "${client}/VST3")
    endif()
endfunction()
