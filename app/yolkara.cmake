yk_program(yolkara SOURCES yolkara_main.cpp DemoUi.cpp
           DEPS app_cli app_game engine_core engine_async engine_ui engine_anim engine_audio engine_assets engine_props
                engine_platform framework_runtime framework_services framework_utilities game_content game_stage game_scene
                game_server engine_data
                nlohmann_json::nlohmann_json SDL2::SDL2)

# The game's data: in the build tree as links beside bin/ (so the built game runs in place), and
# installed as files under the prefix (FHS: bin/yolkara, share/yolkara/).
set(yk_game_data "${CMAKE_BINARY_DIR}/bin/${YK_DATA_FROM_BIN}")
cmake_path(NORMAL_PATH yk_game_data)
file(MAKE_DIRECTORY "${yk_game_data}")
foreach(link IN ITEMS "sounds=${CMAKE_SOURCE_DIR}/content/sounds" "Art=${CMAKE_BINARY_DIR}/resources/Art"
                      "QuestionTable.bytes=${YK_QUESTION_CACHE}")
    string(REPLACE "=" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 target)
    if(NOT IS_SYMLINK "${yk_game_data}/${name}")
        file(CREATE_LINK "${target}" "${yk_game_data}/${name}" SYMBOLIC)
    endif()
endforeach()
add_dependencies(yolkara yk_art question_cache)

install(TARGETS yolkara RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/sounds/" DESTINATION "${YK_INSTALL_DATADIR}/sounds"
        FILES_MATCHING PATTERN "*.sound")
install(DIRECTORY "${CMAKE_BINARY_DIR}/resources/Art/" DESTINATION "${YK_INSTALL_DATADIR}/Art"
        FILES_MATCHING PATTERN "*.png")
install(FILES "${YK_QUESTION_CACHE}" DESTINATION "${YK_INSTALL_DATADIR}")

if(YK_BUILD_TESTS)
    # The installed game is whole and relocatable: installed into a temporary prefix, it names no
    # path of the source or build tree, and a copy of the prefix placed elsewhere wins a stage.
    add_test(NAME yolkara.InstalledGameRunsFromAMovedPrefix
             COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-test -DBINDIR=${CMAKE_INSTALL_BINDIR}
                     -DDATADIR=${YK_INSTALL_DATADIR} -DSANITIZED=${YK_SANITIZE}
                     -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/InstallRelocates.cmake")
    set_tests_properties(yolkara.InstalledGameRunsFromAMovedPrefix PROPERTIES TIMEOUT 300)
endif()

if(YK_BUILD_TESTS)
    # The program as a user starts it: help, a bad option, a headless run, a window on the dummy
    # video driver, and the UI demo's screenshot.
    add_test(NAME yolkara.Help COMMAND yolkara --help)
    set_tests_properties(yolkara.Help PROPERTIES PASS_REGULAR_EXPRESSION "--headless")
    yk_expect_failure(NAME yolkara.BadOptionExitsWithUsageHint EXIT_CODE 2
                      EXPECT "--frames: 'ten' is not a whole number.*Try 'yolkara --help'"
                      COMMAND yolkara --frames ten)
    add_test(NAME yolkara.HeadlessFrames COMMAND yolkara --headless --frames 120)
    add_test(NAME yolkara.WindowOnDummyVideo COMMAND yolkara --frames 5)
    set_tests_properties(yolkara.WindowOnDummyVideo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
    add_test(NAME yolkara.DemoUiScreenshot
             COMMAND yolkara --demo ui --headless --screenshot demo-ui.png --at 1 --screenshot demo-ui-start.png)
    set_tests_properties(yolkara.DemoUiScreenshot PROPERTIES
                         PASS_REGULAR_EXPRESSION "wrote demo-ui-start.png.*wrote demo-ui.png"
                         ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
    add_test(NAME yolkara.DemoFrameworkScreenshot
             COMMAND yolkara --demo framework --headless --screenshot demo-framework.png --at 1)
    set_tests_properties(yolkara.DemoFrameworkScreenshot PROPERTIES PASS_REGULAR_EXPRESSION "wrote demo-framework.png"
                         ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
    yk_expect_failure(NAME yolkara.ScreenshotAfterTheRunFails EXIT_CODE 1
                      EXPECT "the run ended before every screenshot's time"
                      COMMAND yolkara --headless --frames 10 --screenshot late.png --at 5)
    yk_expect_failure(NAME yolkara.ScreenshotThatCannotBeWrittenFails EXIT_CODE 1
                      EXPECT "No space left on device"
                      COMMAND yolkara --headless --frames 3 --screenshot /dev/full)
endif()

if(YK_BUILD_TESTS)
    # The stage preview: the same seed gives the same boards; a choice out of range is refused.
    add_test(NAME yolkara.DumpBoardsIsRepeatable
             COMMAND "${CMAKE_COMMAND}" -DGAME=$<TARGET_FILE:yolkara> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/dump
                     -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/CheckDumpBoards.cmake")
    yk_expect_failure(NAME yolkara.DumpBoardsRefusesAGradeOutOfRange EXIT_CODE 2
                      EXPECT "--dump-boards: GRADE '7' is out of range \\(3 to 6\\)"
                      COMMAND yolkara --dump-boards 7 1 1)
    yk_expect_failure(NAME yolkara.RefusesToStartWithoutItsQuestions EXIT_CODE 1
                      EXPECT "the question cache [^ ]*/no-such-cache\\.bytes is missing"
                      COMMAND yolkara --headless --frames 1 --questions ${CMAKE_CURRENT_BINARY_DIR}/no-such-cache.bytes)
endif()

if(YK_BUILD_TESTS)
    # A whole sub-stage from the command line, played by the bot: a win on the first and on the
    # last sub-stage, and an idle pupil running out of time.
    add_test(NAME yolkara.StageWonByTheBotFirstSubStage
             COMMAND yolkara --headless --stage 3 1 1 --autoplay=win --summary --seed 11)
    set_tests_properties(yolkara.StageWonByTheBotFirstSubStage PROPERTIES
                         PASS_REGULAR_EXPRESSION "\"result\":\"success\",.*\"correctCount\":20,.*\"stars\":3,\"nextUnlocked\":true")
    add_test(NAME yolkara.StageWonByTheBotLastSubStage
             COMMAND yolkara --headless --stage 6 6 9 --autoplay=win --summary --seed 12)
    set_tests_properties(yolkara.StageWonByTheBotLastSubStage PROPERTIES
                         PASS_REGULAR_EXPRESSION "\"result\":\"success\",.*\"stars\":3,\"nextUnlocked\":false")
    # 300 s of play after the 7 s countdown and the opening: at least 18 420 frames.
    add_test(NAME yolkara.IdleStageTimesOut COMMAND yolkara --headless --stage 3 1 1 --autoplay=idle --summary --seed 13)
    set_tests_properties(yolkara.IdleStageTimesOut PROPERTIES
                         PASS_REGULAR_EXPRESSION
                         "\"result\":\"timeout\",\"score\":0,.*\"timeLeft\":0.0,\"stars\":0,.*\"frames\":(18[4-9][0-9][0-9]|19[0-9][0-9][0-9])}")
    add_test(NAME yolkara.WrongTapsScoreNothing
             COMMAND yolkara --headless --stage 4 2 5 --autoplay=miss --summary --seed 14 --seconds 60)
    set_tests_properties(yolkara.WrongTapsScoreNothing PROPERTIES
                         PASS_REGULAR_EXPRESSION "\"result\":\"unfinished\",\"score\":0,\"correctCount\":0,")
    # Items pressed at a chosen moment: both taken once the countdown is over.
    add_test(NAME yolkara.ItemsPressedAtAChosenMoment
             COMMAND yolkara --headless --stage 3 1 1 --autoplay=idle --item hint@1 --item stop@10 --summary
                     --seed 16 --seconds 20)
    set_tests_properties(yolkara.ItemsPressedAtAChosenMoment PROPERTIES PASS_REGULAR_EXPRESSION "\"itemsUsed\":2,")
    # Leaving from the result panel ends the program and the summary keeps the round's result.
    add_test(NAME yolkara.ExitFromTheResultPanelKeepsTheResult
             COMMAND yolkara --headless --stage 3 1 1 --autoplay=win --then exit --summary --seed 17)
    set_tests_properties(yolkara.ExitFromTheResultPanelKeepsTheResult PROPERTIES
                         PASS_REGULAR_EXPRESSION "\"result\":\"success\",.*\"stars\":3")
    add_test(NAME yolkara.StageInAWindowOnDummyVideo
             COMMAND yolkara --stage 5 1 2 --autoplay --frames 30)
    set_tests_properties(yolkara.StageInAWindowOnDummyVideo PROPERTIES
                         ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
    # The shipped start: the splash, then the lobby, through which a guest bot plays a round.
    add_test(NAME yolkara.PlainStartShowsTheSplashThenTheSignIn COMMAND yolkara --headless --frames 20 --summary)
    set_tests_properties(yolkara.PlainStartShowsTheSplashThenTheSignIn PROPERTIES
                         PASS_REGULAR_EXPRESSION "\"screen\":\"splash\"")
    add_test(NAME yolkara.PlainStartReachesTheSignIn COMMAND yolkara --headless --frames 240 --summary)
    set_tests_properties(yolkara.PlainStartReachesTheSignIn PROPERTIES PASS_REGULAR_EXPRESSION "\"screen\":\"login\"")
    add_test(NAME yolkara.GuestVisitFromTheSplash
             COMMAND yolkara --headless --guest --pick 4 2 1 --autoplay=win --then exit --summary --seed 18)
    set_tests_properties(yolkara.GuestVisitFromTheSplash PROPERTIES
                         PASS_REGULAR_EXPRESSION
                         "\"result\":\"success\",.*\"screen\":\"substage\",\"catalogue\":\\[{\"subStage\":1,\"locked\":false,\"stars\":3},{\"subStage\":2,\"locked\":false,\"stars\":0},{\"subStage\":3,\"locked\":true")
    foreach(answer ok cancel)
        add_test(NAME yolkara.GuestVisitWithTheTutorial_${answer}
                 COMMAND yolkara --headless --guest --tutorial=${answer} --pick 3 1 1 --autoplay=win --then exit --summary
                         --seed 19)
        set_tests_properties(yolkara.GuestVisitWithTheTutorial_${answer} PROPERTIES TIMEOUT 120
                             PASS_REGULAR_EXPRESSION "\"result\":\"success\",.*\"screen\":\"substage\"")
    endforeach()
    add_test(NAME yolkara.StageScreenshot
             COMMAND yolkara --headless --stage 3 1 1 --autoplay --seed 15 --screenshot stage-play.png --at 12)
    set_tests_properties(yolkara.StageScreenshot PROPERTIES PASS_REGULAR_EXPRESSION "wrote stage-play.png")
endif()
