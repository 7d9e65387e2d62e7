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
)
target_include_directories(phxbase PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(phxbase PUBLIC shlwapi shell32 ole32 comctl32 imm32 mpr user32 gdi32)
# The library's message texts are string resources of the program that links it: each
# program (and test) compiles them into its own module, where LoadStringA finds them.
target_sources(phxbase INTERFACE ${PHXBASE_DIR}/PhxBaseStrings.rc)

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
  LIBS phxbase suite_testing)
suite_test(phxbase_environment_test
  SOURCES ${PHXBASE_DIR}/PhxFileHead_test.cpp ${PHXBASE_DIR}/PhxEnvironment_test.cpp
  LIBS phxbase suite_testing)
