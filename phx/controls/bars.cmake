# The bars of the main window and what they stand on: the progress display, the bar command
# tables, the gadgets, the tool, command, status and information bars, the split bar and
# the drag splitter.
target_sources(phxcontrols PRIVATE
  Progress.cpp
  BarCommands.cpp
  BarDrawing.cpp
  BarGadgets.cpp
  PhxDrawSplitter.cpp)
target_link_libraries(phxcontrols PUBLIC phxapp phxdialogs)

suite_test(phxbars_test
  SOURCES Progress_test.cpp PhxDrawSplitter_test.cpp
  LIBS phxcontrols suite_testing WINDOWS SERIAL)
