# Mends for the JUCE we build against (Debian's juce-modules-source 7.0.5), applied in our build:
# nothing under /usr is changed and no copy of the framework is kept in this repository.
#
# JUCE 7.0.5's VST3 wrapper copies each bus's channel mapping (a std::vector) on every processed
# block, in ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h:
#     const auto mapping = map[busIndex];
# That is an allocation and a deletion on the audio thread in every block, before our processBlock
# runs (later JUCE versions take a reference). At configure time we copy Debian's header with that
# one line corrected into a folder of the build tree that the VST3 target searches before JUCE's
# own module folder; the wrapper includes the header by its module path, so the copy is the one it
# sees. -DBRUME2_MEND_JUCE_VST3_COPY=OFF builds the unmended wrapper (to show the fault).

option(BRUME2_MEND_JUCE_VST3_COPY "Build the VST3 wrapper without its per-block allocation" ON)

function(brume2_mend_juce_vst3_wrapper vst3_target)
    if(NOT BRUME2_MEND_JUCE_VST3_COPY)
        message(STATUS "JUCE VST3 wrapper: built as shipped (allocates in every block)")
        return()
    endif()

    set(original "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
    if(NOT EXISTS "${original}")
        message(FATAL_ERROR "JUCE's juce_VST3Common.h not found at ${original}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    file(READ "${original}" text)
    set(faulty "const auto mapping = map[busIndex];")
    string(FIND "${text}" "${faulty}" at)
    if(at EQUAL -1)
        # A JUCE that no longer has the copy needs no mend.
        message(STATUS "JUCE VST3 wrapper: no per-block mapping copy found; used as shipped")
        return()
    endif()
    string(REPLACE "${faulty}" "const auto& mapping = map[busIndex];" text "${text}")

    set(folder "${CMAKE_BINARY_DIR}/juce-mended")
    # Written through configure_file so that an unchanged header is not touched (no rebuild).
    file(WRITE "${folder}/juce_VST3Common.h.new" "${text}")
    configure_file("${folder}/juce_VST3Common.h.new"
                   "${folder}/juce_audio_processors/format_types/juce_VST3Common.h" COPYONLY)
    target_include_directories(${vst3_target} BEFORE PRIVATE "${folder}")
    message(STATUS "JUCE VST3 wrapper: per-block mapping copy mended (${folder})")
endfunction()
