# The album catalog: catalog, albums, groups, photo entries, thumbnails and their files.

set(PHXCATALOG_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(phxcatalog STATIC
  ${PHXCATALOG_DIR}/CatalogStreams.cpp
  ${PHXCATALOG_DIR}/CatalogReport.cpp
  ${PHXCATALOG_DIR}/PackedBytes.cpp
  ${PHXCATALOG_DIR}/PhxGroup.cpp
  ${PHXCATALOG_DIR}/PhxData.cpp
  ${PHXCATALOG_DIR}/CatalogFile.cpp
  ${PHXCATALOG_DIR}/PhxCategory.cpp
  ${PHXCATALOG_DIR}/AlbumIndexFile.cpp
  ${PHXCATALOG_DIR}/PhxItemInfo.cpp
  ${PHXCATALOG_DIR}/EntryThumbnail.cpp
  ${PHXCATALOG_DIR}/ThumbnailColours.cpp
)
target_include_directories(phxcatalog PUBLIC ${CMAKE_SOURCE_DIR})
# Out of the unity batch: its file-local kStoredGroupMin has a twin in PhxGroup.cpp.
set_source_files_properties(${PHXCATALOG_DIR}/CatalogFile.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(phxcatalog PUBLIC phxbase phximaging phxsearch phxslideoutput phxwindows framework_phx)
target_sources(phxcatalog INTERFACE ${PHXCATALOG_DIR}/CatalogStrings.rc)

suite_test(phxcatalog_records_test
  SOURCES ${PHXCATALOG_DIR}/PackedBytes_test.cpp
  LIBS phxcatalog suite_testing)

suite_test(phxcatalog_test
  SOURCES ${PHXCATALOG_DIR}/PhxGroup_test.cpp ${PHXCATALOG_DIR}/PhxData_test.cpp
          ${PHXCATALOG_DIR}/CatalogFile_test.cpp ${PHXCATALOG_DIR}/AlbumIndexFile_test.cpp
          ${PHXCATALOG_DIR}/PhxItemInfo_test.cpp
  LIBS phxcatalog suite_testing)

# The album program's texts beside the class library's: every id has one text.
suite_string_table_test(phx_string_tables
  SCRIPTS ${CMAKE_SOURCE_DIR}/platform/classlib/ClasslibStrings.rc ${PHXBASE_DIR}/PhxBaseStrings.rc
          ${PHXCATALOG_DIR}/CatalogStrings.rc ${CMAKE_SOURCE_DIR}/framework/FrameworkStrings.rc
          ${CMAKE_SOURCE_DIR}/phx/imaging/imaging.rc)
