# The libraries of a Windows build, built from their Debian sources into one
# prefix by scripts/build-windows.sh, under the names the Linux build gets
# from pkg-config: the code links the same targets on both systems.
set(MOATLIGHT_WINDOWS_PREFIX "$ENV{MOATLIGHT_WINDOWS_PREFIX}" CACHE PATH "The prefix of the Windows build's libraries")
if(NOT EXISTS "${MOATLIGHT_WINDOWS_PREFIX}/include/GL/glew.h")
  message(FATAL_ERROR "No Windows libraries in '${MOATLIGHT_WINDOWS_PREFIX}': build with scripts/build-windows.sh")
endif()
set(prefix ${MOATLIGHT_WINDOWS_PREFIX})

function(moatlight_windows_library name)
  cmake_parse_arguments(PARSE_ARGV 1 library "" "" "INCLUDES;LIBRARIES;DEFINITIONS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${library_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${library_LIBRARIES}"
    INTERFACE_COMPILE_DEFINITIONS "${library_DEFINITIONS}")
endfunction()

find_package(Threads REQUIRED)
moatlight_windows_library(OpenGL::OpenGL LIBRARIES opengl32)
moatlight_windows_library(PkgConfig::GLEW INCLUDES ${prefix}/include LIBRARIES ${prefix}/lib/libglew32.a opengl32
  DEFINITIONS GLEW_STATIC)
moatlight_windows_library(PkgConfig::GLU LIBRARIES glu32)
moatlight_windows_library(PkgConfig::STB INCLUDES ${prefix}/include/stb LIBRARIES ${prefix}/lib/libstb.a)
moatlight_windows_library(glfw INCLUDES ${prefix}/include LIBRARIES ${prefix}/lib/libglfw3.a gdi32)
moatlight_windows_library(PkgConfig::ASSIMP INCLUDES ${prefix}/include
  LIBRARIES ${prefix}/lib/libassimp.a ${prefix}/lib/libminizip.a /usr/x86_64-w64-mingw32/lib/libz.a)
# OpenAL Soft and freealut are LGPL: linked as the DLLs that ship beside the program.
moatlight_windows_library(PkgConfig::OPENAL INCLUDES ${prefix}/include LIBRARIES ${prefix}/lib/libOpenAL32.dll.a)
moatlight_windows_library(PkgConfig::ALUT INCLUDES ${prefix}/include LIBRARIES ${prefix}/lib/libalut.dll)
moatlight_windows_library(PkgConfig::IMGUI INCLUDES ${prefix}/include/imgui LIBRARIES ${prefix}/lib/libimgui.a
  PkgConfig::STB)
set(IMGUI_INCLUDEDIR ${prefix}/include/imgui)
# Header-only, the same files on both systems: Debian's, copied beside the
# build so that no other header of /usr/include is seen.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/header-only)
moatlight_windows_library(nlohmann_json::nlohmann_json INCLUDES ${CMAKE_BINARY_DIR}/header-only)
set(MOATLIGHT_IMGUI_BACKENDS ${prefix}/include/imgui/backends)
set(GTest_DIR ${prefix}/lib/cmake/GTest)
