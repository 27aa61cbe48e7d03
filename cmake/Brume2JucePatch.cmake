# Applies patch files (cmake/juce-patches/*.patch, unified diffs with paths under JUCE's modules
# folder) to copies of JUCE's files in a folder of the build tree. Usable from a project and from
# cmake -P (the tests run it there).

find_program(BRUME2_PATCH_PROGRAM patch DOC "GNU patch (Debian's patch package)")

# The files a patch changes, as paths under JUCE's modules folder ("+++ b/<path>" lines).
function(brume2_juce_patch_files variable patch)
    file(STRINGS "${patch}" lines REGEX "^\\+\\+\\+ ")
    set(files "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]+).*$" "\\1" path "${line}")
        list(APPEND files "${path}")
    endforeach()
    set(${variable} "${files}" PARENT_SCOPE)
endfunction()

# Copies a file, making the folder it goes into.
function(brume2_copy_into from to)
    get_filename_component(folder "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}" "${to}" ${ARGN})
endfunction()

# Makes <tree> hold JUCE's files (from <modules>) that the given patches change, each patched in
# the order given, plus the files listed after UNCHANGED as shipped; nothing else (a file a patch
# no longer changes is removed). A patch that does not apply exactly (no fuzz; only its lines may
# have moved) stops with an error naming it, before any file of the tree is touched. A file whose
# result is unchanged keeps its time stamp, so nothing is compiled again. Sets <inputs> to the
# JUCE files and patches read, for the caller's CMAKE_CONFIGURE_DEPENDS.
function(brume2_patch_juce_copies inputs modules tree)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PATCHES;UNCHANGED")
    if(NOT BRUME2_PATCH_PROGRAM)
        message(FATAL_ERROR "JUCE mends: `patch` not found (apt-get install patch)")
    endif()
    set(stage "${tree}.stage")
    file(REMOVE_RECURSE "${stage}")
    set(files ${arg_UNCHANGED})
    set(read ${arg_PATCHES})
    foreach(patch IN LISTS arg_PATCHES)
        brume2_juce_patch_files(changed "${patch}")
        list(APPEND files ${changed})
    endforeach()
    list(REMOVE_DUPLICATES files)
    foreach(path IN LISTS files)
        if(NOT EXISTS "${modules}/${path}")
            message(FATAL_ERROR "JUCE mends: JUCE's ${modules}/${path} not found")
        endif()
        brume2_copy_into("${modules}/${path}" "${stage}/${path}")
        list(APPEND read "${modules}/${path}")
    endforeach()

    foreach(patch IN LISTS arg_PATCHES)
        cmake_path(GET patch FILENAME name)
        foreach(step --dry-run "")
            execute_process(
                COMMAND "${BRUME2_PATCH_PROGRAM}" ${step} --batch --forward --fuzz=0 --reject-file=-
                        --no-backup-if-mismatch -p1 -d "${stage}" -i "${patch}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(failed)
                message(FATAL_ERROR "JUCE mend ${name} does not apply to the JUCE in ${modules}: "
                                    "its text differs; the mend must be redone for this JUCE.\n${output}")
            endif()
        endforeach()
    endforeach()

    file(GLOB_RECURSE previous RELATIVE "${tree}" "${tree}/*")
    foreach(path IN LISTS previous)
        if(NOT path IN_LIST files)
            file(REMOVE "${tree}/${path}")
        endif()
    endforeach()
    foreach(path IN LISTS files)
        brume2_copy_into("${stage}/${path}" "${tree}/${path}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${stage}")
    set(${inputs} "${read}" PARENT_SCOPE)
endfunction()
