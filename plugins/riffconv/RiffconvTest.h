// The host side of Riffconv's tests: Riffconv.DLL loaded from the program folder, its
// commands called as the album program calls them, movies written to a private folder.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "common/testing/MovieTesting.h"
#include "platform/testing/SuiteTest.h"

class Riffconv : public xtdtest::PluginTest {
 protected:
  Riffconv() : PluginTest("Riffconv.DLL") {}

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = temp.File(name);
    EXPECT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));
    return path;
  }
  int32_t Read(const std::string& path, xtdtest::HostPicture& picture, char* name = nullptr) {
    uint32_t options = 0;
    return host.Entry()(&Request(XTND_CMD_READ, 77), path.c_str(), name, &picture.record, &options, 0,
                        (HWND) nullptr, (XTNDProgressProc) nullptr);
  }
  int32_t Information(const std::string& path, XTNDPicture* info, XTNDPicture* preview, char* name = nullptr) {
    return host.Entry()(&Request(XTND_CMD_INFORMATION, 77), path.c_str(), name, info, preview);
  }
  int32_t FileType(const std::string& path, uint32_t& flags) {
    return host.Entry()(&Request(XTND_CMD_FILE_TYPE, 77), path.c_str(), &flags);
  }

  suitetest::TempFolder temp{"riff表ソ"};
};
