# Outside libraries, cross-built from Debian's packages: libjpeg-turbo, libpng (on zlib,
# which Debian's libz-mingw-w64-dev gives built for both targets), GoogleTest and Google
# Benchmark. Nothing of their code is kept in the tree. They are built once per
# machine, at configure time, into a cache shared by every clone and build folder:
#   <cache>/<package>-<version>/            Debian's source, unpacked (apt-get source)
#   <cache>/<toolchain key>/<package>-<version>/   the built and installed library
# The toolchain key names the target, the compiler and its version and the build type,
# and ends with a hash of the build arguments, so a changed toolchain or argument builds
# anew beside the old. Clones that configure at the same time take turns through a lock
# file per library; a build that was cut short is redone (its stamp file is missing).
# The cache folder is $SUITE_DEP_CACHE_DIR, else ~/.cache/phx-suite-deps.

include(ProcessorCount)

if(DEFINED ENV{SUITE_DEP_CACHE_DIR} AND NOT "$ENV{SUITE_DEP_CACHE_DIR}" STREQUAL "")
  set(suite_dep_cache_default "$ENV{SUITE_DEP_CACHE_DIR}")
else()
  set(suite_dep_cache_default "$ENV{HOME}/.cache/phx-suite-deps")
endif()
set(SUITE_DEP_CACHE "${suite_dep_cache_default}" CACHE PATH "Dependency sources and builds")
file(MAKE_DIRECTORY ${SUITE_DEP_CACHE})

# suite_debian_source(<package> <out var>): unpacks Debian's source package once.
function(suite_debian_source pkg outvar)
  file(LOCK ${SUITE_DEP_CACHE}/${pkg}.source.lock GUARD FUNCTION TIMEOUT 1800)
  file(GLOB found LIST_DIRECTORIES true "${SUITE_DEP_CACHE}/${pkg}-[0-9]*")
  list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz|lock)")
  if(NOT found)
    message(STATUS "Fetching Debian source package ${pkg}")
    execute_process(COMMAND apt-get source --download-only ${pkg}
      WORKING_DIRECTORY ${SUITE_DEP_CACHE} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    file(GLOB dsc "${SUITE_DEP_CACHE}/${pkg}_*.dsc")
    if(NOT rc EQUAL 0 OR NOT dsc)
      # The newest version may not be on the machine's mirror yet (a security update
      # whose files the mirror lacks): the versions the package lists follow, newest first.
      execute_process(COMMAND apt-cache showsrc ${pkg} OUTPUT_VARIABLE listed ERROR_QUIET)
      string(REGEX MATCHALL "\nVersion: [^\n]+" versions "\n${listed}")
      list(TRANSFORM versions REPLACE "^\nVersion: " "")
      list(REMOVE_DUPLICATES versions)
      foreach(v IN LISTS versions)
        if(dsc)
          file(REMOVE ${dsc})
        endif()
        execute_process(COMMAND apt-get source --download-only ${pkg}=${v}
          WORKING_DIRECTORY ${SUITE_DEP_CACHE} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
        file(GLOB dsc "${SUITE_DEP_CACHE}/${pkg}_*.dsc")
        if(rc EQUAL 0 AND dsc)
          break()
        endif()
      endforeach()
    endif()
    if(NOT rc EQUAL 0 OR NOT dsc)
      message(FATAL_ERROR "apt-get source ${pkg} failed: run tools/setup.sh (it enables deb-src)")
    endif()
    list(GET dsc 0 dsc)
    execute_process(COMMAND dpkg-source --no-check -x ${dsc}
      WORKING_DIRECTORY ${SUITE_DEP_CACHE} RESULT_VARIABLE rc OUTPUT_QUIET)
    file(GLOB found LIST_DIRECTORIES true "${SUITE_DEP_CACHE}/${pkg}-[0-9]*")
    list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz|lock)")
  endif()
  list(GET found 0 dir)
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

# The same flags as the suite's own code would not matter to these libraries; they get
# the toolchain, a release build and the compiler cache.
ProcessorCount(suite_dep_jobs)
if(suite_dep_jobs EQUAL 0)
  set(suite_dep_jobs 2)
endif()
get_filename_component(suite_toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
set(SUITE_DEP_ARGS
  -DCMAKE_TOOLCHAIN_FILE=${suite_toolchain}
  -DCMAKE_BUILD_TYPE=Release)
if(CCACHE_PROGRAM)
  list(APPEND SUITE_DEP_ARGS
    -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
# The key hashes what decides the built code: the toolchain file's contents (not its
# path, which differs between clones), the compilers and the arguments.
file(READ ${suite_toolchain} suite_toolchain_text)
string(MD5 suite_dep_hash
  "${suite_toolchain_text};${CMAKE_CXX_COMPILER};${CMAKE_C_COMPILER}")
string(SUBSTRING ${suite_dep_hash} 0 10 suite_dep_hash)
set(SUITE_DEP_KEY
  "${SUITE_TRIPLE}-gcc${CMAKE_CXX_COMPILER_VERSION}-release-${suite_dep_hash}")

# suite_machine_dependency(<name> <source dir> <version> <out prefix var> [cmake args...])
# Builds and installs the library once into <cache>/<key>/<name>-<version>.
function(suite_machine_dependency name src version outvar)
  set(prefix ${SUITE_DEP_CACHE}/${SUITE_DEP_KEY}/${name}-${version})
  set(stamp ${prefix}/.suite-built)
  if(NOT EXISTS ${stamp})
    file(MAKE_DIRECTORY ${SUITE_DEP_CACHE}/${SUITE_DEP_KEY})
    file(LOCK ${prefix}.lock GUARD FUNCTION TIMEOUT 3600)
    if(NOT EXISTS ${stamp})
      message(STATUS "Building ${name} ${version} once for this machine into ${prefix}")
      set(work ${prefix}.build)
      file(REMOVE_RECURSE ${prefix} ${work})
      execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${src} -B ${work} -G Ninja ${SUITE_DEP_ARGS}
          -DCMAKE_INSTALL_PREFIX=${prefix} ${ARGN}
        RESULT_VARIABLE rc OUTPUT_FILE ${prefix}.log ERROR_FILE ${prefix}.log)
      if(rc EQUAL 0)
        execute_process(
          COMMAND ${CMAKE_COMMAND} --build ${work} --target install --parallel ${suite_dep_jobs}
          RESULT_VARIABLE rc OUTPUT_FILE ${prefix}.build.log ERROR_FILE ${prefix}.build.log)
      endif()
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Building ${name} failed; see ${prefix}.log and ${prefix}.build.log")
      endif()
      file(REMOVE_RECURSE ${work})
      file(TOUCH ${stamp})
    endif()
  endif()
  set(${outvar} ${prefix} PARENT_SCOPE)
endfunction()

# suite_prebuilt(<target> <prefix> LIBS ... [DEFS ...] [LINK ...]): a built library
# of the cache as an imported target.
function(suite_prebuilt target prefix)
  cmake_parse_arguments(P "" "" "LIBS;DEFS;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l IN LISTS P_LIBS)
    list(APPEND libs ${prefix}/lib/${l})
    if(NOT EXISTS ${prefix}/lib/${l})
      message(FATAL_ERROR "${prefix}/lib/${l} is missing: remove ${prefix} and configure again")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "${libs};${P_LINK}"
    INTERFACE_COMPILE_DEFINITIONS "${P_DEFS}")
endfunction()

# libjpeg-turbo, static, with its SIMD code (every target: the JPEG plug-in links it).
suite_debian_source(libjpeg-turbo JPEG_SRC)
string(REGEX MATCH "[0-9][0-9.]*$" jpeg_version ${JPEG_SRC})
suite_machine_dependency(libjpeg-turbo ${JPEG_SRC} ${jpeg_version} JPEG_PREFIX
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON)
suite_prebuilt(Suite::jpeg ${JPEG_PREFIX} LIBS libjpeg.a)

# zlib, static, from Debian's cross-built libz-mingw-w64-dev (tools/setup.sh installs it),
# and libpng on it, static, with its SSE2 filters (every target: the PNG plug-in links
# them). The zlib version is part of libpng's folder name: a new zlib builds it anew.
set(ZLIB_ROOT /usr/${SUITE_TRIPLE})
if(NOT EXISTS ${ZLIB_ROOT}/lib/libz.a OR NOT EXISTS ${ZLIB_ROOT}/include/zlib.h)
  message(FATAL_ERROR "${ZLIB_ROOT}/lib/libz.a is missing: run tools/setup.sh (libz-mingw-w64-dev)")
endif()
file(STRINGS ${ZLIB_ROOT}/include/zlib.h zlib_version REGEX "#define ZLIB_VERSION ")
string(REGEX MATCH "[0-9][0-9.]*" zlib_version "${zlib_version}")
add_library(Suite::zlib INTERFACE IMPORTED GLOBAL)
set_target_properties(Suite::zlib PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ZLIB_ROOT}/include
  INTERFACE_LINK_LIBRARIES ${ZLIB_ROOT}/lib/libz.a)
suite_debian_source(libpng1.6 PNG_SRC)
string(REGEX MATCH "[0-9][0-9.]*$" png_version ${PNG_SRC})
suite_machine_dependency(libpng ${PNG_SRC} ${png_version}-zlib${zlib_version} PNG_PREFIX
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  -DZLIB_LIBRARY=${ZLIB_ROOT}/lib/libz.a -DZLIB_INCLUDE_DIR=${ZLIB_ROOT}/include
  -DCMAKE_INSTALL_LIBDIR=lib)
suite_prebuilt(Suite::png ${PNG_PREFIX} LIBS libpng16.a LINK Suite::zlib)

if(SUITE_32BIT)
  # The 32-bit check builds no test program; the names exist so that test programs
  # can be configured there.
  add_library(suite_no_gtest INTERFACE)
  foreach(t gtest gmock gtest_main gmock_main)
    add_library(GTest::${t} ALIAS suite_no_gtest)
  endforeach()
  return()
endif()

# GoogleTest and GoogleMock, from Debian's googletest package.
set(GTEST_SRC /usr/src/googletest)
file(STRINGS ${GTEST_SRC}/CMakeLists.txt gtest_version REGEX "GOOGLETEST_VERSION [0-9]")
string(REGEX MATCH "[0-9][0-9.]*" gtest_version "${gtest_version}")
suite_machine_dependency(googletest ${GTEST_SRC} ${gtest_version} GTEST_PREFIX
  -Dgtest_force_shared_crt=ON -DINSTALL_GTEST=ON -DCMAKE_INSTALL_LIBDIR=lib)
suite_prebuilt(GTest::gtest ${GTEST_PREFIX} LIBS libgtest.a)
suite_prebuilt(GTest::gmock ${GTEST_PREFIX} LIBS libgmock.a LINK GTest::gtest)
suite_prebuilt(GTest::gtest_main ${GTEST_PREFIX} LIBS libgtest_main.a LINK GTest::gtest)
suite_prebuilt(GTest::gmock_main ${GTEST_PREFIX} LIBS libgmock_main.a LINK GTest::gmock)

# Google Benchmark, for the programs in bench/ (64-bit only: they run under Wine).
suite_debian_source(benchmark BENCH_SRC)
string(REGEX MATCH "[0-9][0-9.]*$" bench_version ${BENCH_SRC})
suite_machine_dependency(benchmark ${BENCH_SRC} ${bench_version} BENCH_PREFIX
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
  -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=${bench_version} -DBENCHMARK_ENABLE_INSTALL=ON
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib)
suite_prebuilt(Suite::benchmark ${BENCH_PREFIX} LIBS libbenchmark_main.a libbenchmark.a
  DEFS BENCHMARK_STATIC_DEFINE LINK shlwapi)
