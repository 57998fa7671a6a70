# The SDF reader's scanner (flex) and parser (bison), generated at build time into the build
# folder and compiled into Velmar.
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.8 REQUIRED)

set(SDF_GENERATED ${CMAKE_BINARY_DIR}/Sdf/generated)
file(MAKE_DIRECTORY ${SDF_GENERATED}/Sdf)
bison_target(SdfGrammar ${CMAKE_SOURCE_DIR}/Sdf/SdfGrammar.y ${SDF_GENERATED}/Sdf/SdfGrammar.cpp
    DEFINES_FILE ${SDF_GENERATED}/Sdf/SdfGrammar.h
    VERBOSE REPORT_FILE ${SDF_GENERATED}/Sdf/SdfGrammar.output
    COMPILE_FLAGS "-Wall -Werror")
flex_target(SdfScanner ${CMAKE_SOURCE_DIR}/Sdf/SdfScanner.l ${SDF_GENERATED}/Sdf/SdfScanner.cpp)
add_flex_bison_dependency(SdfScanner SdfGrammar)
target_sources(velmar_objects PRIVATE ${BISON_SdfGrammar_OUTPUTS} ${FLEX_SdfScanner_OUTPUTS})
target_include_directories(velmar_objects PRIVATE ${SDF_GENERATED})
