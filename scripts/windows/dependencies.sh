# The Windows build's libraries, each built from its Debian source into one
# prefix ($prefix) with the MinGW-w64 toolchain. Sourced by
# scripts/build-windows.sh, which sets root, sources (the unpacked trees),
# prefix, work and jobs; a change here makes a new prefix (the cache key
# covers this file).

toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix"
           -DCMAKE_BUILD_TYPE=Release -Wno-dev)
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
ar=x86_64-w64-mingw32-ar

cmake_dependency() {  # NAME SOURCE-FOLDER CMAKE-OPTIONS...
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$work/$name" "${toolchain[@]}" "$@" >"$work/$name.log" 2>&1
  cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1
}

build_glfw3() {
  cmake_dependency glfw3 "$sources/glfw3" -DBUILD_SHARED_LIBS=OFF -DGLFW_BUILD_EXAMPLES=OFF \
    -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

build_glew() {
  cmake_dependency glew "$sources/glew/build/cmake" -DBUILD_UTILS=OFF -DBUILD_SHARED_LIBS=OFF
}

# A DLL (LGPL) with the compiler's runtime inside it: nothing else to ship.
build_openal-soft() {
  cmake_dependency openal-soft "$sources/openal-soft" -DCMAKE_SHARED_LINKER_FLAGS=-static \
    -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF \
    -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF \
    -DALSOFT_INSTALL_UTILS=OFF
}

build_freealut() {
  cmake_dependency freealut "$sources/freealut" -DCMAKE_SHARED_LINKER_FLAGS=-static -DBUILD_STATIC=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTS=OFF -DOPENAL_INCLUDE_DIR="$prefix/include" \
    -DOPENAL_LIB="$prefix/lib/libOpenAL32.dll.a"
}

# zlib itself comes from Debian's libz-mingw-w64-dev; Assimp needs the zip
# reader of its contrib folder, which Debian ships as libminizip.
build_zlib() {
  local minizip=$sources/zlib/contrib/minizip
  mkdir -p "$work/minizip" "$prefix/include/minizip" "$prefix/lib/pkgconfig"
  for file in unzip ioapi; do "$cc" -O2 -c "$minizip/$file.c" -o "$work/minizip/$file.o"; done
  "$ar" rcs "$prefix/lib/libminizip.a" "$work/minizip/unzip.o" "$work/minizip/ioapi.o"
  cp "$minizip/unzip.h" "$minizip/ioapi.h" "$minizip/crypt.h" "$prefix/include/minizip/"
  printf 'Name: minizip\nDescription: zip reading\nVersion: 1.2.13\nLibs: -L%s -lminizip -lz\nCflags: -I%s\n' \
    "$prefix/lib" "$prefix/include/minizip" >"$prefix/lib/pkgconfig/minizip.pc"
}

# Debian's own patches that make Assimp use the system's stb and utf8cpp (the
# archive's source has their bundled copies removed); only the importers the
# demo reads, no exporters, no tools.
build_assimp() {
  local patches=$sources/assimp-debian/patches
  for patch in use-system-stb_image use-system-utf8cpp; do
    patch -s -N -d "$sources/assimp" -p1 <"$patches/$patch.patch"
  done
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" cmake_dependency assimp "$sources/assimp" -DBUILD_SHARED_LIBS=OFF \
    -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_COLLADA_IMPORTER=ON \
    -DASSIMP_BUILD_X_IMPORTER=ON -DASSIMP_BUILD_OBJ_IMPORTER=ON -DASSIMP_NO_EXPORT=ON \
    -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF \
    -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF \
    "-DCMAKE_CXX_FLAGS=-I$prefix/include/utf8cpp -I$prefix/include/stb"
}

build_assimp-debian() { :; }  # patches only, applied by build_assimp

# The GUI and its GLFW and OpenGL 3 back ends (which the demo compiles itself).
build_imgui() {
  local imgui=$sources/imgui
  mkdir -p "$work/imgui" "$prefix/include/imgui/backends"
  for file in imgui imgui_draw imgui_tables imgui_widgets; do
    "$cxx" -O2 -w -c "$imgui/$file.cpp" -o "$work/imgui/$file.o"
  done
  "$ar" rcs "$prefix/lib/libimgui.a" "$work"/imgui/*.o
  cp "$imgui"/imgui.h "$imgui"/imconfig.h "$imgui"/imgui_internal.h "$imgui"/imstb_*.h "$prefix/include/imgui/"
  cp "$imgui"/backends/imgui_impl_glfw.* "$imgui"/backends/imgui_impl_opengl3* "$prefix/include/imgui/backends/"
}

build_googletest() {
  cmake_dependency googletest "$sources/googletest" -DBUILD_SHARED_LIBS=OFF
}

# Header-only libraries from Debian's own packages, their code compiled once.
build_headers() {
  mkdir -p "$prefix/include" "$prefix/lib"
  cp -r /usr/include/stb /usr/include/utf8cpp /usr/include/glm "$prefix/include/"
  "$cc" -O2 -w -I"$prefix/include/stb" -c "$root/cmake/stb_implementations.c" -o "$work/stb.o"
  "$ar" rcs "$prefix/lib/libstb.a" "$work/stb.o"
}
