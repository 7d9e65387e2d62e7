# Tests of Lzwconv. Included from CMakeLists.txt when tests run.

suite_test(lzwconv_codec_test
  SOURCES LzwCodec_test.cpp GifReader_test.cpp GifWriter_test.cpp GifTestFiles.cpp
  LIBS lzwconv_codec xtd_testing)

suite_test(lzwconv_plugin_test
  SOURCES GifEntry_test.cpp GifTestFiles.cpp
  LIBS xtd_plugin_testing
  WINDOWS)
add_dependencies(lzwconv_plugin_test lzwconv)

# Every conversion of both writers, written under Wine and decoded by ImageMagick on the
# host (ImageMagick does not run under Wine).
add_executable(xtd_write_samples samples/WriteSamples.cpp)
target_link_libraries(xtd_write_samples PRIVATE lzwconv_codec bitmapconv_codec pngxtd_codec xtd_testing)
set(samples_dir ${CMAKE_BINARY_DIR}/xtd_samples)
string(REPLACE "/" "\\" samples_dir_win "Z:${samples_dir}")
add_test(NAME xtd_write_samples COMMAND xtd_write_samples ${samples_dir_win})
set_tests_properties(xtd_write_samples PROPERTIES FIXTURES_SETUP xtd_samples ${SUITE_AFTER_BUILD}
  ENVIRONMENT "SUITE_SOURCE_DIR=Z:${CMAKE_SOURCE_DIR}")
add_test(NAME xtd_samples_imagemagick
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/samples/check_samples.sh ${samples_dir})
set_tests_properties(xtd_samples_imagemagick PROPERTIES FIXTURES_REQUIRED xtd_samples)
