# The school service: the game's requests, the admin command line and its end-to-end tests.
yk_program(yolkara-school SOURCES yolkara_school_main.cpp DEPS school_admin)
