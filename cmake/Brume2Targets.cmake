# Targets: the JUCE-free layers (brume2_rules, brume2_dsp), one shared-code library (Brume2) on
# top of them that the plug-in formats, the unit tests and the benchmarks link, plus one host-side
# JUCE configuration (brume2_host) for the programs that load the built VST3 bundle the way a DAW does.

include(cmake/Brume2Libraries.cmake)

set(BRUME2_ROBOTO_TTF "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
    CACHE FILEPATH "Roboto Regular (Debian fonts-roboto-unhinted)")
if(NOT EXISTS "${BRUME2_ROBOTO_TTF}")
    message(FATAL_ERROR "Roboto Regular not found at ${BRUME2_ROBOTO_TTF}: apt-get install fonts-roboto-unhinted")
endif()

# A static library that compiles JUCE modules privately hands its module include paths and
# configuration to whatever links it, so JUCE is compiled once per configuration, not per program.
# The plug-in's format wrappers (the targets JUCE gives a kind) get their own JucePlugin_Build_*
# flags from JUCE, which copies the rest of the shared code's settings to them itself; handing
# them the shared code's flags too would define each one twice, differently.
function(brume2_export_juce_config target)
    set(definitions $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    set(wrapper $<BOOL:$<TARGET_PROPERTY:JUCE_TARGET_KIND_STRING>>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<$<NOT:${wrapper}>:${definitions}>
        $<${wrapper}:$<FILTER:${definitions},EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>>)
endfunction()

# ---- embedded resources ---------------------------------------------------------------------
file(GLOB BRUME2_IMAGE_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/images/*.png")
file(GLOB BRUME2_FONT_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/fonts/*.ttf")
juce_add_binary_data(Brume2Resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${BRUME2_IMAGE_FILES} ${BRUME2_FONT_FILES} "${BRUME2_ROBOTO_TTF}")
# JUCE's rule depends only on the list of files; make it also follow their contents, so a
# redrawn picture is embedded again.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_Brume2Resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${BRUME2_IMAGE_FILES} ${BRUME2_FONT_FILES} "${BRUME2_ROBOTO_TTF}")

# ---- the plug-in ----------------------------------------------------------------------------
# The LV2 URI names the plug-in in every saved LV2 session: it is permanent, so it is spelled out
# here once, under the vendor's address, instead of being derived from names that might change.
set(BRUME2_LV2_URI "https://zuvotone.example/plugins/brume2")
juce_add_plugin(Brume2
    PRODUCT_NAME "Brume 2"
    COMPANY_NAME "Zuvotone"
    COMPANY_WEBSITE "https://zuvotone.example"
    COMPANY_EMAIL "support@zuvotone.example"
    VERSION "${PROJECT_VERSION}"   # one version: the project's, in CMakeLists.txt
    PLUGIN_MANUFACTURER_CODE Zuvo
    PLUGIN_CODE Byhd
    FORMATS VST3 LV2 Standalone
    LV2URI "${BRUME2_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The CLAP plug-in is a wrapper of our own too (source/clap), on the CLAP C API alone: JUCE 7.0.5
# has no CLAP client. Debian ships the CLAP 1.1 headers (MIT) with dpf-source; only those headers
# are used, none of that framework's code.
find_path(BRUME2_CLAP_INCLUDE_DIR clap/entry.h PATHS /usr/share/dpf/distrho/src
    DOC "Folder holding the CLAP headers (clap/entry.h); Debian's dpf-source")
if(NOT BRUME2_CLAP_INCLUDE_DIR)
    message(FATAL_ERROR "CLAP headers not found: apt-get install dpf-source")
endif()
add_library(Brume2_CLAP MODULE)

include(cmake/Brume2JuceFixes.cmake)
brume2_mend_juce(Brume2_VST3 Brume2_LV2 Brume2_CLAP)

# The LV2 plug-in is our own wrapper (source/lv2): plain control ports in units, which every LV2
# host shows and automates, where JUCE 7.0.5's client publishes unitless patch:Parameters that
# several hosts show as 0 or not at all, and refuses hosts whose block length is a 64-bit number.
# JUCE's LV2 target still gives the bundle, the plug-in's settings and the build step that asks
# the binary to write its Turtle files.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    PROPERTIES HEADER_FILE_ONLY TRUE)
# source/formats: what the LV2 and the CLAP wrappers share (the embedded editor, the stereo block).
file(GLOB BRUME2_FORMAT_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/formats/*.cpp" "${PROJECT_SOURCE_DIR}/source/formats/*.h")
file(GLOB BRUME2_LV2_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/lv2/*.cpp" "${PROJECT_SOURCE_DIR}/source/lv2/*.h")
target_sources(Brume2_LV2 PRIVATE ${BRUME2_LV2_SOURCES} ${BRUME2_FORMAT_SOURCES})
# LV2's minor version rises with every change hosts must notice (4: the parameters became control
# ports); always even, as LV2 calls an odd one a development release. The micro version is ours.
target_compile_definitions(Brume2_LV2 PRIVATE BRUME2_LV2_MINOR_VERSION=4)

# The CLAP module: the shared code and its JUCE configuration (the JucePlugin_* settings among
# them) come with the Brume2 library, as for the tests; the module is named "Brume 2.clap", as
# hosts list it, beside the other formats' bundles.
file(GLOB BRUME2_CLAP_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/clap/*.cpp" "${PROJECT_SOURCE_DIR}/source/clap/*.h")
target_sources(Brume2_CLAP PRIVATE ${BRUME2_CLAP_SOURCES} ${BRUME2_FORMAT_SOURCES})
target_include_directories(Brume2_CLAP SYSTEM PRIVATE "${BRUME2_CLAP_INCLUDE_DIR}")
target_link_libraries(Brume2_CLAP PRIVATE Brume2)
# Only the entry point leaves the module: the rules' and the engine's globals (kParameterSpecs)
# would otherwise be exported and stand in for, or be replaced by, a host's own symbols of the
# same name (our own test hosts link the same rules).
set(BRUME2_CLAP_EXPORTS "${CMAKE_CURRENT_BINARY_DIR}/clap-exports.map")
file(WRITE "${BRUME2_CLAP_EXPORTS}" "{\n  global: clap_entry;\n  local: *;\n};\n")
target_link_options(Brume2_CLAP PRIVATE -Wl,--no-undefined "-Wl,--version-script=${BRUME2_CLAP_EXPORTS}")
set_property(TARGET Brume2_CLAP APPEND PROPERTY LINK_DEPENDS "${BRUME2_CLAP_EXPORTS}")
set_target_properties(Brume2_CLAP PROPERTIES
    OUTPUT_NAME "Brume 2"
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Brume2_artefacts/$<CONFIG>/CLAP")

# The JUCE-facing folders; source/dsp and source/rules come from their own libraries.
set(BRUME2_SOURCES)
foreach(folder processor presets look editor presetui)
    file(GLOB folder_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/source/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/source/${folder}/*.h")
    list(APPEND BRUME2_SOURCES ${folder_sources})
endforeach()
target_sources(Brume2 PRIVATE ${BRUME2_SOURCES})
target_include_directories(Brume2 PUBLIC "${PROJECT_SOURCE_DIR}/source")

target_compile_definitions(Brume2
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# The factory library is looked for in <install prefix>/share first; only this file needs it.
set_property(SOURCE "${PROJECT_SOURCE_DIR}/source/presets/PluginFolders.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS "BRUME2_INSTALL_PREFIX=\"${CMAKE_INSTALL_PREFIX}\"")

# No link-time optimisation: the hot path already inlines within its own files, and LTO would make
# every test and tool link re-optimise the whole of JUCE.
target_link_libraries(Brume2
    PRIVATE
        Brume2Resources
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        brume2_dsp
        brume2_rules
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

brume2_export_juce_config(Brume2)

# Debian's JUCE replaces an LV2 URI that is not defined on the LV2 wrapper itself with the product
# name ("Brume 2", not a URI); define it there so the binary and its generated TTL agree (and on
# the other wrappers and the shared code's plug-in utilities, which check the same setting).
foreach(format LV2 VST3 Standalone)
    target_compile_definitions(Brume2_${format} PRIVATE "JucePlugin_LV2URI=\"${BRUME2_LV2_URI}\"")
endforeach()
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp"
    TARGET_DIRECTORY Brume2 APPEND PROPERTY COMPILE_DEFINITIONS "JucePlugin_LV2URI=\"${BRUME2_LV2_URI}\"")

# The plug-in's module folder is what a Linux VST3 host scans: ~/.vst3 for a user, <prefix>/lib/vst3 system-wide.
# A relative folder is taken under CMAKE_INSTALL_PREFIX; -DBRUME2_VST3_INSTALL_DIR=$HOME/.vst3 for a user.
set(BRUME2_VST3_INSTALL_DIR "lib/vst3" CACHE STRING "Folder the VST3 bundle is installed into")
set(BRUME2_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Brume2_artefacts/$<CONFIG>/VST3/Brume 2.vst3")
install(DIRECTORY "${BRUME2_VST3_BUNDLE}"
    DESTINATION "${BRUME2_VST3_INSTALL_DIR}"
    USE_SOURCE_PERMISSIONS)

# The LV2 bundle: ~/.lv2 for a user, <prefix>/lib/lv2 system-wide (what LV2_PATH covers by default).
set(BRUME2_LV2_INSTALL_DIR "lib/lv2" CACHE STRING "Folder the LV2 bundle is installed into")
set(BRUME2_LV2_BUNDLE "${CMAKE_BINARY_DIR}/Brume2_artefacts/$<CONFIG>/LV2/Brume 2.lv2")
install(DIRECTORY "${BRUME2_LV2_BUNDLE}"
    DESTINATION "${BRUME2_LV2_INSTALL_DIR}"
    USE_SOURCE_PERMISSIONS)

# The CLAP module: ~/.clap for a user, <prefix>/lib/clap system-wide (where CLAP hosts look).
set(BRUME2_CLAP_INSTALL_DIR "lib/clap" CACHE STRING "Folder the CLAP plug-in is installed into")
set(BRUME2_CLAP_FILE "${CMAKE_BINARY_DIR}/Brume2_artefacts/$<CONFIG>/CLAP/Brume 2.clap")
install(TARGETS Brume2_CLAP LIBRARY DESTINATION "${BRUME2_CLAP_INSTALL_DIR}")

include(cmake/Brume2Host.cmake)
include(cmake/Brume2FactoryPresets.cmake)
if(BRUME2_BUILD_TESTS)
    enable_testing()
    add_subdirectory(tests)
endif()
if(BRUME2_BUILD_BENCH)
    add_subdirectory(bench)
endif()
if(BRUME2_BUILD_TOOLS)
    add_subdirectory(tools)
endif()
if(BRUME2_BUILD_FUZZERS)
    add_subdirectory(tests/fuzz)
endif()
include(cmake/Brume2Package.cmake)
