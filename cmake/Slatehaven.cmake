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

# Every test runs in scripts/test-sandbox.sh, whatever session the developer runs CTest from: no
# display, a session bus address that connects nowhere, HOME and XDG folders of its own under
# build/test-scratch. A test that needs a display or a bus makes its own inside that.
set(SLATEHAVEN_TEST_SANDBOX ${CMAKE_SOURCE_DIR}/scripts/test-sandbox.sh ${CMAKE_BINARY_DIR}/test-scratch)
# A virtual X display and a private session bus of the test's own.
set(SLATEHAVEN_X11_EXECUTOR dbus-run-session -- ${CMAKE_SOURCE_DIR}/scripts/xvfb-exec.sh)

# slatehaven_add_test(NAME <name> COMMAND <command>...): add_test, run in the sandbox. The command
# names a target's program as $<TARGET_FILE:target>.
function(slatehaven_add_test)
    cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
    add_test(NAME ${ARG_NAME} COMMAND ${SLATEHAVEN_TEST_SANDBOX} ${ARG_COMMAND})
endfunction()

# slatehaven_tests(<name> DIR <dir> [SUBDIR <sub>] [EXECUTOR <command>...] LIBS <libs>...): one
# GoogleTest program from <dir>/<sub>/*.cpp (<sub> defaults to tests), registered with CTest. An
# EXECUTOR (such as dbus-run-session --) wraps the program, inside the sandbox, for listing and
# running its tests. Nothing is made while the folder holds no test yet.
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
    set(emulator ${SLATEHAVEN_TEST_SANDBOX} ${ARG_EXECUTOR})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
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
