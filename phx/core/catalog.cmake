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
)
target_include_directories(phxcatalog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(phxcatalog PUBLIC phxbase phximaging phxsearch phxslideoutput phxcolumns framework_phx)
target_sources(phxcatalog INTERFACE ${PHXCATALOG_DIR}/CatalogStrings.rc)

suite_test(phxcatalog_records_test
  SOURCES ${PHXCATALOG_DIR}/PackedBytes_test.cpp
  LIBS phxcatalog suite_testing)

suite_test(phxcatalog_test
  SOURCES ${PHXCATALOG_DIR}/PhxGroup_test.cpp ${PHXCATALOG_DIR}/PhxData_test.cpp
          ${PHXCATALOG_DIR}/CatalogFile_test.cpp ${PHXCATALOG_DIR}/AlbumIndexFile_test.cpp
          ${PHXCATALOG_DIR}/PhxItemInfo_test.cpp
  LIBS phxcatalog suite_testing)
