# The album catalog: catalog, albums, groups, photo entries, thumbnails and their files.

set(PHXCATALOG_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(phxcatalog STATIC
  ${PHXCATALOG_DIR}/CatalogStreams.cpp
  ${PHXCATALOG_DIR}/PackedBytes.cpp
)
target_include_directories(phxcatalog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(phxcatalog PUBLIC phxbase phxsearch phxslideoutput phxwindows)
target_sources(phxcatalog INTERFACE ${PHXCATALOG_DIR}/CatalogStrings.rc)

suite_test(phxcatalog_records_test
  SOURCES ${PHXCATALOG_DIR}/PackedBytes_test.cpp
  LIBS phxcatalog suite_testing)
