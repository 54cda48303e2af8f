# Helpers that give every folder the same shape: one static library, its tests, strict includes.
#
# Each library publishes its headers through an include root of its own that holds only a link
# to its folder (build/inc/<target>/<folder>). A target therefore sees exactly the folders it
# links (and what they link below them), so a header that includes one of a layer above it
# fails to compile.

set(YK_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
set(YK_INCLUDE_STAGE "${CMAKE_BINARY_DIR}/inc")

function(yk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(YK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# yk_library(<name> [DEPS target...] [SOURCES file...])
# Without SOURCES, every .cpp in the folder that is not a *_test.cpp is compiled.
function(yk_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    file(RELATIVE_PATH folder "${YK_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
        list(FILTER ARG_SOURCES EXCLUDE REGEX "_test\\.cpp$")
    endif()
    set(stage "${YK_INCLUDE_STAGE}/${name}")
    get_filename_component(parent "${stage}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${stage}/${folder}")
        file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${stage}/${folder}" SYMBOLIC)
    endif()
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${stage}>")
        yk_warnings(${name})
        # Our own layers below are public: a header of this folder may include theirs, and a
        # consumer then sees them too (never a layer above, which nothing below links).
        # Third-party libraries stay private, so they are only where they are declared.
        foreach(dep IN LISTS ARG_DEPS)
            if(dep MATCHES "::")
                target_link_libraries(${name} PRIVATE ${dep})
            else()
                target_link_libraries(${name} PUBLIC ${dep})
            endif()
        endforeach()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "$<BUILD_INTERFACE:${stage}>")
        if(ARG_DEPS)
            target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        endif()
    endif()
endfunction()

# Test binaries whose code runs on more than one thread (posted work, coroutines resumed from
# workers, the HTTP client and listener, the game's school session). Their tests carry the label "threads", and the
# yk_thread_tests target builds just them: the ThreadSanitizer preset builds and runs only these,
# so CI does not build the whole tree a second time.
set(YK_THREADED_TESTS engine_async engine_net framework_runtime game_server)
if(YK_BUILD_TESTS AND NOT TARGET yk_thread_tests)
    add_custom_target(yk_thread_tests)
endif()

# yk_tests(<library> [DEPS target...] [SOURCES file...])
# Builds <library>_tests from the folder's *_test.cpp files. ctest runs each test in its own
# process, and the whole binary once more in one process in a random order (label "whole";
# the seed is printed): the test main resets process state between tests, and this run shows
# that nothing a test leaves behind changes another.
function(yk_tests library)
    if(NOT YK_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    endif()
    if(NOT ARG_SOURCES)
        return()
    endif()
    set(exe ${library}_tests)
    add_executable(${exe} ${ARG_SOURCES})
    yk_warnings(${exe})
    target_link_libraries(${exe} PRIVATE ${library} ${ARG_DEPS} yk_test_support GTest::gmock GTest::gtest)
    target_compile_definitions(${exe} PRIVATE YK_SOURCE_DIR="${YK_SOURCE_ROOT}"
                                              YK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(properties TIMEOUT 120)
    if(library IN_LIST YK_THREADED_TESTS)
        list(APPEND properties LABELS threads)
        add_dependencies(yk_thread_tests ${exe})
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES NO_PRETTY_TYPES
                         WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                         PROPERTIES ${properties})
    add_test(NAME ${exe}.WholeShuffled COMMAND ${exe} --gtest_shuffle WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # Long runs: started first, so that they do not trail the short ones on a small machine.
    set_tests_properties(${exe}.WholeShuffled PROPERTIES LABELS whole TIMEOUT 600 COST 1000)
endfunction()

# yk_program(<name> SOURCES file... DEPS target...)
function(yk_program name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    yk_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endfunction()

# yk_expect_failure(NAME <test> EXPECT <regex> [EXIT_CODE <n>] [WORKING_DIRECTORY <dir>] COMMAND <cmd> [args...])
# A test that passes only when the command fails with a non-zero status (that one, if given)
# and its output matches EXPECT; a target name as the command runs that target's file.
function(yk_expect_failure)
    cmake_parse_arguments(ARG "" "NAME;EXPECT;EXIT_CODE;WORKING_DIRECTORY" "COMMAND" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_EXPECT OR NOT ARG_COMMAND)
        message(FATAL_ERROR "yk_expect_failure needs NAME, EXPECT and COMMAND")
    endif()
    list(POP_FRONT ARG_COMMAND program)
    if(TARGET ${program})
        set(program "$<TARGET_FILE:${program}>")
    endif()
    set(defines "-DEXPECT=${ARG_EXPECT}")
    if(DEFINED ARG_EXIT_CODE)
        list(APPEND defines "-DEXIT_CODE=${ARG_EXIT_CODE}")
    endif()
    if(NOT ARG_WORKING_DIRECTORY)
        set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    list(APPEND defines "-DWORKING_DIRECTORY=${ARG_WORKING_DIRECTORY}")
    add_test(NAME ${ARG_NAME}
             COMMAND "${CMAKE_COMMAND}" ${defines} -P "${YK_SOURCE_ROOT}/cmake/YkExpectFailure.cmake" -- "${program}"
                     ${ARG_COMMAND})
endfunction()
