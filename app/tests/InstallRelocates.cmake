# Installs the build into a temporary prefix, checks that the game names no path of the source or
# build tree, moves a copy of the prefix elsewhere and plays a stage from there; a copy without
# its data folder must refuse to start, naming the folder it looked for.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK=... -DBINDIR=bin -DDATADIR=share/yolkara [-DSANITIZED=ON]
#         -P InstallRelocates.cmake
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

foreach(needed IN ITEMS "${BINDIR}/yolkara" "${BINDIR}/yolkara-import" "${DATADIR}/QuestionTable.bytes"
                        "${DATADIR}/sounds/Etc/ButtonClick.sound" "${DATADIR}/Art/Sample.png")
    if(NOT EXISTS "${prefix}/${needed}")
        message(FATAL_ERROR "the install lacks ${needed}")
    endif()
endforeach()
foreach(link IN ITEMS "${DATADIR}/sounds" "${DATADIR}/Art" "${DATADIR}/QuestionTable.bytes")
    if(IS_SYMLINK "${prefix}/${link}")
        message(FATAL_ERROR "${link} is installed as a link into the build tree, not as files")
    endif()
endforeach()

# The binary's strings name neither tree (assertions, sanitizer reports and debug information
# included).
foreach(program IN ITEMS yolkara yolkara-import)
    foreach(tree IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${tree}")
        file(STRINGS "${prefix}/${BINDIR}/${program}" hits REGEX "${pattern}")
        if(SANITIZED)
            # AddressSanitizer records where each global lives as the compiler was given the
            # source (an absolute path without ccache's base folder), and gcc's prefix map does
            # not reach that record. A bare source or header path is that record; any other
            # string naming the tree is still a fault.
            list(FILTER hits EXCLUDE REGEX "${pattern}/[^ ;]*\\.(cpp|h)$")
        endif()
        if(hits)
            list(SUBLIST hits 0 3 hits)
            message(FATAL_ERROR "${BINDIR}/${program} names ${tree}:\n${hits}")
        endif()
    endforeach()
endforeach()

# The copy is what runs; the prefix it was installed to is gone.
set(moved "${WORK}/elsewhere/yolkara")
file(MAKE_DIRECTORY "${WORK}/elsewhere")
file(COPY "${prefix}/" DESTINATION "${moved}")
file(REMOVE_RECURSE "${prefix}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(clean_env "${CMAKE_COMMAND}" -E env --unset=YK_CONTENT_ROOT --unset=YK_QUESTION_CACHE SDL_AUDIODRIVER=dummy
              ALSOFT_DRIVERS=null)
execute_process(COMMAND ${clean_env} "${moved}/${BINDIR}/yolkara" --headless --stage 3 1 1 --autoplay=win --summary
                        --seed 11
                WORKING_DIRECTORY "${WORK}/cwd" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"result\":\"success\",.*\"correctCount\":20,")
    message(FATAL_ERROR "the moved game did not win its stage (${rc}):\n${out}\n${err}")
endif()
message(STATUS "moved install: ${out}")

# Without its data folder it refuses to start and says where it looked.
file(RENAME "${moved}/${DATADIR}" "${WORK}/elsewhere/data-aside")
execute_process(COMMAND ${clean_env} "${moved}/${BINDIR}/yolkara" --headless --frames 1
                WORKING_DIRECTORY "${WORK}/cwd" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "content folder ${moved}/${DATADIR}/sounds is missing")
    message(FATAL_ERROR "without its data the moved game should refuse to start (${rc}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
