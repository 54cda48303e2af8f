yk_program(yolkara SOURCES yolkara_main.cpp DemoUi.cpp GameContent.cpp
           DEPS app_cli engine_core engine_async engine_ui engine_anim engine_audio engine_assets engine_props
                engine_platform framework_runtime framework_utilities game_content game_stage game_scene engine_data
                nlohmann_json::nlohmann_json SDL2::SDL2)

if(YK_BUILD_TESTS)
    # The program as a user starts it: help, a bad option, a headless run, a window on the dummy
    # video driver, and the UI demo's screenshot.
    add_test(NAME yolkara.Help COMMAND yolkara --help)
    set_tests_properties(yolkara.Help PROPERTIES PASS_REGULAR_EXPRESSION "--headless")
    add_test(NAME yolkara.BadOptionExitsWithUsageHint COMMAND yolkara --frames ten)
    set_tests_properties(yolkara.BadOptionExitsWithUsageHint PROPERTIES WILL_FAIL TRUE)
    add_test(NAME yolkara.HeadlessFrames COMMAND yolkara --headless --frames 120)
    add_test(NAME yolkara.WindowOnDummyVideo COMMAND yolkara --frames 5)
    set_tests_properties(yolkara.WindowOnDummyVideo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
    add_test(NAME yolkara.DemoUiScreenshot
             COMMAND yolkara --demo ui --headless --screenshot demo-ui.png --at 1 --screenshot demo-ui-start.png)
    set_tests_properties(yolkara.DemoUiScreenshot PROPERTIES
                         PASS_REGULAR_EXPRESSION "wrote demo-ui-start.png.*wrote demo-ui.png"
                         ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
    add_test(NAME yolkara.ScreenshotAfterTheRunFails COMMAND yolkara --headless --frames 10 --screenshot late.png --at 5)
    set_tests_properties(yolkara.ScreenshotAfterTheRunFails PROPERTIES WILL_FAIL TRUE)
endif()

if(YK_BUILD_TESTS)
    # The stage preview: the same seed gives the same boards; a choice out of range is refused.
    add_test(NAME yolkara.DumpBoardsIsRepeatable
             COMMAND "${CMAKE_COMMAND}" -DGAME=$<TARGET_FILE:yolkara> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/dump
                     -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/CheckDumpBoards.cmake")
    add_test(NAME yolkara.DumpBoardsRefusesAGradeOutOfRange COMMAND yolkara --dump-boards 7 1 1)
    set_tests_properties(yolkara.DumpBoardsRefusesAGradeOutOfRange PROPERTIES WILL_FAIL TRUE)
    add_test(NAME yolkara.RefusesToStartWithoutItsQuestions
             COMMAND yolkara --headless --frames 1 --questions ${CMAKE_CURRENT_BINARY_DIR}/no-such-cache.bytes)
    set_tests_properties(yolkara.RefusesToStartWithoutItsQuestions PROPERTIES WILL_FAIL TRUE)
endif()
