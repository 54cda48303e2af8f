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

# Without read permission. Root reads every file, so as root the two programs run as an ordinary
# user (setpriv), with a home of their own they may write.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user "")
if(uid STREQUAL "0")
    file(MAKE_DIRECTORY "${DIR}/home")
    file(CHMOD "${DIR}" "${DIR}/home" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
    set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups env "HOME=${DIR}/home" "XDG_CONFIG_HOME=${DIR}/home"
                "XDG_DATA_HOME=${DIR}/home")
endif()
file(WRITE "${DIR}/locked.bytes" "x")
execute_process(COMMAND chmod 000 "${DIR}/locked.bytes")
check("yolkara: the question cache ${DIR}/locked.bytes cannot be read: permission denied"
      ${as_user} "${GAME}" --headless --frames 1 --questions "${DIR}/locked.bytes")
check("yolkara-import: cache ${DIR}/locked.bytes cannot be read: permission denied"
      ${as_user} "${TOOL}" --dump "${DIR}/locked.bytes")

# A well-formed cache holding four questions of grade 3 stage 1, whose 3 x 3 boards take five: the
# stage is refused at load, before a board is built, and the run ends.
check("too few questions for the boards of 24 stages.*grade 3 stage 1: 4 questions, its 3 x 3 boards need 5"
      "${GAME}" --headless --stage 3 1 1 --autoplay=win --questions "${FIXTURE}")
check("too few questions.*grade 3 stage 1: 4 questions" "${GAME}" --dump-boards 3 1 1 --questions "${FIXTURE}")

if(EXISTS "${DIR}/q.bytes")
    set(failures "${failures}\na failed import wrote ${DIR}/q.bytes")
endif()
report_failures()
