# What each source folder may include, checked on every test run (cmake -P, no compiler):
#
#   rules      the standard library and rules/ only (plain data: no JUCE, no files)
#   dsp        the standard library, the x86 intrinsics headers, dsp/ and rules/
#   presets    presets/, rules/ and JUCE; nothing of the processor, the engine or any widget
#              (editor/, presetui/, dsp/, processor/)
#   presetui   presetui/, the preset list (presets/PresetStore.h and its entries), the editor's
#              images and JUCE; no file access: no juce::File or path, no file chooser, none of the
#              presets' file helpers, nothing of the processor or the engine
#   processor  anything: it ties the layers together
#   editor     anything but the engine's internals: the window and its wiring
#   lv2        the LV2 wrapper: lv2/, the processor, rules/, JUCE and the LV2 headers; the window
#              only through the processor (no editor/ or presetui/), no engine or preset internals
#   clap       the CLAP wrapper: the same, with clap/ and the CLAP headers in place of lv2/
#   formats    what the format wrappers share: the same again, and no format's own folder
#
# The JUCE-free libraries (brume2_rules, brume2_dsp) are compiled without JUCE's include paths,
# so a JUCE include there fails to compile as well; this check names the folder rule broken.

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<repository>/source -P CheckLayers.cmake")
endif()

set(standard_headers
    algorithm array atomic cassert cfloat climits cmath complex cstddef cstdint cstdio cstdlib cstring
    functional initializer_list iostream limits memory mutex new numeric optional random regex string
    string_view thread type_traits utility vector)
set(intrinsic_headers immintrin.h emmintrin.h xmmintrin.h)

set(failures "")

# ok: the name matches one of `allowed` (or none is given) and none of `forbidden`.
function(permitted result name allowed forbidden)
    set(ok TRUE)
    if(allowed)
        set(ok FALSE)
        foreach(pattern ${allowed})
            if(name MATCHES "${pattern}")
                set(ok TRUE)
            endif()
        endforeach()
    endif()
    foreach(pattern ${forbidden})
        if(name MATCHES "${pattern}")
            set(ok FALSE)
        endif()
    endforeach()
    set(${result} ${ok} PARENT_SCOPE)
endfunction()

function(check_folder folder)
    cmake_parse_arguments(ARG "" "" "ALLOW_QUOTED;ALLOW_ANGLED;FORBID_QUOTED;FORBID_TEXT" ${ARGN})
    file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inl")
    if(NOT files)
        set(failures "${failures}\n  ${folder}: no files found" PARENT_SCOPE)
        return()
    endif()
    set(local_failures "")
    foreach(path ${files})
        get_filename_component(name "${path}" NAME)
        file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${lines})
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(target "${CMAKE_MATCH_1}")
                permitted(ok "${target}" "${ARG_ALLOW_QUOTED}" "${ARG_FORBID_QUOTED}")
            elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
                # angled names are compared whole: "^name$"
                set(target "<${CMAKE_MATCH_1}>")
                set(angled_patterns ${ARG_ALLOW_ANGLED})
                list(TRANSFORM angled_patterns PREPEND "^")
                list(TRANSFORM angled_patterns APPEND "$")
                permitted(ok "${CMAKE_MATCH_1}" "${angled_patterns}" "")
            else()
                continue()
            endif()
            if(NOT ok)
                list(APPEND local_failures "${folder}/${name}: ${target}")
            endif()
        endforeach()
        if(ARG_FORBID_TEXT)
            file(READ "${path}" text)
            foreach(word ${ARG_FORBID_TEXT})
                string(FIND "${text}" "${word}" at)
                if(NOT at EQUAL -1)
                    list(APPEND local_failures "${folder}/${name}: uses ${word}")
                endif()
            endforeach()
        endif()
    endforeach()
    foreach(f ${local_failures})
        set(failures "${failures}\n  ${f}")
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Quoted includes are paths under source/ ("dsp/BandEngine.h") or, inside a folder, a file
# of the same folder ("BandMeters.h": no slash).
check_folder(rules
    ALLOW_QUOTED "^rules/" "^[^/]+$"
    ALLOW_ANGLED ${standard_headers})
check_folder(dsp
    ALLOW_QUOTED "^dsp/" "^rules/" "^[^/]+$"
    ALLOW_ANGLED ${standard_headers} ${intrinsic_headers})
check_folder(presets
    FORBID_QUOTED "^editor/" "^presetui/" "^dsp/" "^processor/")
check_folder(presetui
    FORBID_QUOTED "^processor/" "^dsp/" "^presets/AtomicFileWrite" "^presets/PluginFolders"
                  "^presets/LegacyUserPresets" "^presets/NativePresetFileChooser" "^presets/PresetFileChooser"
    FORBID_TEXT "juce::File " "juce::File&" "juce::File>" "FileChooser" "replaceWithData" "<fstream>"
                ".file." "getParentDirectory" "getFileName" "getFullPathName")
check_folder(editor
    FORBID_QUOTED "^dsp/BlockCrossover" "^dsp/Crossover" "^dsp/HaasDelayLine" "^dsp/LinearRamp" "^dsp/Vec4")
check_folder(lv2
    FORBID_QUOTED "^editor/" "^presetui/" "^presets/" "^dsp/" "^clap/")
check_folder(clap
    FORBID_QUOTED "^editor/" "^presetui/" "^presets/" "^dsp/" "^lv2/")
check_folder(formats
    FORBID_QUOTED "^editor/" "^presetui/" "^presets/" "^dsp/" "^lv2/" "^clap/")

if(failures)
    message(FATAL_ERROR "Layer rules broken:${failures}")
endif()
message(STATUS "Layer rules hold")
