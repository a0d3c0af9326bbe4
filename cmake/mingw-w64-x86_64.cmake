# Cross-compiling for Windows x64 with Debian's mingw-w64 (posix threads),
# against the prefix that scripts/windows-deps.sh fills: libraries and headers
# in it, Qt in its qt/ folder, the host's Qt for moc and the other tools.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)

# The prefix: named by the environment while the script builds it, else the
# link the script leaves in the user's cache folder.
if(DEFINED ENV{QUILLMERE_WIN64_PREFIX})
  set(QUILLMERE_WIN64_PREFIX "$ENV{QUILLMERE_WIN64_PREFIX}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(QUILLMERE_WIN64_PREFIX "$ENV{XDG_CACHE_HOME}/quillmere/win64")
else()
  set(QUILLMERE_WIN64_PREFIX "$ENV{HOME}/.cache/quillmere/win64")
endif()
get_filename_component(QUILLMERE_WIN64_PREFIX "${QUILLMERE_WIN64_PREFIX}" REALPATH)
if(NOT IS_DIRECTORY "${QUILLMERE_WIN64_PREFIX}")
  message(FATAL_ERROR "No Windows dependencies at ${QUILLMERE_WIN64_PREFIX}: run scripts/windows-deps.sh")
endif()
# Try-compiles see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMERE_WIN64_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${QUILLMERE_WIN64_PREFIX}" "${QUILLMERE_WIN64_PREFIX}/qt" /usr/${mingw_host})
set(CMAKE_PREFIX_PATH "${QUILLMERE_WIN64_PREFIX}" "${QUILLMERE_WIN64_PREFIX}/qt")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files.
set(ENV{PKG_CONFIG_LIBDIR} "${QUILLMERE_WIN64_PREFIX}/lib/pkgconfig:/usr/${mingw_host}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt's tools (moc, uic, rcc) run on this machine: Debian's own Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Where the programs find their DLLs under Wine.
set(QUILLMERE_WIN64_DLL_DIRS "${QUILLMERE_WIN64_PREFIX}/bin" "${QUILLMERE_WIN64_PREFIX}/qt/bin")
