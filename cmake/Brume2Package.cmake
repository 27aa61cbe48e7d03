# The Standalone, its desktop entry and icon, and the Debian package.
#
# `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr writes
# brume2_<version>_amd64.deb with everything `cmake --install` puts under /usr: the VST3
# (lib/vst3), the LV2 (lib/lv2), the CLAP (lib/clap), the Standalone (bin/brume2, with its desktop entry and icon),
# brume2-render (bin), the factory presets (share/Zuvotone/Brume 2/Factory Presets) and the
# machine-readable copyright file with the licences and the manual (share/doc/brume2). The plug-in looks for its
# factory presets under the prefix it was compiled for first, so the package is built for /usr.
# dpkg-shlibdeps works out the library dependencies from the binaries.

# The Standalone: the plug-in in a window of its own, for trying it without a host.
install(PROGRAMS "$<TARGET_FILE:Brume2_Standalone>" DESTINATION bin RENAME brume2)
install(FILES "${PROJECT_SOURCE_DIR}/resources/package/brume2.desktop" DESTINATION share/applications)
# The manual pages of both programs, with the project's version, compressed as Debian installs them.
foreach(page brume2.1 brume2-render.1)
    configure_file("${PROJECT_SOURCE_DIR}/resources/package/${page}.in" "${CMAKE_BINARY_DIR}/package/${page}" @ONLY)
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/package/${page}.gz"
        COMMAND gzip -9n -c "${CMAKE_BINARY_DIR}/package/${page}" > "${CMAKE_BINARY_DIR}/package/${page}.gz"
        DEPENDS "${CMAKE_BINARY_DIR}/package/${page}")
    list(APPEND BRUME2_MANUAL_PAGES "${CMAKE_BINARY_DIR}/package/${page}.gz")
endforeach()
add_custom_target(brume2_manual_pages ALL DEPENDS ${BRUME2_MANUAL_PAGES})
install(FILES ${BRUME2_MANUAL_PAGES} DESTINATION share/man/man1)
install(FILES "${PROJECT_SOURCE_DIR}/resources/images/icon/brume2.png"
    DESTINATION share/icons/hicolor/64x64/apps)
install(FILES "${PROJECT_SOURCE_DIR}/resources/images/icon/brume22x.png"
    DESTINATION share/icons/hicolor/128x128/apps RENAME brume2.png)

# Stripping (cpack's CPACK_STRIP_FILES, `cmake --install --strip`) reaches only targets installed
# as targets; the plug-ins are installed as bundle folders and the Standalone under a new name.
set(BRUME2_UNTARGETED_BINARIES
    "${BRUME2_VST3_INSTALL_DIR}/Brume 2.vst3/Contents/x86_64-linux/Brume 2.so"
    "${BRUME2_LV2_INSTALL_DIR}/Brume 2.lv2/libBrume 2.so"
    "bin/brume2")
set(quoted_binaries "")
foreach(binary IN LISTS BRUME2_UNTARGETED_BINARIES)
    string(APPEND quoted_binaries " \"${binary}\"")
endforeach()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary IN ITEMS ${quoted_binaries})
            if(NOT IS_ABSOLUTE \"\${binary}\")
                set(binary \"\${CMAKE_INSTALL_PREFIX}/\${binary}\")
            endif()
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                    --remove-section=.note \"\$ENV{DESTDIR}\${binary}\"
                            RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"strip failed on \$ENV{DESTDIR}\${binary}\")
            endif()
        endforeach()
    endif()")

# The manual, with the pictures it shows, beside the copyright file: the manual pages point to it.
install(FILES
        "${PROJECT_SOURCE_DIR}/docs/manual.md"
        "${PROJECT_SOURCE_DIR}/docs/editor.png" "${PROJECT_SOURCE_DIR}/docs/editor@2x.png"
        "${PROJECT_SOURCE_DIR}/docs/monitoring.png" "${PROJECT_SOURCE_DIR}/docs/monitoring@2x.png"
        "${PROJECT_SOURCE_DIR}/docs/mono-check.png" "${PROJECT_SOURCE_DIR}/docs/browser.png"
    DESTINATION "share/doc/brume2"
    COMPONENT docs)
install(FILES "${PROJECT_SOURCE_DIR}/resources/package/copyright"
    DESTINATION "share/doc/brume2"
    COMPONENT docs)
# Debian's policy wants a changelog with every package (changelog.gz: a version without a Debian
# revision is a native package): the release notes of this version.
set(BRUME2_CHANGELOG "${CMAKE_BINARY_DIR}/package/changelog")
file(WRITE "${BRUME2_CHANGELOG}.new"
"brume2 (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION} of Brume 2.

 -- Zuvotone <support@zuvotone.example>  Sat, 12 Dec 2026 00:00:00 +0000
")
configure_file("${BRUME2_CHANGELOG}.new" "${BRUME2_CHANGELOG}" COPYONLY)
add_custom_command(OUTPUT "${BRUME2_CHANGELOG}.gz"
    COMMAND gzip -9n -c "${BRUME2_CHANGELOG}" > "${BRUME2_CHANGELOG}.gz"
    DEPENDS "${BRUME2_CHANGELOG}")
add_custom_target(brume2_package_changelog ALL DEPENDS "${BRUME2_CHANGELOG}.gz")
install(FILES "${BRUME2_CHANGELOG}.gz" DESTINATION "share/doc/brume2" COMPONENT docs)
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "16-band stereo image effect (VST3, LV2, CLAP and Standalone)")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Brume 2 by Zuvotone splits a stereo signal into 16 bands and gives each band\n\
its own Haas delay, pan, width and gain. This package holds the VST3, LV2 and\n\
CLAP plug-ins, the Standalone application, the factory presets and\n\
brume2-render, which renders audio files through any of the plug-ins from the\n\
command line.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")                 # brume2_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zuvotone <support@zuvotone.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zuvotone.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries itself (dlopen) when the editor opens: dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
include(CPack)
