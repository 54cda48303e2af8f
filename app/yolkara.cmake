yk_program(yolkara SOURCES yolkara_main.cpp DEPS app_cli engine_core engine_async engine_platform SDL2::SDL2)
