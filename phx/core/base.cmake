# The album program's base library: containers, streams, paths and file names, the file
# head, messages, scope locks, small services and remembered locations.

set(PHXBASE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(phxbase STATIC
  ${PHXBASE_DIR}/PhxException.cpp
  ${PHXBASE_DIR}/PhxAppLink.cpp
  ${PHXBASE_DIR}/PhxSjis.cpp
  ${PHXBASE_DIR}/ptr_array.cpp
  ${PHXBASE_DIR}/obj_list.cpp
  ${PHXBASE_DIR}/tree_node.cpp
  ${PHXBASE_DIR}/hash_table.cpp
  ${PHXBASE_DIR}/string_list.cpp
  ${PHXBASE_DIR}/ifile.cpp
  ${PHXBASE_DIR}/ofile.cpp
  ${PHXBASE_DIR}/DriveQueries.cpp
  ${PHXBASE_DIR}/PhxPath.cpp
  ${PHXBASE_DIR}/PhxFileSystem.cpp
  ${PHXBASE_DIR}/FindFile.cpp
  ${PHXBASE_DIR}/current_dir.cpp
  ${PHXBASE_DIR}/BackupFile.cpp
  ${PHXBASE_DIR}/PhxFileHead.cpp
  ${PHXBASE_DIR}/PhxEnvironment.cpp
  ${PHXBASE_DIR}/PhxFolderSettings.cpp
  ${PHXBASE_DIR}/PhxMessages.cpp
  ${PHXBASE_DIR}/PhxText.cpp
  ${PHXBASE_DIR}/PhxWindowServices.cpp
  ${PHXBASE_DIR}/PhxRetouchLink.cpp
  ${PHXBASE_DIR}/PhxLocks.cpp
  ${PHXBASE_DIR}/PathInfo.cpp
  ${PHXBASE_DIR}/LocateDialogs.cpp
  ${PHXBASE_DIR}/FolderWatch.cpp
  ${PHXBASE_DIR}/RecentPaths.cpp
  ${PHXBASE_DIR}/CancelKeyWatch.cpp
  ${PHXBASE_DIR}/PhxTempFile.cpp
  ${PHXBASE_DIR}/ScrImeStatus.cpp
  ${PHXBASE_DIR}/PhxShell.cpp
  ${PHXBASE_DIR}/HelpContext.cpp
  ${PHXBASE_DIR}/PhxLogo.cpp
  ${PHXBASE_DIR}/ProgramCursors.cpp
  ${PHXBASE_DIR}/HoldPaneFocus.cpp
  ${PHXBASE_DIR}/SearchSettingsDefaults.cpp
  ${PHXBASE_DIR}/PhxAboutBox.cpp
)
target_include_directories(phxbase PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(phxbase PUBLIC shlwapi shell32 ole32 comctl32 imm32 mpr user32 gdi32)
# The library's message texts are string resources of the program that links it: each
# program (and test) compiles them into its own module, where LoadStringA finds them.
target_sources(phxbase INTERFACE ${PHXBASE_DIR}/PhxBaseStrings.rc ${PHXBASE_DIR}/PhxAboutBox.rc)

suite_test(phxbase_containers_test
  SOURCES ${PHXBASE_DIR}/ptr_array_test.cpp ${PHXBASE_DIR}/obj_list_test.cpp
          ${PHXBASE_DIR}/hash_table_test.cpp ${PHXBASE_DIR}/string_list_test.cpp
  LIBS phxbase suite_testing)
suite_test(phxbase_streams_test
  SOURCES ${PHXBASE_DIR}/filestream_test.cpp
  LIBS phxbase suite_testing)
suite_test(phxbase_paths_test
  SOURCES ${PHXBASE_DIR}/PhxPath_test.cpp ${PHXBASE_DIR}/PhxFileSystem_test.cpp
          ${PHXBASE_DIR}/FindFile_test.cpp ${PHXBASE_DIR}/BackupFile_test.cpp
          ${PHXBASE_DIR}/PhxShell_test.cpp
  LIBS phxbase suite_testing suite_failing_allocation)
add_dependencies(phxbase_paths_test phxbase_retouch_standin)
suite_test(phxbase_environment_test
  SOURCES ${PHXBASE_DIR}/PhxFileHead_test.cpp ${PHXBASE_DIR}/PhxEnvironment_test.cpp
  LIBS phxbase suite_testing)

# A stand-in for the online-disk client library, kept out of the program folder.
suite_dll(phxbase_mirror_standin ovivltcn.dll
  SOURCES ${PHXBASE_DIR}/MirrorClientStandIn_test_dll.cpp
  DEF ${PHXBASE_DIR}/MirrorClientStandIn_test.def)
set_target_properties(phxbase_mirror_standin PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdata/mirror)
add_dependencies(phxbase_environment_test phxbase_mirror_standin)
suite_test(phxbase_messages_test
  SOURCES ${PHXBASE_DIR}/PhxMessages_test.cpp ${PHXBASE_DIR}/PhxText_test.cpp
          ${PHXBASE_DIR}/PhxWindowServices_test.cpp ${PHXBASE_DIR}/PhxRetouchLink_test.cpp
  LIBS phxbase suite_testing WINDOWS)

# A stand-in for the retouch program that records how it was started (tests copy it).
add_executable(phxbase_retouch_standin WIN32 ${PHXBASE_DIR}/RetouchStandIn_test_main.cpp)
add_dependencies(phxbase_messages_test phxbase_retouch_standin)
suite_test(phxbase_locks_test
  SOURCES ${PHXBASE_DIR}/PhxLocks_test.cpp
  LIBS phxbase suite_testing WINDOWS SERIAL)
suite_test(phxbase_locations_test
  SOURCES ${PHXBASE_DIR}/PathInfo_test.cpp ${PHXBASE_DIR}/FolderWatch_test.cpp
          ${PHXBASE_DIR}/RecentPaths_test.cpp
  LIBS phxbase suite_testing)
suite_test(phxbase_services_test
  SOURCES ${PHXBASE_DIR}/SmallServices_test.cpp ${PHXBASE_DIR}/HelpAndSplash_test.cpp
          ${PHXBASE_DIR}/SmallServices2_test.cpp
          ${PHXBASE_DIR}/HelpTable_test.rc
  LIBS phxbase suite_testing suite_failing_allocation WINDOWS SERIAL)

# A stand-in for the outside input-method library, kept out of the program folder (tests
# copy it where they need it).
suite_dll(phxbase_ime_standin QWIMELIB.DLL
  SOURCES ${PHXBASE_DIR}/ImeLibraryStandIn_test_dll.cpp
  DEF ${PHXBASE_DIR}/ImeLibraryStandIn_test.def)
set_target_properties(phxbase_ime_standin PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdata/ime)
add_dependencies(phxbase_services_test phxbase_ime_standin)
