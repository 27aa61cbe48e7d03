# Mends for the JUCE we build against (Debian's juce-modules-source 7.0.5), applied in our build:
# nothing under /usr is changed and no copy of the framework is kept in this repository.

# Ends the calling mend when its option is off, saying what is built instead.
macro(brume2_skip_mend_unless option what)
    if(NOT ${option})
        message(STATUS "${what}")
        return()
    endif()
endmacro()

# Reads one of JUCE's files to mend; CMake configures again when it changes.
function(brume2_read_juce variable path)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "JUCE's ${path} not found")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes a mended file into the build tree, through configure_file so that an unchanged file is not
# touched (no rebuild).
function(brume2_write_mended path text)
    file(WRITE "${path}.new" "${text}")
    configure_file("${path}.new" "${path}" COPYONLY)
endfunction()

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
    brume2_skip_mend_unless(BRUME2_MEND_JUCE_VST3_COPY "JUCE VST3 wrapper: built as shipped (allocates in every block)")

    brume2_read_juce(text "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
    set(faulty "const auto mapping = map[busIndex];")
    string(FIND "${text}" "${faulty}" at)
    if(at EQUAL -1)
        # A JUCE that no longer has the copy needs no mend.
        message(STATUS "JUCE VST3 wrapper: no per-block mapping copy found; used as shipped")
        return()
    endif()
    string(REPLACE "${faulty}" "const auto& mapping = map[busIndex];" text "${text}")

    set(folder "${CMAKE_BINARY_DIR}/juce-mended")
    brume2_write_mended("${folder}/juce_audio_processors/format_types/juce_VST3Common.h" "${text}")
    target_include_directories(${vst3_target} BEFORE PRIVATE "${folder}")
    message(STATUS "JUCE VST3 wrapper: per-block mapping copy mended (${folder})")
endfunction()

# Replaces literal JUCE text in a mended copy; stops the configure when the text is gone.
function(brume2_mend_text variable faulty corrected)
    string(FIND "${${variable}}" "${faulty}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE mend: \"${faulty}\" not found; the mend no longer fits this JUCE")
    endif()
    string(REPLACE "${faulty}" "${corrected}" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# JUCE 7.0.5's Linux windows (native/juce_linux_Windowing.cpp in juce_gui_basics) run a frame timer
# at the display's refresh rate (100 Hz where the display gives none, as under Xvfb) from the
# window's creation to its destruction, whether or not anything is waiting to be painted: every
# window, idle or not, wakes JUCE's timer thread and the message thread a hundred times a second
# (JUCE's issue 526 reports the same). Mended: a window whose repaints are all done, whose shared
# memory copies the X server has finished and whose paint buffer JUCE has let go (3 s after its last
# paint, as before) stops its frame timer, and its next repaint starts it again. A window that
# keeps repainting keeps the timer as shipped. Components that follow the frame timer without
# repainting (ComponentPeer::VBlankListener, VBlankAttachment) keep it running while they listen.
# The module is copied into the build tree with that file mended, and the module's target compiles
# the copy. -DBRUME2_MEND_JUCE_FRAME_TIMER=OFF builds JUCE's windows as shipped.
option(BRUME2_MEND_JUCE_FRAME_TIMER "Stop an idle JUCE window's frame timer" ON)

function(brume2_mend_juce_frame_timer)
    brume2_skip_mend_unless(BRUME2_MEND_JUCE_FRAME_TIMER "JUCE windows: frame timer as shipped")
    set(module "${JUCE_MODULES_DIR}/juce_gui_basics")
    brume2_read_juce(text "${module}/native/juce_linux_Windowing.cpp")

    brume2_mend_text(text
        "            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n    }\n"
        "            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n\n        if (! vBlankManager.isTimerRunning())\n            updateVBlankTimer();\n    }\n")
    brume2_mend_text(text
        "            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)\n                image = Image();\n        }\n"
        "            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)\n                image = Image();\n        }\n\n        bool isIdle() const\n        {\n            return regionsNeedingRepaint.isEmpty() && image.isNull()\n                && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;\n        }\n")
    brume2_mend_text(text
        "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n    }\n"
        "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n\n        if (repainter != nullptr && repainter->isIdle() && vBlankListeners.isEmpty())\n            vBlankManager.stopTimer();\n    }\n")

    set(folder "${CMAKE_BINARY_DIR}/juce-mended/modules")
    # file(COPY) keeps the files' times, so an unchanged module is not compiled again.
    file(COPY "${module}" DESTINATION "${folder}" PATTERN "juce_linux_Windowing.cpp" EXCLUDE)
    brume2_write_mended("${folder}/juce_gui_basics/native/juce_linux_Windowing.cpp" "${text}")
    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    string(REPLACE "${module}/" "${folder}/juce_gui_basics/" sources "${sources}")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
    message(STATUS "JUCE windows: an idle window's frame timer stops (${folder})")
endfunction()

# JUCE 7.0.5's VST3 and LV2 clients (and our LV2 and CLAP wrappers, which use it), until an editor is attached to the host's run loop, serve the
# plug-in's messages on a thread of their own (utility/juce_LinuxMessageThread.h) that looks for
# work and then sleeps for one millisecond: about a thousand wake-ups a second for as long as the
# plug-in is loaded with its window closed, once per process. Mended: when there is nothing to
# do, the thread sleeps in poll() on the event loop's own descriptors (JUCE's message queue, the X
# connection), so that a posted message, a timer or an X event wakes it at once, and looks again
# after 50 ms at most (a descriptor registered meanwhile); stopping it posts an empty message to
# wake it. The header is written into the build tree where both clients find it first; the VST3
# wrapper, which includes it by a relative path, is compiled from a copy that includes it by its
# module path. -DBRUME2_MEND_JUCE_MESSAGE_THREAD=OFF builds both clients as shipped.
option(BRUME2_MEND_JUCE_MESSAGE_THREAD "Let JUCE's plug-in message thread sleep until there is work" ON)

function(brume2_mend_juce_message_thread)
    brume2_skip_mend_unless(BRUME2_MEND_JUCE_MESSAGE_THREAD "JUCE plug-in message thread: as shipped (polls every millisecond)")
    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    brume2_read_juce(text "${client}/utility/juce_LinuxMessageThread.h")
    brume2_mend_text(text
        "namespace juce\n{\n\n// Implemented in juce_linux_Messaging.cpp"
        "#include <juce_events/native/juce_linux_EventLoopInternal.h>\n#include <poll.h>\n\nnamespace juce\n{\n\n// Implemented in juce_linux_Messaging.cpp")
    brume2_mend_text(text
        "        signalThreadShouldExit();\n        stopThread (-1);"
        "        signalThreadShouldExit();\n        MessageManager::callAsync ([] {});\n        stopThread (-1);")
    brume2_mend_text(text
        "            if (! dispatchNextMessageOnSystemQueue (true))\n                Thread::sleep (1);"
        "            if (! dispatchNextMessageOnSystemQueue (true))\n                waitForEvents();")
    brume2_mend_text(text
        "private:\n    WaitableEvent threadInitialised;"
        "private:\n    static void waitForEvents()\n    {\n        std::vector<pollfd> fds;\n        for (auto fd : LinuxEventLoopInternal::getRegisteredFds())\n            fds.push_back ({ fd, POLLIN, 0 });\n        poll (fds.data(), (nfds_t) fds.size(), 50);\n    }\n\n    WaitableEvent threadInitialised;")

    set(folder "${CMAKE_BINARY_DIR}/juce-mended/message-thread")
    brume2_write_mended("${folder}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h" "${text}")
    foreach(target ${ARGN})
        target_include_directories(${target} BEFORE PRIVATE "${folder}")
    endforeach()
    message(STATUS "JUCE plug-in message thread: sleeps until there is work (${folder})")
endfunction()

# The VST3 wrapper (VST3/juce_VST3_Wrapper.cpp) is compiled from a copy in the build tree when a
# mend changes it:
#   - the message thread's mend above: the wrapper includes that header by a relative path, so the
#     copy includes it (and its neighbours) by its module path, where the mended one comes first;
#   - the host-bypass parameter JUCE 7.0.5 adds for a plug-in that announces none is called
#     "Bypass", the very name of our own bypass: hosts list two "Bypass" parameters that nothing
#     tells apart. The copy calls it "Host Bypass"; its identifier ("byps") stays, so saved
#     automation still finds it. -DBRUME2_NAME_JUCE_HOST_BYPASS=OFF keeps JUCE's name.
option(BRUME2_NAME_JUCE_HOST_BYPASS "Call the VST3 host-bypass parameter JUCE adds \"Host Bypass\"" ON)

function(brume2_copy_juce_vst3_wrapper vst3_target)
    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(unit "${client}/juce_audio_plugin_client_VST3.cpp")
    brume2_read_juce(wrapper_text "${client}/VST3/juce_VST3_Wrapper.cpp")
    set(changes "")
    if(BRUME2_MEND_JUCE_MESSAGE_THREAD)
        foreach(name juce_CheckSettingMacros juce_IncludeSystemHeaders juce_IncludeModuleHeaders juce_WindowsHooks juce_LinuxMessageThread)
            brume2_mend_text(wrapper_text "#include \"../utility/${name}.h\""
                             "#include <juce_audio_plugin_client/utility/${name}.h>")
        endforeach()
        # Now included by the mended header, which comes first (the file has no include guard).
        brume2_mend_text(wrapper_text " #include \"juce_events/native/juce_linux_EventLoopInternal.h\"\n" "")
        list(APPEND changes "the mended message thread")
    endif()
    if(BRUME2_NAME_JUCE_HOST_BYPASS)
        brume2_mend_text(wrapper_text
            "ownedBypassParameter.reset (new AudioParameterBool (\"byps\", \"Bypass\", false));"
            "ownedBypassParameter.reset (new AudioParameterBool (\"byps\", \"Host Bypass\", false));")
        list(APPEND changes "\"Host Bypass\"")
    endif()
    if(NOT changes)
        return()
    endif()
    set(folder "${CMAKE_BINARY_DIR}/juce-mended/vst3-wrapper")
    brume2_write_mended("${folder}/VST3/juce_VST3_Wrapper.cpp" "${wrapper_text}")
    brume2_read_juce(unit_text "${unit}")
    brume2_write_mended("${folder}/juce_audio_plugin_client_VST3.cpp" "${unit_text}")
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    string(REPLACE "${unit}" "${folder}/juce_audio_plugin_client_VST3.cpp" sources "${sources}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
    list(JOIN changes ", " changes)
    message(STATUS "JUCE VST3 wrapper: compiled from a copy with ${changes} (${folder})")
endfunction()
