# test_gui links the IDE package and runs tclsh, Xvfb and pelorin from the build's tree.
if(NOT TARGET test_gui)
    return()
endif()
find_program(KORVAN_TCLSH NAMES tclsh8.6 REQUIRED)
find_program(KORVAN_WISH NAMES wish8.6 wish REQUIRED)
find_program(KORVAN_XVFB NAMES Xvfb REQUIRED)
find_program(KORVAN_XWD NAMES xwd REQUIRED)
find_program(KORVAN_CONVERT NAMES convert REQUIRED)
# tclsh and wish are not built with the sanitizers: a sanitized libkorvan.so loads into them
# only when the sanitizer's run-time library is preloaded.
set(KORVAN_PRELOAD "")
if(KORVAN_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE KORVAN_PRELOAD OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
target_link_libraries(test_gui PRIVATE korvan)
# The compile-order tests save real units with the library tests' kits.
target_sources(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/VhdlBase/LibraryTestKit.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/VhdlBase/SymbolTestKit.cpp)
target_include_directories(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/VhdlBase)
# A stand-in simulator for the simulator interface's tests.
add_executable(korvan_fakemaxel ${CMAKE_CURRENT_SOURCE_DIR}/support/FakeMaxel.cpp)
add_dependencies(test_gui pelorin korvanscramble korvan_scripts korvan_covstyle lorrin zorak
                 korvan_fakemaxel maxel)
# The out-of-date tests analyse with the installed analyser.
target_include_directories(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Zorak)
target_compile_definitions(test_gui PRIVATE KORVAN_ZORAK="$<TARGET_FILE:zorak>"
                           KORVAN_MAXEL="$<TARGET_FILE:maxel>")
target_compile_definitions(test_gui PRIVATE
    KORVAN_TEST_ROOT="${KORVAN_BUILD_ROOT}"
    KORVAN_LIBKORVAN="$<TARGET_FILE:korvan>"
    KORVAN_PELORIN="$<TARGET_FILE:pelorin>"
    KORVAN_FAKEMAXEL="$<TARGET_FILE:korvan_fakemaxel>"
    KORVAN_SCRAMBLE="$<TARGET_FILE:korvanscramble>"
    KORVAN_TCLSH="${KORVAN_TCLSH}"
    KORVAN_WISH="${KORVAN_WISH}"
    KORVAN_XVFB="${KORVAN_XVFB}"
    KORVAN_XWD="${KORVAN_XWD}"
    KORVAN_CONVERT="${KORVAN_CONVERT}"
    KORVAN_SANITIZER_PRELOAD="${KORVAN_PRELOAD}"
    KORVAN_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/Gui/lsan.supp")
