# Tests of Riffconv. Included from CMakeLists.txt when tests run.

# Alone: the reader opens a movie denying others to read it, so two processes reading one
# fixture at the same moment (shards of this program, the video plug-in's tests) would fail
# each other.
suite_test(riffconv_plugin_test
  SOURCES RiffEntry_test.cpp
  LIBS xtd_movie_testing
  WINDOWS SERIAL)
add_dependencies(riffconv_plugin_test riffconv)
