# Outside libraries, cross-built from Debian's packages. Nothing of their code is kept in
# the tree: the sources come from Debian (apt-get source) into a cache shared by every
# build folder of this machine, and each build folder builds them once.

include(ExternalProject)

set(SUITE_DEP_CACHE "$ENV{HOME}/.cache/phx-suite-deps" CACHE PATH "Downloaded dependency sources")
file(MAKE_DIRECTORY ${SUITE_DEP_CACHE})

# suite_debian_source(<package> <out var>): unpacks Debian's source package once.
function(suite_debian_source pkg outvar)
  file(GLOB found LIST_DIRECTORIES true "${SUITE_DEP_CACHE}/${pkg}-[0-9]*")
  list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
  if(NOT found)
    message(STATUS "Fetching Debian source package ${pkg}")
    execute_process(COMMAND apt-get source --download-only ${pkg}
      WORKING_DIRECTORY ${SUITE_DEP_CACHE} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    file(GLOB dsc "${SUITE_DEP_CACHE}/${pkg}_*.dsc")
    if(NOT rc EQUAL 0 OR NOT dsc)
      message(FATAL_ERROR "apt-get source ${pkg} failed: run tools/setup.sh (it enables deb-src)")
    endif()
    list(GET dsc 0 dsc)
    execute_process(COMMAND dpkg-source --no-check -x ${dsc}
      WORKING_DIRECTORY ${SUITE_DEP_CACHE} RESULT_VARIABLE rc OUTPUT_QUIET)
    file(GLOB found LIST_DIRECTORIES true "${SUITE_DEP_CACHE}/${pkg}-[0-9]*")
    list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
  endif()
  list(GET found 0 dir)
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

set(SUITE_DEP_ARGS
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
  -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})

# GoogleTest and GoogleMock, from Debian's googletest package.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)

# libjpeg-turbo, static, with its SIMD code.
suite_debian_source(libjpeg-turbo JPEG_SRC)
set(JPEG_PREFIX ${CMAKE_BINARY_DIR}/_deps/jpeg)
ExternalProject_Add(jpeg_ext
  SOURCE_DIR ${JPEG_SRC}
  BINARY_DIR ${CMAKE_BINARY_DIR}/_deps/jpeg-build
  INSTALL_DIR ${JPEG_PREFIX}
  CMAKE_ARGS ${SUITE_DEP_ARGS} -DCMAKE_INSTALL_PREFIX=${JPEG_PREFIX}
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON
  BUILD_BYPRODUCTS ${JPEG_PREFIX}/lib/libjpeg.a
  UPDATE_COMMAND "" PATCH_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${JPEG_PREFIX}/include)
add_library(suite_jpeg INTERFACE)
add_dependencies(suite_jpeg jpeg_ext)
target_include_directories(suite_jpeg INTERFACE ${JPEG_PREFIX}/include)
target_link_libraries(suite_jpeg INTERFACE ${JPEG_PREFIX}/lib/libjpeg.a)
add_library(Suite::jpeg ALIAS suite_jpeg)

# Google Benchmark, for the programs in bench/ (64-bit only: they run under Wine).
if(NOT SUITE_32BIT)
  suite_debian_source(benchmark BENCH_SRC)
  set(BENCH_PREFIX ${CMAKE_BINARY_DIR}/_deps/benchmark)
  ExternalProject_Add(benchmark_ext
    SOURCE_DIR ${BENCH_SRC}
    BINARY_DIR ${CMAKE_BINARY_DIR}/_deps/benchmark-build
    INSTALL_DIR ${BENCH_PREFIX}
    CMAKE_ARGS ${SUITE_DEP_ARGS} -DCMAKE_INSTALL_PREFIX=${BENCH_PREFIX}
      -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
      -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=1.7.1 -DBENCHMARK_ENABLE_INSTALL=ON -DBUILD_SHARED_LIBS=OFF
    BUILD_BYPRODUCTS ${BENCH_PREFIX}/lib/libbenchmark.a ${BENCH_PREFIX}/lib/libbenchmark_main.a
    UPDATE_COMMAND "" PATCH_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
  file(MAKE_DIRECTORY ${BENCH_PREFIX}/include)
  add_library(suite_benchmark INTERFACE)
  add_dependencies(suite_benchmark benchmark_ext)
  target_include_directories(suite_benchmark INTERFACE ${BENCH_PREFIX}/include)
  target_compile_definitions(suite_benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
  target_link_libraries(suite_benchmark INTERFACE ${BENCH_PREFIX}/lib/libbenchmark_main.a
    ${BENCH_PREFIX}/lib/libbenchmark.a shlwapi)
  add_library(Suite::benchmark ALIAS suite_benchmark)
endif()
