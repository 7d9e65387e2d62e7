# Tests of PhxVideo. Included from CMakeLists.txt when tests run.

# The plug-in beside a grabber that never answers (tests/vidsilent).
add_executable(phxvgrab_silent SilentGrabber.cpp)
set_target_properties(phxvgrab_silent PROPERTIES OUTPUT_NAME PHXVGRAB SUFFIX .EXE
  RUNTIME_OUTPUT_DIRECTORY ${SUITE_TESTS}/vidsilent)
add_custom_command(TARGET phxvideo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SUITE_TESTS}/vidsilent
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:phxvideo> ${SUITE_TESTS}/vidsilent/
  VERBATIM)

suite_test(phxvideo_plugin_test
  SOURCES PhxVideoEntry_test.cpp
  LIBS xtd_movie_testing phxvideo_grab quartz
  WINDOWS LOCK moviefixtures)
add_dependencies(phxvideo_plugin_test phxvideo phxvgrab_silent)
