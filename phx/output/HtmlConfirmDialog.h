// HtmlConfirmDialog: after an HTML album has been written, tells the user which file was
// made, how many files the output has and how large they are together, and offers to
// open the result in the browser. The count and size come from the output folder's list of
// written files.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/controls/PhxDialogBase.h"

class PhxStaticText;

#include "phx/output/HtmlList.h"

// The list of written files the HTML output leaves in its folder.
constexpr const char* kHtmlListFileName = kHtmlListName;

// Counts the files named in the list file of the path's folder that exist there as plain
// files, and adds up their sizes (in 64 bits: an output may pass 4 GB). False, outputs
// untouched, when the list cannot be opened or read to its end.
bool CountHtmlListFiles(const char* path, int* count, uint64_t* total);

// "%d.%d%d %sバイト": the size in kilo-, mega- or gigabytes, two decimals cut off.
std::string HtmlSizeText(uint64_t total);

class HtmlConfirmDialog : public PhxDialogBase {
 public:
  HtmlConfirmDialog(TWindow* parent, const char* path, int x, int y);
  void SetupWindow() override;

 private:
  const char* path_;
  PhxStaticText* message_;
  int x_, y_;
};

// Runs the dialog centred on (x, y); true when the user chose the browser.
bool ConfirmHtmlExport(const char* path, int x, int y);
