# The browser build (emcmake): SDL2 and Bullet from $BADGETRAIL_WEB_DEPS (built by
# scripts/web-deps.sh), header-only libraries through a folder holding only them, and the
# compile options every source needs there. Included before anything looks for a package.
set(BADGETRAIL_WEB_DEPS "${PROJECT_BINARY_DIR}/deps" CACHE PATH "SDL2 and Bullet built with emcc")
set(_deps "${BADGETRAIL_WEB_DEPS}")
foreach(lib libSDL2.a libBullet.a)
  if(NOT EXISTS "${_deps}/lib/${lib}")
    message(FATAL_ERROR "${_deps}/lib/${lib} is missing: run scripts/web-deps.sh (or scripts/web.sh)")
  endif()
endforeach()

# Without it every throw aborts and no catch runs.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Optimised across the whole program at link time: about 1% smaller once compressed, and the
# download is the page's budget.
add_compile_options(-flto)
add_link_options(-flto)

# The system's include folder would bring the host's C library headers: link in only these.
set(_hostinc "${PROJECT_BINARY_DIR}/hostinc")
file(MAKE_DIRECTORY "${_hostinc}")
foreach(dir nlohmann stb)
  if(NOT EXISTS "${_hostinc}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_hostinc}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_hostinc}")

# pkg-config files naming the archives by full path: the toolchain searches only its own root.
set(_pc "${PROJECT_BINARY_DIR}/pkgconfig")
file(WRITE "${_pc}/sdl2.pc"
  "Name: sdl2\nDescription: SDL2 built with emcc\nVersion: 2.26\n"
  "Cflags: -I${_deps}/include -I${_deps}/include/SDL2\nLibs: ${_deps}/lib/libSDL2.a\n")
file(WRITE "${_pc}/bullet.pc"
  "Name: bullet\nDescription: Bullet built with emcc\nVersion: 3.24\n"
  "Cflags: -I${_deps}/include/bullet\nLibs: ${_deps}/lib/libBullet.a\n")
# WebGL 2 and its EGL come with emscripten itself.
foreach(name egl glesv2)
  file(WRITE "${_pc}/${name}.pc" "Name: ${name}\nDescription: WebGL 2 through emscripten\nVersion: 3.0\nCflags:\nLibs:\n")
endforeach()
set(ENV{PKG_CONFIG_PATH} "${_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${_pc}")

# stb's PNG writer, compiled here (Debian's libstb is a host library).
add_library(btwebstb STATIC "${PROJECT_SOURCE_DIR}/src/app/web/StbImageWrite.cpp")
target_include_directories(btwebstb PRIVATE "${_hostinc}")
set(BT_STB_LIB btwebstb CACHE STRING "stb for the browser build" FORCE)

# The engine links its parts module whole; wasm-ld knows the flags, CMake's platform file
# does not declare them.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive <LIBRARY> -Wl,--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# This emcc's libc++ has only the experimental coroutines, which clang marks deprecated; the
# native g++ and clang builds keep warnings as errors, the browser build reports them.
add_compile_options(-Wno-deprecated-experimental-coroutine)
set(BADGETRAIL_WERROR OFF CACHE BOOL "Treat warnings in the project's own code as errors" FORCE)
