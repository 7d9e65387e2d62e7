# Tests of Bitmapconv (and of the code it shares with Lzwconv). Included from
# CMakeLists.txt when tests run.

add_library(xtd_testing STATIC common/testing/XtdTesting.cpp)
target_link_libraries(xtd_testing PUBLIC xtd_common suite_testing)

suite_test(bitmapconv_codec_test
  SOURCES BmpReader_test.cpp BmpRle_test.cpp BmpWriter_test.cpp common/ColorRect_test.cpp
          common/XtdFile_test.cpp
  LIBS bitmapconv_codec xtd_testing)

suite_test(bitmapconv_plugin_test
  SOURCES BmpEntry_test.cpp common/testing/PluginHost.cpp
  LIBS xtd_testing user32
  WINDOWS)
add_dependencies(bitmapconv_plugin_test bitmapconv)
