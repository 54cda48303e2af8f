# Third-party libraries, all from Debian's packages (scripts/setup.sh installs them).
# Only engine/, school/, content tools and app/ link these.

if(YK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Clang's function-type check cannot lay out the split halves of a coroutine under
        # coverage instrumentation ("Cannot represent a difference across sections"); gcc has
        # no such check, so both compilers check the same.
        add_compile_options(-fno-sanitize=function)
    endif()
endif()
if(YK_SANITIZE_THREAD)
    if(YK_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot share one build: set one of "
                            "YK_SANITIZE_THREAD and YK_SANITIZE")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# Kerning of the glyph atlas is read from the font files (SDL_ttf itself sits on FreeType).
find_package(Freetype REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)
find_package(cereal CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(libzip CONFIG REQUIRED)
find_package(SQLiteCpp CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)

find_program(RSVG_CONVERT rsvg-convert)
find_program(YK_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)

if(NOT TARGET OpenAL::OpenAL)
    add_library(OpenAL::OpenAL INTERFACE IMPORTED)
    set_target_properties(OpenAL::OpenAL PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${OPENAL_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${OPENAL_LIBRARY}")
endif()
