# Runs a command that must fail, and fail for the expected reason: it exits with a non-zero
# status (the given one, when EXIT_CODE is set), says what EXPECT matches, and no sanitizer
# reports a fault on the way. A bare WILL_FAIL would also pass a crash or an unrelated error.
#
#   cmake -DEXPECT=<regex> [-DEXIT_CODE=<n>] [-DWORKING_DIRECTORY=<dir>] -P YkExpectFailure.cmake -- <command> [args...]

set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(seen_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "YkExpectFailure: no command after --")
endif()
if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
    message(FATAL_ERROR "YkExpectFailure: EXPECT (the text the failure must show) is not set")
endif()
if(NOT DEFINED WORKING_DIRECTORY)
    set(WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endif()

execute_process(COMMAND ${command}
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(output "${out}${err}")
message("${output}")

if(NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "expected a failure with an exit status, but the command ended with: ${status}")
endif()
if(status EQUAL 0)
    message(FATAL_ERROR "expected the command to fail, but it exited with status 0")
endif()
if(DEFINED EXIT_CODE AND NOT status EQUAL EXIT_CODE)
    message(FATAL_ERROR "expected exit status ${EXIT_CODE}, got ${status}")
endif()
if(output MATCHES "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error: ")
    message(FATAL_ERROR "the command failed, but a sanitizer reported a fault (exit status ${status})")
endif()
if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "the command failed (exit status ${status}) without saying what was expected: ${EXPECT}")
endif()
