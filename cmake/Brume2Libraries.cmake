# The two plain-C++ layers under the plug-in: compiled without JUCE's include paths, so a JUCE
# include in them does not compile. They take the same optimisation and warning flags as the
# plug-in's own code, so the engine computes the same samples wherever it is linked.
#
#   brume2_rules  source/rules  the parameter table, the value laws, the preset-file header rules
#                               and the state block's byte layout (a codec between bytes and a struct)
#   brume2_dsp    source/dsp    the engine; uses the rules for the parameter indices and value laws

file(GLOB BRUME2_RULES_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/rules/*.cpp" "${PROJECT_SOURCE_DIR}/source/rules/*.h")
add_library(brume2_rules STATIC ${BRUME2_RULES_SOURCES})
target_include_directories(brume2_rules PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(brume2_rules PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

file(GLOB BRUME2_DSP_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/dsp/*.cpp" "${PROJECT_SOURCE_DIR}/source/dsp/*.h"
    "${PROJECT_SOURCE_DIR}/source/dsp/*.inl")
add_library(brume2_dsp STATIC ${BRUME2_DSP_SOURCES})
target_include_directories(brume2_dsp PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(brume2_dsp
    PUBLIC brume2_rules
    PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
# The engine's kernels are SSE2 and AVX2 code (source/dsp/Kernels.h): say so here rather than
# fail deep in an intrinsics header.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^([xX]86_64|[aA][mM][dD]64)$")
    message(FATAL_ERROR "Brume 2 builds for x86-64 only: its engine is SSE2 and AVX2 code, and this "
                        "build targets ${CMAKE_SYSTEM_PROCESSOR}.")
endif()
# The engine's AVX2 kernels: chosen at run time, so only their own files may use AVX2. No fused
# multiply-add, so that they compute bit for bit what the SSE2 kernels compute.
file(GLOB BRUME2_AVX2_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/dsp/*Avx2.cpp")
set(BRUME2_AVX2_OPTIONS -mavx2 -mno-fma -ffp-contract=off)
set_source_files_properties(${BRUME2_AVX2_SOURCES} PROPERTIES COMPILE_OPTIONS "${BRUME2_AVX2_OPTIONS}")
