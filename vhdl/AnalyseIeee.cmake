# Analyses the IEEE package sources with zorak, built-ins allowed, into <LIBDIR>/ieee.kvl and
# writes the library map <LIBDIR>/contents.idx that names it relative to the installation root.
# The VITAL packages of both editions are in ieee; the map also names the library vital2000,
# which a model's library clause names to ask for the 2000 edition, after the empty library
# <LIBDIR>/vital.kvl.
#   cmake -DZORAK=<program> -DLIBDIR=<root>/lib -DSOURCES=<a.vhd|b.vhd|...> [-DSTAMP=<file>]
#         -P AnalyseIeee.cmake
# The sources are analysed in the order given (each after the packages it uses). A failed
# analysis leaves neither the library nor the map behind.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" SOURCES "${SOURCES}")
file(MAKE_DIRECTORY ${LIBDIR})
file(REMOVE_RECURSE ${LIBDIR}/ieee.kvl)
execute_process(COMMAND ${ZORAK} "-#b" -work ieee ${SOURCES}
                WORKING_DIRECTORY ${LIBDIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
                TIMEOUT 600)
if(NOT status EQUAL 0 OR NOT IS_DIRECTORY ${LIBDIR}/ieee.kvl)
    file(REMOVE_RECURSE ${LIBDIR}/ieee.kvl)
    message(FATAL_ERROR "zorak could not analyse the IEEE library (status ${status}):\n"
                        "${output}${errors}")
endif()
# STD is built into every program; the map names only the libraries the installation holds.
file(MAKE_DIRECTORY ${LIBDIR}/vital.kvl)
file(WRITE ${LIBDIR}/contents.idx
     "# Libraries of the installation: logical name, then folder.\n"
     "ieee = $KORVANEDA/lib/ieee.kvl\n"
     "vital2000 = $KORVANEDA/lib/vital.kvl\n")
if(STAMP)
    file(TOUCH ${STAMP})
endif()
