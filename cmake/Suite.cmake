# Common settings and helper functions of the suite's build.
#
# The 64-bit build is the suite: every program, library, plug-in, test and benchmark.
# The 32-bit build is a check that cannot run here; it builds only what a 32-bit build
# proves something about (see "The 32-bit check" below).

# The compiler cache. Precompiled headers are new files in every build folder: ccache
# takes them only with this sloppiness (it then keys on their contents, not their times).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(SUITE_COMPILER_LAUNCHER env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${SUITE_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SUITE_COMPILER_LAUNCHER})
endif()

# 32-bit builds are compiled for checking only: this machine cannot run them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SUITE_32BIT ON)
  set(SUITE_RUN_TESTS OFF)
else()
  set(SUITE_32BIT OFF)
  set(SUITE_RUN_TESTS ON)
endif()

# The 32-bit check only compiles and links: nothing of it ever runs, so it is built without
# optimisation, which takes a third less of the processor than -O2 (its precompiled headers
# are made with the same flag and still apply).
if(SUITE_32BIT)
  add_compile_options(-O0)
endif()

# Sources are UTF-8; narrow literals are Shift-JIS, as the programs need them.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8;-fexec-charset=CP932>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wno-unknown-pragmas;-Wno-multichar>")
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0600 STRICT
  NOMINMAX _CRT_SECURE_NO_WARNINGS)
# Only system DLLs and our own at run time.
add_link_options(-static -static-libgcc -static-libstdc++)

# Unity builds: the files of a target are compiled in batches. A file that cannot share
# a batch (a macro or file-local name that would meet another file's) is taken out in the
# CMake line that lists it, with the reason:
#   set_source_files_properties(X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) # why
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# The program folder (build/bin) holds what a user installs: programs, libraries and
# plug-ins side by side with the data folders. Everything else the build makes - test
# programs, benchmarks, samples, test fixtures - goes to build/tests, which also gets a
# copy of each installed program and library (suite_install), so that a test program
# finds the suite's libraries and plug-ins beside itself, as a program does, and what the
# tests write never lands in the program folder.
set(SUITE_BIN ${CMAKE_BINARY_DIR}/bin)
set(SUITE_TESTS ${CMAKE_BINARY_DIR}/tests)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_TESTS})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_TESTS})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
foreach(d DOC TMP BUHIN PRINT FRAME)
  file(MAKE_DIRECTORY ${SUITE_BIN}/${d} ${SUITE_TESTS}/${d})
endforeach()

# suite_install(<target> [FOLDER <subfolder>])
# Puts a program or library into the program folder (or a subfolder of it) and a copy of
# it into build/tests at the same place.
function(suite_install target)
  cmake_parse_arguments(I "" "FOLDER" "" ${ARGN})
  set(sub "")
  if(I_FOLDER)
    set(sub "/${I_FOLDER}")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN}${sub}
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN}${sub})
  set_property(GLOBAL APPEND PROPERTY SUITE_INSTALLED_TARGETS ${target})
  if(NOT SUITE_32BIT)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SUITE_TESTS}${sub}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${SUITE_TESTS}${sub}/
      VERBATIM)
  endif()
endfunction()

# suite_test_standin(<target>)
# A stand-in for an outside library that only tests load: it stays beside the tests in
# build/tests, never in the program folder, where Windows would find it before the library
# the user installed (a copy an earlier build put there is removed). The program folder's
# check (platform/standins) refuses the names listed here.
function(suite_test_standin target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TESTS}
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_TESTS})
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(suffix ${target} SUFFIX)
  set_property(GLOBAL APPEND PROPERTY SUITE_TEST_STANDINS ${name}${suffix})
  if(NOT SUITE_32BIT)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E rm -f ${SUITE_BIN}/${name}${suffix}
      VERBATIM)
  endif()
endfunction()

set(SUITE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# suite_picture_kinds_test(<test name> <test program> <gtest filter>)
# An end-to-end test on the pictures of every kind, made by ImageMagick in the test's own
# run (platform/testing/with-picture-kinds.sh, PictureKinds.h), in a desktop lane.
function(suite_picture_kinds_test name program filter)
  if(NOT SUITE_RUN_TESTS)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND bash ${CMAKE_SOURCE_DIR}/platform/testing/with-picture-kinds.sh ${SUITE_WINEPREFIX} ${CMAKE_SOURCE_DIR}
      $<TARGET_FILE:${program}> ${filter}
    WORKING_DIRECTORY ${SUITE_TESTS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_GROUPS desktop:1 LABELS desktop)
endfunction()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${SUITE_WINEPREFIX})

enable_testing()
# A whole test run (tools/test.sh) starts the desktop lanes while the rest of the build goes
# on beside them, and the other tests in a second test run once it has ended. Those take the
# resource "cpu", of which that run has one a core, each a display and Wine prefix of its own
# (tools/wine-run.sh). Every test that runs a built program outside the lanes takes
# SUITE_AFTER_BUILD's properties.
set(SUITE_AFTER_BUILD RESOURCE_GROUPS cpu:1)
include(${CMAKE_CURRENT_LIST_DIR}/StringTableCheck.cmake)

# Run once all targets exist (after the string-table check, which reads the scripts each
# module links): every library, plug-in and program reuses the precompiled headers, and a
# resource script that libraries hand to the modules linking them is compiled once.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL suite_precompile_targets)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL suite_share_resources)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL suite_desktop_target)

# The tests that need the desktop to themselves (label "desktop", run one after another)
# mostly wait for the programs they drive, so tools/test.sh starts them as soon as they and
# the program folder are built and builds the rest beside them: suite_desktop_tests builds
# the program folder and those test programs.
function(suite_desktop_target)
  if(SUITE_32BIT)
    return()
  endif()
  get_property(installed GLOBAL PROPERTY SUITE_INSTALLED_TARGETS)
  get_property(tests GLOBAL PROPERTY SUITE_DESKTOP_TEST_TARGETS)
  add_custom_target(suite_desktop_tests)
  add_dependencies(suite_desktop_tests ${installed} ${tests})
endfunction()

# Every target of the suite reuses suite_pch_lib's headers, but those with precompiled
# headers of their own (the tests), with C files, or with compile options other than the
# suite's (another instruction set or optimisation level would not take the headers).
function(suite_precompile_targets)
  if(NOT TARGET suite_pch_lib)
    return()
  endif()
  _suite_targets_below("${CMAKE_SOURCE_DIR}" targets)
  get_property(suite_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(options ${t} COMPILE_OPTIONS)
    if(reuse OR own OR NOT "${options}" STREQUAL "${suite_options}")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    set(cxx OFF)
    set(c OFF)
    foreach(f IN LISTS sources)
      if(f MATCHES "[.](cpp|cxx|cc)$")
        set(cxx ON)
      elseif(f MATCHES "[.]c$")
        set(c ON)
      endif()
    endforeach()
    if(cxx AND NOT c)
      target_precompile_headers(${t} REUSE_FROM suite_pch_lib)
    endif()
  endforeach()
endfunction()

# A resource script that a library hands to the modules linking it (an INTERFACE source)
# would be compiled again in every module: it is compiled once, in an object library of its
# own, and the modules link its object. A script that some target also lists as its own
# source, or that any folder marks as not compiled (HEADER_FILE_ONLY: a module there
# carries its own texts of the same block), is left as it is, compiled per module.
function(suite_share_resources)
  _suite_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(own "")
  set(folders "")
  foreach(t IN LISTS targets)
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    list(APPEND folders "${dir}")
    foreach(s IN LISTS sources)
      if(s MATCHES "[.][rR][cC]$" AND NOT s MATCHES "^[$]<")
        get_filename_component(s "${s}" ABSOLUTE BASE_DIR "${dir}")
        list(APPEND own "${s}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(t IN LISTS targets)
    get_target_property(sources ${t} INTERFACE_SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    set(shared "")
    set(changed OFF)
    foreach(s IN LISTS sources)
      if(s MATCHES "[.][rR][cC]$" AND NOT s MATCHES "^[$]<")
        get_filename_component(script "${s}" ABSOLUTE BASE_DIR "${dir}")
        set(skipped OFF)
        foreach(f IN LISTS folders)
          get_source_file_property(marked "${script}" DIRECTORY "${f}" HEADER_FILE_ONLY)
          if(marked)
            set(skipped ON)
            break()
          endif()
        endforeach()
        if(NOT script IN_LIST own AND NOT skipped)
          string(MD5 key "${script}")
          string(SUBSTRING "${key}" 0 12 key)
          set(lib suite_res_${key})
          if(NOT TARGET ${lib})
            add_library(${lib} OBJECT "${script}")
            target_include_directories(${lib} PRIVATE ${CMAKE_SOURCE_DIR})
            set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF)
            if(TARGET suite_resource_inputs)
              set_source_files_properties("${script}" TARGET_DIRECTORY ${lib}
                PROPERTIES OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/resource-inputs.stamp)
            endif()
          endif()
          list(APPEND shared "$<TARGET_OBJECTS:${lib}>")
          set(changed ON)
          continue()
        endif()
      endif()
      list(APPEND shared "${s}")
    endforeach()
    if(changed)
      set_property(TARGET ${t} PROPERTY INTERFACE_SOURCES "${shared}")
    endif()
  endforeach()
endfunction()

# ---------------------------------------------------------------------------------------
# The 32-bit check
#
# The 32-bit build proves two things: the stored and shared records keep their sizes, and
# the DLLs whose exports other programs bind build for 32 bits. So it builds only
#   - every suite_dll (RTXCOM3, the plug-ins, ...), with the static libraries they link;
#   - one translation unit per library that includes the library's public headers with
#     their layout assertions (suite_layout_check).
# Tests, benchmarks and programs are configured but not built there: every folder joins
# the 32-bit build EXCLUDE_FROM_ALL, and the target suite_check32 (built by default)
# depends on the DLLs and layout checks. A new DLL joins by being made with suite_dll; a
# new library with stored or shared records joins with one suite_layout_check line in
# the top-level CMakeLists.txt.
if(SUITE_32BIT)
  add_custom_target(suite_check32 ALL)
endif()

# suite_layout_check(<library> [C] HEADERS <header> ...)
# Compiles one translation unit that includes the headers (paths from the source root,
# e.g. phx/core/catalog/CatalogRecords.h) with the library's include folders and definitions, on
# every target; C compiles them as plain C as well (headers of a C interface). It does
# not build the library itself, so the 32-bit check stays small.
function(suite_layout_check lib)
  cmake_parse_arguments(L "C" "" "HEADERS" ${ARGN})
  if(NOT L_HEADERS)
    message(FATAL_ERROR "suite_layout_check(${lib}): no HEADERS")
  endif()
  set(text "/* Generated: the layout assertions of ${lib}'s public headers. */\n")
  foreach(h IN LISTS L_HEADERS)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${h})
      message(FATAL_ERROR "suite_layout_check(${lib}): ${h} does not exist")
    endif()
    string(APPEND text "#include \"${h}\"\n")
  endforeach()
  set(files ${CMAKE_BINARY_DIR}/layout/${lib}_layout.cpp)
  if(L_C)
    list(APPEND files ${CMAKE_BINARY_DIR}/layout/${lib}_layout.c)
  endif()
  foreach(f IN LISTS files)
    file(CONFIGURE OUTPUT ${f} CONTENT "${text}")
  endforeach()
  add_library(${lib}_layout OBJECT ${files})
  set_target_properties(${lib}_layout PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${lib}_layout PRIVATE ${CMAKE_SOURCE_DIR}
    $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${lib}_layout PRIVATE
    $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
  if(SUITE_32BIT)
    add_dependencies(suite_check32 ${lib}_layout)
  endif()
endfunction()

# ---------------------------------------------------------------------------------------
# Tests

# The test programs' own files are compiled with the debugging level of optimisation and
# no debug information: the test files are most of the build, and -Og takes about two
# thirds of the time of -O1 for code nearly as quick (the code under test keeps its own
# flags in its libraries). The precompiled headers are made with the same options, so that
# they apply.
set(SUITE_TEST_COMPILE_OPTIONS -Og -g0)

# Precompiled headers of the test programs: the platform headers and GoogleTest, built
# once and reused by every test program. No test uses GoogleMock: its headers made every
# test file a tenth slower to compile (the headers are loaded whole into each compile).
if(NOT SUITE_32BIT)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/suite_pch_test.cpp
    CONTENT "// The precompiled headers of the test programs are built with this file.\n")
  add_library(suite_pch_test STATIC ${CMAKE_BINARY_DIR}/pch/suite_pch_test.cpp)
  set_target_properties(suite_pch_test PROPERTIES UNITY_BUILD OFF)
  target_compile_options(suite_pch_test PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  target_link_libraries(suite_pch_test PRIVATE GTest::gtest)
  target_precompile_headers(suite_pch_test PRIVATE <windows.h> <commctrl.h> <gtest/gtest.h>)
endif()

# Precompiled headers of the libraries, plug-ins and programs: the platform headers and the
# standard ones most files use, built once with the suite's own flags. The platform headers
# alone took a third of the time of a batch of files.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/suite_pch_lib.cpp
  CONTENT "// The precompiled headers of the libraries and programs are built with this file.\n")
if(SUITE_32BIT)
  add_library(suite_pch_lib STATIC EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/pch/suite_pch_lib.cpp)
else()
  add_library(suite_pch_lib STATIC ${CMAKE_BINARY_DIR}/pch/suite_pch_lib.cpp)
endif()
set_target_properties(suite_pch_lib PROPERTIES UNITY_BUILD OFF)
target_precompile_headers(suite_pch_lib PRIVATE
  <windows.h> <commctrl.h> <algorithm> <cstdio> <cstring> <memory> <string> <vector>)

# Test programs run as a few shards each (GoogleTest's GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX): one Wine process per shard instead of one per test case, and
# enough shards to keep the cores busy. A failing shard's output (ctest
# --output-on-failure) names each failed test ("[  FAILED  ] Suite.Name") with its message.
set(SUITE_TEST_SHARDS 3 CACHE STRING "Shards (Wine processes) per test program")

# suite_test(<name> SOURCES ... [LIBS ...] [WINDOWS] [SERIAL] [SHARDS n] [LOCK name ...]
#            [ALONE test ...] [ALONE_SHARDS n] [COST seconds])
# A GoogleTest program beside the code it tests, registered with CTest as
# <name>.<i>of<N>. WINDOWS marks programs that open windows (they share the one virtual
# desktop of the test run); SERIAL ones need a desktop to themselves (real mouse and key
# input, the foreground window, pixels read off the screen): each entry takes one of the
# run's desktop lanes, CTest's resource "desktop" (a display and a Wine prefix of its own,
# which tools/test.sh provides and tools/wine-run.sh puts it in), so that such entries run
# one a lane, beside the other tests. The other entries have SUITE_AFTER_BUILD's properties. SERIAL is the exception: a program that only shares a
# file or a named object with some others names it with LOCK and runs beside the rest. A
# SERIAL program runs in one shard unless SHARDS says more (a long one is split so that it
# does not end the run alone); SHARDS also sets the count of any other program. ALONE names
# the few tests of a program that need the desktop to themselves (GoogleTest patterns,
# Suite.Name or Suite.*): they run as one more entry, <name>.alone, in a lane, and the
# program's shards run the rest beside the other programs; ALONE_SHARDS splits them into
# that many entries, <name>.alone<i>of<N>, each taking a lane. The entries that need the
# desktop to themselves carry the label "desktop", and their programs build with
# suite_desktop_tests. In the 32-bit check the program is configured but not built. LOCK
# names the outside resources the program shares: programs with a LOCK name in common never
# run at the same time (nor do the shards of one program with a LOCK). COST gives the seconds
# that an entry of a long program (a shard, the alone entry) took in a run: CTest starts the
# costliest first, so that the desktop lanes end together in a first run too, which has no
# times of an earlier one.
# The names in use:
#   winini         WIN.INI of the prefix (its keys written and put back, the default printer,
#                  printers installed for a test)
#   retouchframe   a window of the retouch program's frame class or its single-copy objects
#                  (the running application, a stand-in, a test frame)
#   clipboard      the clipboard's contents
#   pastetargets   the registry's list of programs the album program pastes into
#   twainfiles     the scanner manager file in the Windows folder
#   moviefixtures  the movie fixtures, which the AVI reader opens denying others
#   phxmovieblock  the movie converter's shared block, one name for the machine
#   setupfolderkey the registry's common setup folder key, which tests make and delete
#   mosaroprofile  the composition program's profile beside its in-process test program
#   psdclass       the registry's class of ".psd" files, which the filter plug-in tests make
#                  and delete (one of them needs it absent)
function(suite_test name)
  cmake_parse_arguments(T "WINDOWS;SERIAL" "SHARDS;ALONE_SHARDS;COST" "SOURCES;LIBS;LOCK;ALONE"
    ${ARGN})
  if(SUITE_32BIT)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  # The test files are compiled in batches too (see _suite_test_batches), once the folder
  # has given the program all its sources.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # (A deferred call reads its arguments when it runs: the name goes in as text.)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_CURRENT_SOURCE_DIR}]]
       CALL _suite_test_batches [[${name}]])")
  target_compile_options(${name} PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM suite_pch_test)
  if(NOT SUITE_RUN_TESTS)
    return()
  endif()
  # The source tree as Wine sees it, for fixtures: Z:\path\to\tree.
  string(REPLACE "/" "\\" winsrc "Z:${CMAKE_SOURCE_DIR}")
  set(shards ${SUITE_TEST_SHARDS})
  set(props TIMEOUT 900)
  set(cost)
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  list(APPEND props ${cost})
  if(T_SERIAL)
    set(shards 1)
    list(APPEND props RESOURCE_GROUPS desktop:1 LABELS desktop)
  else()
    list(APPEND props ${SUITE_AFTER_BUILD})
  endif()
  if(T_SERIAL OR T_ALONE)
    set_property(GLOBAL APPEND PROPERTY SUITE_DESKTOP_TEST_TARGETS ${name})
  endif()
  if(T_SHARDS)
    set(shards ${T_SHARDS})
  endif()
  set(filter)
  if(T_ALONE)
    list(JOIN T_ALONE ":" alone)
    set(filter --gtest_filter=-${alone})
    set(alone_shards 1)
    if(T_ALONE_SHARDS)
      set(alone_shards ${T_ALONE_SHARDS})
    endif()
    foreach(i RANGE 1 ${alone_shards})
      set(entry ${name}.alone)
      set(env "SUITE_SOURCE_DIR=${winsrc}")
      if(alone_shards GREATER 1)
        set(entry ${name}.alone${i}of${alone_shards})
        math(EXPR index "${i} - 1")
        list(APPEND env GTEST_TOTAL_SHARDS=${alone_shards} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${entry} COMMAND ${name} --gtest_color=no --gtest_filter=${alone}
        WORKING_DIRECTORY ${SUITE_TESTS})
      set_tests_properties(${entry} PROPERTIES TIMEOUT 900 RESOURCE_GROUPS desktop:1
        LABELS desktop ${cost} ENVIRONMENT "${env}")
    endforeach()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}.${n}of${shards} COMMAND ${name} --gtest_color=no ${filter}
      WORKING_DIRECTORY ${SUITE_TESTS})
    set_tests_properties(${name}.${n}of${shards} PROPERTIES ${props}
      ENVIRONMENT "SUITE_SOURCE_DIR=${winsrc};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    # LOCK <names>: tests that share an outside resource (a file in the Windows folder, say)
    # never run at the same time. The names go in as one list.
    if(T_LOCK)
      set_tests_properties(${name}.${n}of${shards} PROPERTIES RESOURCE_LOCK "${T_LOCK}")
    endif()
  endforeach()
endfunction()

# The test files (*_test.cpp) of a test program are compiled SUITE_TEST_BATCH_SIZE to a
# batch, in the order the program lists them: most of the time of a test file went into
# the headers and GoogleTest's templates that every file of the program compiled again.
# Other sources of a test program (support files, code under test) are compiled alone. A
# test file whose file-local names (a fixture, a helper, a constant, a `using namespace`)
# would meet another file's of its batch is taken out in the CMake line that lists it:
#   set_source_files_properties(X_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) # why
# A test file that two programs of one folder share keeps the batch of the first.
set(SUITE_TEST_BATCH_SIZE 4)
function(_suite_test_batches name)
  get_target_property(sources ${name} SOURCES)
  set(batch 0)
  set(count 0)
  foreach(s IN LISTS sources)
    if(NOT s MATCHES "_test[.]cpp$")
      continue()
    endif()
    get_source_file_property(apart ${s} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(group ${s} UNITY_GROUP)
    if(apart OR group)
      continue()
    endif()
    set_source_files_properties(${s} PROPERTIES UNITY_GROUP ${name}_${batch})
    math(EXPR count "${count} + 1")
    if(count EQUAL SUITE_TEST_BATCH_SIZE)
      math(EXPR batch "${batch} + 1")
      set(count 0)
    endif()
  endforeach()
endfunction()

# suite_dll(<target> <output name> SOURCES ... [DEF file] [LIBS ...])
# A DLL of the suite under its delivered file name (e.g. RTXCOM3.DLL, BITMAPCONV.XTD).
# Every suite DLL is part of the 32-bit check.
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
  if(SUITE_32BIT)
    add_dependencies(suite_check32 ${target})
  endif()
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

# Makes each resource script (.rc) of the given folders depend on the scripts, id headers and
# pictures in them (the platform's resource compiler gives no dependency list of its own):
# one stamp stands for all of them, so a changed picture or id header compiles the scripts
# again.
function(suite_resource_dependencies)
  set(patterns)
  set(directories)
  foreach(folder IN LISTS ARGN)
    foreach(pattern *.rc *.bmp *.ico *.cur *Ids.h *_ids.h resource.h)
      list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/${pattern})
    endforeach()
    set(pending ${CMAKE_SOURCE_DIR}/${folder})
    while(pending)
      list(POP_FRONT pending d)
      list(APPEND directories ${d})
      get_property(subs DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
      list(APPEND pending ${subs})
    endwhile()
  endforeach()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${patterns})
  set(stamp ${CMAKE_BINARY_DIR}/resource-inputs.stamp)
  add_custom_command(OUTPUT ${stamp} COMMAND ${CMAKE_COMMAND} -E touch ${stamp} DEPENDS ${inputs}
                     COMMENT "Resource scripts and pictures changed")
  add_custom_target(suite_resource_inputs DEPENDS ${stamp})
  set(scripts ${inputs})
  list(FILTER scripts INCLUDE REGEX "[.]rc$")
  set_source_files_properties(${scripts} DIRECTORY ${directories} PROPERTIES OBJECT_DEPENDS ${stamp})
endfunction()
