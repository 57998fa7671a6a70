# test_launchers runs lorrin and wexel from the build's tree and tests their shared code.
if(NOT TARGET test_launchers)
    return()
endif()
target_link_libraries(test_launchers PRIVATE korvan_childprocess)
add_dependencies(test_launchers lorrin wexel)
target_compile_definitions(test_launchers PRIVATE
    KORVAN_LORRIN="$<TARGET_FILE:lorrin>"
    KORVAN_WEXEL="$<TARGET_FILE:wexel>")
