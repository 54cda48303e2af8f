# Runs yolkara-import on a workbook with bad rows over an existing cache: it must fail, name each
# bad row by sheet and row number, and leave the old cache as it was.
#   cmake -DTOOL=... -DWORKBOOK=... -DCACHE=... -P ImportRejects.cmake
file(WRITE "${CACHE}" "previous cache")
execute_process(COMMAND "${TOOL}" "${WORKBOOK}" -o "${CACHE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "the import succeeded:\n${out}${err}")
endif()
foreach(expected
        "Grade4 row 50: 7 ÷ 2: does not divide exactly"
        "Grade4 row 51: 3 - 5: the answer -2 is negative"
        "Grade4 row 52: 123456 \\+ 1: operand 123456 has 6 digits"
        "Grade4 row 53: 1\\+1: repeats Grade4 row 2"
        "Grade4 row 54: 1 ÷ 3: the answer does not end within 2 decimal places"
        "Grade4 row 55: 0.5 × 0.25: the answer does not end within 2 decimal places"
        "Grade4 row 56: 1/4 - 1/2: the answer is negative"
        "Grade4 row 57: 12: data error: Data Error!! \\[4학년 1스테이지 Int타입 12문제\\]"
        "Grade4 row 58: question type \"vf\""
        "Grade4 row 59: grade \"9\""
        "Grade4 row 60: 1,5 \\+ 2: data error: QuestionType: Df \\[1,5\\] Error!!"
        "12 problems; .* was not written")
    if(NOT err MATCHES "${expected}")
        message(FATAL_ERROR "missing \"${expected}\" in:\n${err}")
    endif()
endforeach()
file(READ "${CACHE}" kept)
if(NOT kept STREQUAL "previous cache")
    message(FATAL_ERROR "the old cache was touched")
endif()
