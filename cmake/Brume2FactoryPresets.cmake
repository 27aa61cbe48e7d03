# Factory presets: generated at build time from the readable table in resources/presets by a small
# tool of ours, into <build>/factory-presets/<NN_category>/<NN_preset>.brumepreset, and installed
# into <prefix>/share/Zuvotone/Brume 2/Factory Presets. The plug-in searches the share folder of
# the prefix it was configured with, $XDG_DATA_HOME (~/.local/share, where `--prefix ~/.local`
# puts it), $XDG_DATA_DIRS (/usr/local/share:/usr/share) and /opt (source/presets/PluginFolders.h).
# A relative folder is taken under the install prefix, an absolute one as it stands.

set(BRUME2_FACTORY_PRESETS_INSTALL_DIR "share/Zuvotone/Brume 2/Factory Presets"
    CACHE STRING "Where cmake --install puts the factory presets (relative: under the install prefix)")
# A build folder configured before keeps the old default in its cache: move it to the new one.
if(BRUME2_FACTORY_PRESETS_INSTALL_DIR STREQUAL "/opt/Zuvotone/Brume 2/Factory Presets")
    set_property(CACHE BRUME2_FACTORY_PRESETS_INSTALL_DIR PROPERTY VALUE "share/Zuvotone/Brume 2/Factory Presets")
endif()
set_property(CACHE BRUME2_FACTORY_PRESETS_INSTALL_DIR PROPERTY TYPE STRING)

add_executable(brume2-make-presets
    "${PROJECT_SOURCE_DIR}/tools/factory-presets/MakeFactoryPresets.cpp")
target_link_libraries(brume2-make-presets PRIVATE brume2_rules)

set(BRUME2_FACTORY_PRESETS_TABLE "${PROJECT_SOURCE_DIR}/resources/presets/factory-presets.txt")
set(BRUME2_FACTORY_PRESETS_DIR "${CMAKE_BINARY_DIR}/factory-presets")
set(BRUME2_FACTORY_PRESETS_STAMP "${CMAKE_BINARY_DIR}/factory-presets.stamp")

add_custom_command(
    OUTPUT "${BRUME2_FACTORY_PRESETS_STAMP}"
    COMMAND brume2-make-presets "${BRUME2_FACTORY_PRESETS_TABLE}" "${BRUME2_FACTORY_PRESETS_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${BRUME2_FACTORY_PRESETS_STAMP}"
    DEPENDS brume2-make-presets "${BRUME2_FACTORY_PRESETS_TABLE}"
    COMMENT "Generating the factory presets"
    VERBATIM)
add_custom_target(brume2_factory_presets ALL DEPENDS "${BRUME2_FACTORY_PRESETS_STAMP}")

install(DIRECTORY "${BRUME2_FACTORY_PRESETS_DIR}/"
    DESTINATION "${BRUME2_FACTORY_PRESETS_INSTALL_DIR}"
    COMPONENT factory_presets)
