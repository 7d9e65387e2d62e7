// Shell shortcut files for the tests, made as the shell makes them: to a path, or to an
// item-id list (an item of the shell without a path).
#pragma once
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace suitetest {

// A shortcut at link to the target path, or to the item-id list when one is given; the
// caller has COM started.
inline void MakeShortcut(const std::string& link, const std::string& target, LPCITEMIDLIST list = nullptr) {
  IShellLinkA* shell = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                            reinterpret_cast<void**>(&shell)));
  if (list)
    shell->SetIDList(list);
  else
    shell->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  ASSERT_HRESULT_SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
  EXPECT_HRESULT_SUCCEEDED(file->Save(wide, TRUE));
  file->Release();
  shell->Release();
}

// The two shortcuts of a drop, with COM started only while they are made: one at folderLink
// to the folder, one at computerLink to the shell's Computer, an item without a path.
inline void MakeFolderAndComputerShortcuts(const std::string& folderLink, const std::string& folder,
                                           const std::string& computerLink) {
  ASSERT_HRESULT_SUCCEEDED(CoInitialize(nullptr));
  MakeShortcut(folderLink, folder);
  LPITEMIDLIST computer = nullptr;
  EXPECT_HRESULT_SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer));
  MakeShortcut(computerLink, "", computer);
  CoTaskMemFree(computer);
  CoUninitialize();
}

}  // namespace suitetest
