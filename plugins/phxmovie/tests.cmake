# Tests of PHXMOVIE, with the stand-in converter beside it. Included from CMakeLists.txt when
# tests run.

suite_test(phxmovie_plugin_test
  SOURCES PhxMovieEntry_test.cpp
  LIBS xtd_movie_testing phxmovie_converter
  WINDOWS)
add_dependencies(phxmovie_plugin_test phxmovie phxmovie_standin)
