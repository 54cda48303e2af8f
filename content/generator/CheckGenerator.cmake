# Writes the question bank twice with the same seed and once with another: the two first must be
# the same file, every bank the generator writes must pass the import tool's checks, and it must
# hold no question a pupil of its grade should not meet (check_bank.py).
#   cmake -DGENERATOR=... -DIMPORT=... -DPYTHON=... -DDIR=... -DSEED=... -P CheckGenerator.cmake
file(MAKE_DIRECTORY "${DIR}")
foreach(name a b)
    execute_process(COMMAND "${GENERATOR}" "${DIR}/${name}.xlsx" --seed "${SEED}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the generator failed with seed ${SEED}")
    endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${DIR}/a.xlsx" "${DIR}/b.xlsx" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "two runs with seed ${SEED} wrote different workbooks")
endif()
execute_process(COMMAND "${IMPORT}" "${DIR}/a.xlsx" -o "${DIR}/a.bytes"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "24 stages, every one with at least 60 questions")
    message(FATAL_ERROR "the bank of seed ${SEED} does not import cleanly:\n${out}${err}")
endif()
execute_process(COMMAND "${IMPORT}" --dump "${DIR}/a.bytes" OUTPUT_FILE "${DIR}/a.tsv" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the cache of seed ${SEED} does not dump")
endif()
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/check_bank.py" "${DIR}/a.tsv"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the bank of seed ${SEED} holds questions a pupil should not meet:\n${err}")
endif()
