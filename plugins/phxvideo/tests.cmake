# Tests of PhxVideo. Included from CMakeLists.txt when tests run.

suite_test(phxvideo_plugin_test
  SOURCES PhxVideoEntry_test.cpp
  LIBS xtd_movie_testing phxvideo_grab quartz
  WINDOWS LOCK moviefixtures)
add_dependencies(phxvideo_plugin_test phxvideo)
