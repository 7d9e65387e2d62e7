# Tests of Riffconv. Included from CMakeLists.txt when tests run.

suite_test(riffconv_plugin_test
  SOURCES RiffEntry_test.cpp
  LIBS xtd_movie_testing
  WINDOWS)
add_dependencies(riffconv_plugin_test riffconv)
