# Tests of PHXMOVIE, with the stand-in converter beside it. Included from CMakeLists.txt when
# tests run. The converter's shared block has one fixed name for the whole machine: one
# converter at a time, so one shard under a lock of that block.

suite_test(phxmovie_plugin_test
  SOURCES PhxMovieEntry_test.cpp
  LIBS xtd_movie_testing phxmovie_converter
  WINDOWS SHARDS 1 LOCK phxmovieblock)
add_dependencies(phxmovie_plugin_test phxmovie phxmovie_standin)
