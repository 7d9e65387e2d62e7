# The bars of the main window and what they stand on: the progress display, the bar command
# tables, the gadgets, the tool, command, status and information bars, the split bar and
# the drag splitter.
target_sources(phxcontrols PRIVATE
  Progress.cpp
  BarCommands.cpp
  BarDrawing.cpp
  BarGadgets.cpp
  MainBars.cpp
  PhxInfoBar.cpp
  PhxTextButtonGadget.cpp
  SelModeTool.cpp
  PhxBitmapButton.cpp
  SplitBarGadgets.cpp
  PhxSpaceSplitBar.cpp
  BarCustomize.cpp
  TabPages.cpp
  PhxDrawSplitter.cpp)
target_link_libraries(phxcontrols PUBLIC phxpreferences phxscreendesign)

suite_test(phxbars_test
  SOURCES Progress_test.cpp PhxDrawSplitter_test.cpp MainBars_test.cpp BarCustomize_test.cpp
    PhxInfoBar_test.cpp PhxTextButtonGadget_test.cpp SelModeTool_test.cpp
    PhxBitmapButton_test.cpp SplitBarGadgets_test.cpp BarsHelpTable_test.rc BarsFixtures_test.rc PhxSpaceSplitBar_test.cpp
  LIBS phxcontrols suite_testing WINDOWS SERIAL)

# Every program that links the bars carries their pictures and cursors.
target_sources(phxcontrols INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/bars.rc ${CMAKE_CURRENT_SOURCE_DIR}/TreeIcons.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/BarCustomize.rc)

# Two screen designs for the tests, named as the program finds them: DESIGN07.DSI brings
# tool-bar, command-bar and split-bar pictures (flags 0x01, 0x02, 0x10) and a bar picture
# (0x100) but lacks the sort picture 112; DESIGN08.DSI claims tool-bar pictures it lacks and
# has a bar colour instead of a picture.
foreach(n 07 08)
  suite_dll(phxbars_design${n} DESIGN${n}.DSI SOURCES testdesign/TestDesign.c testdesign/design${n}.rc
    DEF testdesign/TestDesign.def)
  set_target_properties(phxbars_design${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TESTS}/barsdesign)
  target_include_directories(phxbars_design${n} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()
target_compile_definitions(phxbars_design07 PRIVATE DESIGN_FLAGS=0x113 "DESIGN_BAR_COLOUR=RGB(1,2,3)")
target_compile_definitions(phxbars_design08 PRIVATE DESIGN_FLAGS=0x002 "DESIGN_BAR_COLOUR=RGB(30,160,90)")
if(NOT SUITE_32BIT)
  add_dependencies(phxbars_test phxbars_design07 phxbars_design08)
endif()
