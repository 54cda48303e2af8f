# The school service: the game's requests, the admin command line and its end-to-end tests.
yk_program(yolkara-school SOURCES yolkara_school_main.cpp DEPS school_admin)
install(TARGETS yolkara-school RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The game's session tests sign in to a live service: it is built with them, also where only the
# threaded tests are built (the ThreadSanitizer preset).
if(TARGET game_server_tests)
    add_dependencies(game_server_tests yolkara-school)
endif()

if(YK_BUILD_TESTS)
    add_test(NAME yolkara-school.Help COMMAND yolkara-school --help)
    set_tests_properties(yolkara-school.Help PROPERTIES PASS_REGULAR_EXPRESSION "import-pupils SCHOOL CSV")
    # A live service on 127.0.0.1 driven with curl, on each backend; PostgreSQL on the run's own
    # throwaway cluster.
    set(school_e2e "${CMAKE_SOURCE_DIR}/school/tests/service_e2e.py")
    add_test(NAME yolkara-school.EndToEnd.Sqlite COMMAND ${YK_PYTHON3} ${school_e2e} $<TARGET_FILE:yolkara-school> sqlite)
    add_test(NAME yolkara-school.EndToEnd.Postgres
             COMMAND ${YK_PYTHON3} ${school_e2e} $<TARGET_FILE:yolkara-school> postgres ${YK_SCHOOL_PG_DIR})
    set_tests_properties(yolkara-school.EndToEnd.Sqlite yolkara-school.EndToEnd.Postgres PROPERTIES
                         TIMEOUT 300 PASS_REGULAR_EXPRESSION "[0-9]+ passed, 0 failed")
    set_tests_properties(yolkara-school.EndToEnd.Postgres PROPERTIES FIXTURES_REQUIRED school_pg
                         SKIP_REGULAR_EXPRESSION "SKIP: PostgreSQL")
    # The teacher's page in headless Chromium through chromedriver, against a live service on
    # 127.0.0.1 with a temporary database.
    add_test(NAME yolkara-school.TeacherPageInBrowser
             COMMAND ${YK_PYTHON3} ${CMAKE_SOURCE_DIR}/school/tests/teacher_browser.py $<TARGET_FILE:yolkara-school>)
    set_tests_properties(yolkara-school.TeacherPageInBrowser PROPERTIES TIMEOUT 300
                         PASS_REGULAR_EXPRESSION "[0-9]+ passed, 0 failed")
endif()
