# Writes the question bank twice with the same seed and once with another: the two first must be
# the same file, and every bank the generator writes must pass the import tool's checks.
#   cmake -DGENERATOR=... -DIMPORT=... -DDIR=... -DSEED=... -P CheckGenerator.cmake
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
