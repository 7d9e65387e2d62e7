# Tests of Bitmapconv. Included from CMakeLists.txt when tests run.

suite_test(bitmapconv_codec_test
  SOURCES BmpReader_test.cpp BmpRle_test.cpp BmpWriter_test.cpp
  LIBS bitmapconv_codec xtd_testing)
# Compiled alone: another test file has a file-local Bytes too.
set_source_files_properties(BmpWriter_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

suite_test(bitmapconv_plugin_test
  SOURCES BmpEntry_test.cpp
  LIBS xtd_plugin_testing
  WINDOWS)
add_dependencies(bitmapconv_plugin_test bitmapconv)
