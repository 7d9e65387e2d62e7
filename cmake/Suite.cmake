# Common settings and helper functions of the suite's build.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# 32-bit builds are compiled for checking only: this machine cannot run them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SUITE_32BIT ON)
else()
  set(SUITE_32BIT OFF)
endif()
option(SUITE_RUN_TESTS "Register tests with CTest (they run under Wine)" ${SUITE_32BIT})
if(SUITE_32BIT)
  set(SUITE_RUN_TESTS OFF)
else()
  set(SUITE_RUN_TESTS ON)
endif()

# Sources are UTF-8; narrow literals are Shift-JIS, as the programs need them.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8;-fexec-charset=CP932>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wno-unknown-pragmas;-Wno-multichar>")
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0600 STRICT
  NOMINMAX _CRT_SECURE_NO_WARNINGS)
# Only system DLLs and our own at run time.
add_link_options(-static -static-libgcc -static-libstdc++)

# The program folder: programs, libraries and plug-ins side by side with the data folders.
set(SUITE_BIN ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
foreach(d DOC TMP BUHIN PRINT FRAME)
  file(MAKE_DIRECTORY ${SUITE_BIN}/${d})
endforeach()

set(SUITE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${SUITE_WINEPREFIX})

enable_testing()
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/StringTableCheck.cmake)

# suite_test(<name> SOURCES ... [LIBS ...] [WINDOWS])
# A GoogleTest program beside the code it tests; each test case runs as its own process
# under Wine. WINDOWS marks tests that open windows (they share the one virtual desktop).
function(suite_test name)
  cmake_parse_arguments(T "WINDOWS;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(SUITE_RUN_TESTS)
    # The source tree as Wine sees it, for fixtures: Z:\path\to\tree.
    string(REPLACE "/" "\\" winsrc "Z:${CMAKE_SOURCE_DIR}")
    set(props ENVIRONMENT "SUITE_SOURCE_DIR=${winsrc}")
    if(T_SERIAL)
      list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${SUITE_BIN}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 300
      PROPERTIES ${props} TIMEOUT 300)
  endif()
endfunction()

# suite_dll(<target> <output name> SOURCES ... [DEF file] [LIBS ...])
# A DLL of the suite under its delivered file name (e.g. RTXCOM3.DLL, BITMAPCONV.XTD).
function(suite_dll target outname)
  cmake_parse_arguments(D "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${D_SOURCES})
  if(D_DEF)
    target_sources(${target} PRIVATE ${D_DEF})
  endif()
  get_filename_component(base ${outname} NAME_WE)
  get_filename_component(ext ${outname} LAST_EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX ${ext})
  target_link_libraries(${target} PRIVATE ${D_LIBS})
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
endfunction()

# suite_add_subfolders(): adds every folder beside the calling CMakeLists that has its own.
function(suite_add_subfolders)
  file(GLOB parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(part IN LISTS parts)
    if(IS_DIRECTORY ${part} AND EXISTS ${part}/CMakeLists.txt)
      add_subdirectory(${part})
    endif()
  endforeach()
endfunction()
