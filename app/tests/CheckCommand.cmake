# Shared by the command-line scripts here: run a command, compare its exit status and output,
# gather every mismatch and report them together at the end, so one run shows all of them.
#   include(CheckCommand.cmake)
#   check_command(<status> <regex> <command> [args...])   output is standard error then output
#   report_failures()

function(check_command status pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    if(NOT rc EQUAL status OR NOT "${err}${out}" MATCHES "${pattern}")
        set(failures "${failures}\n[${ARGN}] exited with ${rc} (expected ${status}), printed:\n${err}${out}"
            PARENT_SCOPE)
    endif()
endfunction()

macro(report_failures)
    if(failures)
        message(FATAL_ERROR "${failures}")
    endif()
endmacro()
