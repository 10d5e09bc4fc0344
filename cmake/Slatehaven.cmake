# Shared helpers for the component CMakeLists.

# slatehaven_sources(<out-var> <dir>...): every .cpp directly in the given folders.
function(slatehaven_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# slatehaven_tests(<name> DIR <dir> [SUBDIR <sub>] [EXECUTOR <command>...] LIBS <libs>...): one
# GoogleTest program from <dir>/<sub>/*.cpp (<sub> defaults to tests), registered with CTest. An
# EXECUTOR (such as dbus-run-session --) wraps the program for listing and running its tests.
# Nothing is made while the folder holds no test yet.
function(slatehaven_tests name)
    cmake_parse_arguments(ARG "" "DIR;SUBDIR" "LIBS;EXECUTOR" ${ARGN})
    if(NOT SLATEHAVEN_TESTS)
        return()
    endif()
    if(NOT ARG_SUBDIR)
        set(ARG_SUBDIR tests)
    endif()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/${ARG_SUBDIR}/*.cpp)
    if(NOT files)
        return()
    endif()
    add_executable(${name} ${files})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_definitions(${name} PRIVATE
        SLATEHAVEN_SHARED_DIR="${SLATEHAVEN_SHARED_DIR}"
        SLATEHAVEN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/tests/data"
        SLATEHAVEN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_EXECUTOR)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_EXECUTOR}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(slatehaven_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS;EXTRA" ${ARGN})
    slatehaven_sources(src ${ARG_DIRS})
    list(APPEND src ${ARG_EXTRA})
    if(NOT src)
        # A component with no sources yet still needs a target to link against.
        set(src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
