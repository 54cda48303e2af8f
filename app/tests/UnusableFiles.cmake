# The game and the content tool given files they cannot use: a directory, an endless device, a
# file without read permission, a cache too small for a stage's boards. Each run must end (the
# test's timeout catches a hang) with status 1 and a message naming the file and the reason.
#   cmake -DGAME=... -DTOOL=... -DDIR=... -P UnusableFiles.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/folder")
set(failures "")
include("${CMAKE_CURRENT_LIST_DIR}/CheckCommand.cmake")
function(check pattern)
    check_command(1 "${pattern}" ${ARGN})
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check("yolkara: the question cache ${DIR}/folder is a directory, not a file"
      "${GAME}" --headless --frames 1 --questions "${DIR}/folder")
check("yolkara: the question cache /dev/zero is larger than 64 MiB" "${GAME}" --headless --frames 1 --questions /dev/zero)
check("yolkara-import: workbook ${DIR}/folder: is a directory" "${TOOL}" "${DIR}/folder" -o "${DIR}/q.bytes")
check("yolkara-import: cache ${DIR}/folder is a directory, not a file" "${TOOL}" --dump "${DIR}/folder")
check("yolkara-import: cache /dev/zero is larger than 64 MiB" "${TOOL}" --dump /dev/zero)
check("yolkara-import: workbook /dev/zero: the file is larger than the limit" "${TOOL}" /dev/zero -o "${DIR}/q.bytes")

# Without read permission (root reads every file, so only an ordinary user sees this).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    file(WRITE "${DIR}/locked.bytes" "x")
    file(CHMOD "${DIR}/locked.bytes" PERMISSIONS)
    check("yolkara: the question cache ${DIR}/locked.bytes cannot be read: permission denied"
          "${GAME}" --headless --frames 1 --questions "${DIR}/locked.bytes")
    check("yolkara-import: cache ${DIR}/locked.bytes cannot be read: permission denied"
          "${TOOL}" --dump "${DIR}/locked.bytes")
endif()

# A well-formed cache holding four questions of grade 3 stage 1, whose 3 x 3 boards take five: the
# stage is refused at load, before a board is built, and the run ends.
check("too few questions for the boards of 24 stages.*grade 3 stage 1: 4 questions, its 3 x 3 boards need 5"
      "${GAME}" --headless --stage 3 1 1 --autoplay=win --questions "${FIXTURE}")
check("too few questions.*grade 3 stage 1: 4 questions" "${GAME}" --dump-boards 3 1 1 --questions "${FIXTURE}")

if(EXISTS "${DIR}/q.bytes")
    set(failures "${failures}\na failed import wrote ${DIR}/q.bytes")
endif()
report_failures()
