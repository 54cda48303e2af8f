# The content tool: question workbook → checked binary question cache.
yk_program(yolkara-import SOURCES yolkara_import_main.cpp
           DEPS game_content engine_data engine_core framework_utilities nlohmann_json::nlohmann_json)
install(TARGETS yolkara-import RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

if(YK_BUILD_TESTS)
    add_test(NAME yolkara-import.Help COMMAND yolkara-import --help)
    set_tests_properties(yolkara-import.Help PROPERTIES PASS_REGULAR_EXPRESSION "--dump")
    # The shipped workbook imports without a single bad row, every stage well stocked.
    add_test(NAME yolkara-import.ShippedWorkbook
             COMMAND yolkara-import "${CMAKE_SOURCE_DIR}/content/questions.xlsx"
                     -o "${CMAKE_CURRENT_BINARY_DIR}/import-test/QuestionTable.bytes")
    set_tests_properties(yolkara-import.ShippedWorkbook PROPERTIES
        PASS_REGULAR_EXPRESSION "24 stages, every one with at least 60 questions"
        FAIL_REGULAR_EXPRESSION "row [0-9]+:")
    add_test(NAME yolkara-import.Answer COMMAND yolkara-import --answer Vf "(2)1/3 + 1/3")
    set_tests_properties(yolkara-import.Answer PROPERTIES
        PASS_REGULAR_EXPRESSION "\"answer\": {[^}]*\"IntValue1\": \\[[ \n]*2,[ \n]*3[ \n]*\\][^}]*\"Value1\": 2,")
    # Bad rows (overflowing numbers among them) and bad sheets: every fault named, the old cache kept.
    foreach(fixture checker_rows checker_sheets)
        add_test(NAME yolkara-import.Rejects_${fixture}_AndKeepsTheOldCache
                 COMMAND "${CMAKE_COMMAND}" -DTOOL=$<TARGET_FILE:yolkara-import>
                         -DWORKBOOK=${CMAKE_SOURCE_DIR}/game/content/testdata/${fixture}.xlsx
                         -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/tests/${fixture}.expected
                         -DCACHE=${CMAKE_CURRENT_BINARY_DIR}/import-test/${fixture}.bytes
                         -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/ImportRejects.cmake")
    endforeach()
    add_test(NAME yolkara-import.CommandLine
             COMMAND "${CMAKE_COMMAND}" -DTOOL=$<TARGET_FILE:yolkara-import>
                     -DDIR=${CMAKE_CURRENT_BINARY_DIR}/import-test/command-line
                     -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/ImportCommandLine.cmake")
    add_test(NAME yolkara-import.MissingCache COMMAND yolkara-import --dump "${CMAKE_CURRENT_BINARY_DIR}/no-such.bytes")
    set_tests_properties(yolkara-import.MissingCache PROPERTIES PASS_REGULAR_EXPRESSION "no-such.bytes is missing")
endif()

if(YK_BUILD_TESTS)
    # Directories, endless devices, unreadable and too-small caches: refused with the file and the
    # reason by both programs, and never a hang.
    add_test(NAME yolkara.UnusableFilesAreRefusedWithTheirReason
             COMMAND "${CMAKE_COMMAND}" -DGAME=$<TARGET_FILE:yolkara> -DTOOL=$<TARGET_FILE:yolkara-import>
                     -DDIR=${CMAKE_CURRENT_BINARY_DIR}/unusable-files
                     -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/tests/four_questions.bytes
                     -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/UnusableFiles.cmake")
    set_tests_properties(yolkara.UnusableFilesAreRefusedWithTheirReason PROPERTIES TIMEOUT 300)
endif()
