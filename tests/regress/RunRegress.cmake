cmake_minimum_required(VERSION 3.20)
# Runs one file of the regression corpus through zorak in a fresh work folder and compares
# the diagnostics with the file's annotations: every "-- expect CSVHDLnnnn" (one or more codes)
# names a diagnostic reported on that line, and no other diagnostic with a line may appear.
# The run must exit with 1 when it reported an error and with 0 otherwise.
#   cmake -DZORAK=<program> -DSOURCE=<file.vhd> -DWORK=<folder> [-DFLAGS=<options>] -P RunRegress.cmake
# With -DMODE=list instead: every .vhd of -DCORPUS is named in -DLIST and every name there
# has its file.
if(MODE STREQUAL "list")
    file(GLOB files RELATIVE ${CORPUS} ${CORPUS}/*.vhd)
    file(STRINGS ${LIST} lines REGEX "^[a-z0-9_]")
    set(listed "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^[a-z0-9_]+" name "${line}")
        list(APPEND listed "${name}.vhd")
        if(NOT EXISTS ${CORPUS}/${name}.vhd)
            message(SEND_ERROR "listed without a file: ${name}")
        endif()
    endforeach()
    foreach(file IN LISTS files)
        if(NOT file IN_LIST listed)
            message(SEND_ERROR "not in the test list: ${file}")
        endif()
    endforeach()
    list(LENGTH files count)
    message(STATUS "${count} files")
    return()
endif()

get_filename_component(SOURCE ${SOURCE} ABSOLUTE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
separate_arguments(options UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${ZORAK} ${options} ${SOURCE}
                WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)

if(NOT status MATCHES "^[01]$" OR "${errors}" MATCHES "CSVHDL0006")
    message(FATAL_ERROR "zorak did not analyse ${SOURCE}: ${status}\n${output}${errors}")
endif()

# Lists of "line code", sorted. Semicolons in messages would split CMake lists: they go first.
set(reported "")
set(text "${output}\n${errors}")
string(REPLACE ";" "," text "${text}")
string(REPLACE "\n" ";" text "${text}")
foreach(line IN LISTS text)
    if(line MATCHES "^(Error|Warning|Abort): (CSVHDL[0-9]+): .*\\(line ([0-9]+)\\)")
        list(APPEND reported "${CMAKE_MATCH_3} ${CMAKE_MATCH_2}")
    endif()
endforeach()

set(expected "")
set(errorReported FALSE)
file(STRINGS ${SOURCE} source)
set(number 0)
foreach(line IN LISTS source)
    math(EXPR number "${number} + 1")
    if(line MATCHES "-- expect (CSVHDL[0-9]+( CSVHDL[0-9]+)*)")
        string(REPLACE " " ";" codes "${CMAKE_MATCH_1}")
        foreach(code IN LISTS codes)
            list(APPEND expected "${number} ${code}")
        endforeach()
    endif()
endforeach()

# The exit status follows the reports: 1 after an error, 0 after warnings only.
foreach(line IN LISTS text)
    if(line MATCHES "^(Error|Abort): ")
        set(errorReported TRUE)
    endif()
endforeach()

list(SORT reported)
list(SORT expected)
if(NOT reported STREQUAL expected)
    message(FATAL_ERROR "diagnostics differ\n  expected: ${expected}\n  reported: ${reported}\n"
                        "${output}${errors}")
endif()
if(errorReported AND NOT status EQUAL 1)
    message(FATAL_ERROR "errors reported but exit status ${status}\n${output}${errors}")
elseif(NOT errorReported AND NOT status EQUAL 0)
    message(FATAL_ERROR "no error reported but exit status ${status}\n${output}${errors}")
endif()
