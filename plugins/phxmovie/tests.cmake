# Tests of PHXMOVIE, with the stand-in converter beside it. Included from CMakeLists.txt when
# tests run. The converter's shared block has one fixed name for the whole machine, so these
# run alone: one converter at a time.

suite_test(phxmovie_plugin_test
  SOURCES PhxMovieEntry_test.cpp
  LIBS xtd_movie_testing phxmovie_converter
  WINDOWS SERIAL)
add_dependencies(phxmovie_plugin_test phxmovie phxmovie_standin)
