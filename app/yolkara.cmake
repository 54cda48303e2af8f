yk_program(yolkara SOURCES yolkara_main.cpp DEPS app_cli engine_core engine_async engine_platform SDL2::SDL2)

if(YK_BUILD_TESTS)
    # The program as a user starts it: help, a bad option, a headless run, a window on the dummy
    # video driver.
    add_test(NAME yolkara.Help COMMAND yolkara --help)
    set_tests_properties(yolkara.Help PROPERTIES PASS_REGULAR_EXPRESSION "--headless")
    add_test(NAME yolkara.BadOptionExitsWithUsageHint COMMAND yolkara --frames ten)
    set_tests_properties(yolkara.BadOptionExitsWithUsageHint PROPERTIES WILL_FAIL TRUE)
    add_test(NAME yolkara.HeadlessFrames COMMAND yolkara --headless --frames 120)
    add_test(NAME yolkara.WindowOnDummyVideo COMMAND yolkara --frames 5)
    set_tests_properties(yolkara.WindowOnDummyVideo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()
