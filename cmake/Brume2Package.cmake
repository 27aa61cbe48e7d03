# The Debian package: `cpack -G DEB` in the build folder writes brume2_<version>_amd64.deb with
# everything `cmake --install` puts under /usr: the VST3 (lib/vst3), the LV2 (lib/lv2),
# brume2-render (bin), the factory presets (share/Zuvotone/Brume 2/Factory Presets) and the
# copyright file with the licences of the embedded fonts (share/doc/brume2). dpkg-shlibdeps
# works out the library dependencies from the binaries.

install(FILES "${PROJECT_SOURCE_DIR}/resources/package/copyright"
    DESTINATION "share/doc/brume2"
    COMPONENT docs)
install(FILES
        "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-Overpass.txt"
        "${PROJECT_SOURCE_DIR}/resources/fonts/Overpass-SOURCE.txt"
    DESTINATION "share/doc/brume2/fonts"
    COMPONENT docs)
install(FILES "/usr/share/doc/fonts-roboto-unhinted/copyright"
    DESTINATION "share/doc/brume2/fonts"
    RENAME "Roboto-copyright"
    COMPONENT docs)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "brume2")
set(CPACK_PACKAGE_VENDOR "Zuvotone")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "16-band stereo image effect (VST3 and LV2)")
set(CPACK_PACKAGE_DESCRIPTION
    "Brume 2 by Zuvotone splits a stereo signal into 16 bands and gives each band its own Haas delay, \
pan, width and gain. This package holds the VST3 plug-in, the LV2 plug-in, the factory presets \
and brume2-render, which renders audio files through either plug-in from the command line.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")                 # brume2_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zuvotone <support@zuvotone.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zuvotone.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries itself (dlopen) when the editor opens: dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Only the binaries the package installs decide its dependencies (not the tests' or benchmarks').
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
include(CPack)
