# What each source folder may include, checked on every test run (cmake -P, no compiler). Each
# folder names the folders (or single files) it may include; its own files it always may. The
# folders must not include each other in a circle: each one is built on those below it.
#
#   rules      the standard library only (plain data: no JUCE, no files)
#   dsp        the standard library, the x86 intrinsics headers and rules/
#   presets    rules/ and JUCE: no widgets, nothing of the processor or the engine
#   look       JUCE and the embedded resources only: the palette, fonts, images, hit test and
#              look-and-feel that the editor and the preset widgets share
#   processor  dsp/, presets/, rules/ and JUCE: the plug-in's state, not its window
#   presetui   look/, the preset list (presets/PresetStore.h and its entries) and JUCE; no file
#              access: no juce::File or path, no file chooser, none of the presets' file helpers
#   editor     the window and its wiring: processor/, presetui/, presets/, look/, rules/, JUCE,
#              and of the engine only what the window reads (the meters, the monitoring switches,
#              the scope's tap)
#   formats    what the format wrappers share: the processor, rules/ and JUCE
#   lv2        the LV2 wrapper: formats/, the processor, rules/, JUCE and the LV2 headers; the
#              window only through the processor
#   clap       the CLAP wrapper: the same, with the CLAP headers in place of LV2's
#
# The JUCE-free libraries (brume2_rules, brume2_dsp) are compiled without JUCE's include paths,
# so a JUCE include there fails to compile as well; this check names the folder rule broken.

include("${CMAKE_CURRENT_LIST_DIR}/LayerGraph.cmake")

set(standard_headers
    algorithm array atomic cassert cfloat climits cmath complex cstddef cstdint cstdio cstdlib cstring
    functional initializer_list iostream limits memory mutex new numeric optional random regex string
    string_view thread type_traits utility vector)
set(intrinsic_headers immintrin.h emmintrin.h xmmintrin.h)

layer(rules
    ANGLED_ONLY ${standard_headers})
layer(dsp
    MAY_INCLUDE rules
    ANGLED_ONLY ${standard_headers} ${intrinsic_headers})
layer(presets
    MAY_INCLUDE rules)
layer(look)
layer(processor
    MAY_INCLUDE dsp presets rules)
layer(presetui
    MAY_INCLUDE look presets/PresetStore.h presets/PresetEntry.h presets/PresetCategory.h
    FORBID_TEXT "juce::File " "juce::File&" "juce::File>" "FileChooser" "replaceWithData" "<fstream>"
                ".file." "getParentDirectory" "getFileName" "getFullPathName")
layer(editor
    MAY_INCLUDE processor presetui presets look rules
                dsp/BandMeters.h dsp/MonitorSwitches.h dsp/ScopeTap.h)
layer(formats
    MAY_INCLUDE processor rules)
layer(lv2
    MAY_INCLUDE formats processor rules)
layer(clap
    MAY_INCLUDE formats processor rules)

check_layers()
