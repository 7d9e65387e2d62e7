# Tests of Lzwconv. Included from CMakeLists.txt when tests run.

suite_test(lzwconv_codec_test
  SOURCES LzwCodec_test.cpp GifReader_test.cpp GifWriter_test.cpp GifTestFiles.cpp
  LIBS lzwconv_codec xtd_testing)

suite_test(lzwconv_plugin_test
  SOURCES GifEntry_test.cpp ${CMAKE_SOURCE_DIR}/plugins/bitmapconv/common/testing/PluginHost.cpp
  LIBS xtd_testing user32
  WINDOWS)
add_dependencies(lzwconv_plugin_test lzwconv)
