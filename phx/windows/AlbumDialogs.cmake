# The album windows' dialogs: album information, and the context help that the dialog base
# calls, with the program's help tables.
add_library(phxalbumdialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ContextHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowCategoryInfoDialog.cpp)
target_include_directories(phxalbumdialogs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(phxalbumdialogs PUBLIC phxcontrols phxcatalog phxbase phximaging comctl32 gdi32 user32)
target_sources(phxalbumdialogs INTERFACE ${CMAKE_CURRENT_LIST_DIR}/AlbumDialogs.rc)

suite_test(phxalbumdialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlbumDialogs_test.cpp
          ${CMAKE_SOURCE_DIR}/phx/controls/ControlsTestSupport.cpp
  LIBS phxalbumdialogs suite_testing
  WINDOWS SHARDS 1)
# The folder albums of the tests read their pictures through the BMP plug-in.
add_dependencies(phxalbumdialogs_test bitmapconv)
