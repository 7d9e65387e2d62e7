# Tests of Riffconv. Included from CMakeLists.txt when tests run.

# The reader opens a movie denying others to read it, so two processes reading one fixture at
# the same moment (shards of this program, the video plug-in's tests) would fail each other:
# one shard, and never beside the video plug-in's tests.
suite_test(riffconv_plugin_test
  SOURCES RiffEntry_test.cpp RiffWalk_test.cpp
  LIBS xtd_movie_testing
  WINDOWS SHARDS 1 LOCK moviefixtures)
add_dependencies(riffconv_plugin_test riffconv)

# Movies written by ffmpeg with its usual options, for the test that they all still read;
# without ffmpeg that test says so and is skipped.
find_program(SUITE_FFMPEG ffmpeg)
if(SUITE_FFMPEG)
  set(ffmpeg_movies ${SUITE_TESTS}/ffmpeg-movies)
  add_custom_command(OUTPUT ${ffmpeg_movies}/written
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/write-ffmpeg-movies.sh ${ffmpeg_movies}
    COMMAND ${CMAKE_COMMAND} -E touch ${ffmpeg_movies}/written
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/write-ffmpeg-movies.sh
    COMMENT "Writing AVI files with ffmpeg")
  add_custom_target(riffconv_ffmpeg_movies DEPENDS ${ffmpeg_movies}/written)
  add_dependencies(riffconv_plugin_test riffconv_ffmpeg_movies)
endif()
