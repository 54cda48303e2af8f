# Runs yolkara-import on a workbook with faults over an existing cache: it must exit with 1, print
# every line of the EXPECTED file (one regular expression a line, matched against its errors) and
# leave the old cache as it was.
#   cmake -DTOOL=... -DWORKBOOK=... -DEXPECTED=... -DCACHE=... -P ImportRejects.cmake
file(WRITE "${CACHE}" "previous cache")
execute_process(COMMAND "${TOOL}" "${WORKBOOK}" -o "${CACHE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the import exited with ${rc}, not 1:\n${out}${err}")
endif()
# Split into lines by hand: a CMake list would also break at ";" and bind "[...]".
file(READ "${EXPECTED}" text)
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REPLACE "\n" ";" expected_lines "${text}")
foreach(expected IN LISTS expected_lines)
    string(REPLACE "<semicolon>" ";" expected "${expected}")
    string(REPLACE "<open>" "[" expected "${expected}")
    string(REPLACE "<close>" "]" expected "${expected}")
    if(expected STREQUAL "" OR expected MATCHES "^#")
        continue()
    endif()
    if(NOT err MATCHES "${expected}")
        message(FATAL_ERROR "missing \"${expected}\" in:\n${err}")
    endif()
endforeach()
file(READ "${CACHE}" kept)
if(NOT kept STREQUAL "previous cache")
    message(FATAL_ERROR "the old cache was touched")
endif()
