# The AVX2 object shares no function with the rest of the plug-in (source/dsp/Kernels.h): an
# inline function it compiles would be emitted as a weak symbol, and the linker could keep that
# copy, AVX2 instructions and all, for every caller on any CPU. So the object may define no
# global symbol but the kernels it hands out, X::avx2Kernel().
#
#   cmake -DNM=nm -DOBJECTS="a.o|b.o" -P CheckAvx2Symbols.cmake

if(NOT NM OR NOT OBJECTS)
    message(FATAL_ERROR "usage: cmake -DNM=nm -DOBJECTS=\"a.o|b.o\" -P CheckAvx2Symbols.cmake")
endif()

string(REPLACE "|" ";" objects "${OBJECTS}")
set(shared "")
foreach(object IN LISTS objects)
    execute_process(COMMAND "${NM}" --defined-only "${object}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} could not read ${object}: ${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
            continue()
        endif()
        set(type "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # Local symbols (lower case) stay in the object, except the GNU unique ('u') and weak
        # ('v', 'w') ones, which the linker shares like global ones.
        if(type MATCHES "^[a-z]$" AND NOT type MATCHES "^[uvw]$")
            continue()
        endif()
        # The kernels, and the reference to the C++ exception personality routine that every
        # object with unwind tables carries (data, no code).
        if(name MATCHES "^_ZN[0-9]+[A-Za-z0-9_]+10avx2KernelEv$" OR name STREQUAL "DW.ref.__gxx_personality_v0")
            continue()
        endif()
        list(APPEND shared "  ${type} ${name}")
    endforeach()
    message(STATUS "${object}: checked")
endforeach()

if(shared)
    string(REPLACE ";" "\n" shared "${shared}")
    message(FATAL_ERROR "The AVX2 object defines symbols it could share with other objects (an inline "
                        "function of a shared header, or one outside the anonymous namespace):\n${shared}\n"
                        "Keep the kernels' helpers in their anonymous namespace and read shared state as plain data.")
endif()
