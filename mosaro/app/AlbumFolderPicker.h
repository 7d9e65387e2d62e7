// The album program's registered folders as a tree ("Velmora登録ﾌｫﾙﾀﾞ", dialog 166), from
// which the output file dialog jumps to a folder. The list is read anew from the album
// program's "DOC\PHXTREE.INI" each time the picker opens; with no folder registered (or no
// file at all) the picker closes at once, as if cancelled.
#pragma once
#include <windows.h>

#include <string>

namespace mosaro {

// The index file: the program's own folder and "DOC\PHXTREE.INI".
std::string AlbumFolderIndexFile();

// Whether the index file lists at least one folder the picker would show.
bool HasAlbumFolders(const std::string& indexFile);

// Runs the picker over the index file; IDOK or IDCANCEL. After IDOK path holds the chosen
// folder's path, or is empty when a group rather than a folder was chosen.
INT_PTR PickAlbumFolder(HWND owner, const std::string& indexFile, std::string& path);

}  // namespace mosaro
