# Windows x64 with Debian's MinGW-w64, posix threads (std::thread, std::mutex).
# The libraries come from scripts/build-windows-deps.sh: TRIVANE_WINDOWS_DEPS,
# else windows-deps beside the project. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRIVANE_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRIVANE_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIVANE_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIVANE_MINGW_HOST}-windres)

if(NOT TRIVANE_WINDOWS_DEPS)
  if(DEFINED ENV{TRIVANE_WINDOWS_DEPS})
    set(TRIVANE_WINDOWS_DEPS "$ENV{TRIVANE_WINDOWS_DEPS}")
  else()
    get_filename_component(TRIVANE_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../windows-deps" ABSOLUTE)
  endif()
endif()
# try_compile projects see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRIVANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH "${TRIVANE_WINDOWS_DEPS}/prefix" /usr/${TRIVANE_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib linked in too.
set(ZLIB_USE_STATIC_LIBS ON)
# pkg-config sees only the Windows libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${TRIVANE_WINDOWS_DEPS}/prefix/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# libgcc, libstdc++ and winpthread linked in: the DLL and the EXE need nothing
# but Windows itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

find_program(TRIVANE_WINE wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TRIVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TRIVANE_WINE}")
endif()
