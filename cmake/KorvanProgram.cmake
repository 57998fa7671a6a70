# A program of the installation tree that holds Velmar's objects, and those of the build's
# libraries it names (a library before those that use it), instead of loading the shared
# library: its calls into Velmar are direct calls, not jumps through the procedure linkage
# table, and the loader has no library's symbols to bind at start. A run is often short, so the
# start counts: the relative relocations of Velmar's tables are packed, and the C++ run-time is
# linked in too. The sanitizers keep the shared run-time, whose functions they intercept. The
# tests link the shared library, as the other programs do.
function(korvan_program_with_velmar target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
    set(objects)
    foreach(library ${ARG_LIBRARIES})
        list(APPEND objects $<TARGET_OBJECTS:${library}>)
    endforeach()
    # Velmar's objects first, then the libraries', then the program's own: static objects are
    # made in that order and destroyed in the reverse, as when Velmar was a library loaded
    # before the program (a program's static object may use Velmar's to its end).
    set(velmar $<TARGET_OBJECTS:velmar_objects>)
    if(TARGET velmar_program_dispatch)
        # The dispatch loop's position dependent object replaces the library's (see
        # velmar_program_dispatch in the top CMakeLists.txt).
        set(velmar $<FILTER:${velmar},EXCLUDE,/CSRunCode\\.cpp\\.o>
                   $<TARGET_OBJECTS:velmar_program_dispatch>)
    endif()
    add_executable(${target} ${velmar} ${objects} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ZLIB::ZLIB Threads::Threads)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    if(NOT KORVAN_SANITIZE AND NOT KORVAN_FUZZ)
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    # It loads no library of the build, so it carries no search path for one.
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${KORVAN_BUILD_ROOT}/${KORVAN_BINDIR} INSTALL_RPATH "")
    install(TARGETS ${target} RUNTIME DESTINATION ${KORVAN_BINDIR})
endfunction()
