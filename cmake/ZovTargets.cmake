# One static library per folder: every .cpp of the folder is part of it, so
# adding a class means adding its two files and nothing else.
function(zov_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated)
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
        zov_warnings(${name})
    else()
        # A layer that has no code yet still exists, so layers above can name it.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

function(zov_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One GoogleTest executable per library, registered test by test. These must
# not need an X display: discovery runs them at build time.
function(zov_add_test_executable name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zov_testsupport GTest::gtest)
    zov_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ZOV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
