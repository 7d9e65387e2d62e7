// Picture files read and written through the converter list, as ImageRecords.
//
// Each operation goes through one XTDImage exchange buffer, which it releases whatever
// happens; on failure the caller's record is left empty (cleared, nothing allocated) and
// the converter's error passes on as ImagingError / ImagingCancel.
#pragma once

#include <windows.h>

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"

void ReadImageFile(XTDList& list, const char* path, char* title, ImageRecord& record,
                   int32_t option, XTNDProgressProc progress, HWND owner);
void ReadImageFileEx(XTDList& list, const char* path, char* title, ImageRecord& record,
                     uint32_t* options, int32_t option, XTNDProgressProc progress, HWND owner);
void WriteImageFile(XTDList& list, const char* path, char* title, const ImageRecord& record,
                    int32_t option, XTNDProgressProc progress, HWND owner);
void WriteImageFileEx(XTDList& list, const char* path, char* title, const ImageRecord& record,
                      uint32_t* options, int32_t option, XTNDProgressProc progress, HWND owner);
void ReadImageWithOption(XTDList& list, const char* path, char* title, ImageRecord& record,
                         uint32_t option, XTNDProgressProc progress);
void WriteImageWithOptionEx(XTDList& list, const char* path, char* title,
                            const ImageRecord& record, const uint32_t resolutions[2],
                            uint32_t option, XTNDProgressProc progress);
void ReadFullImage(XTDList& list, const char* path, char* title, XTDImage& image,
                   XTNDProgressProc progress);
void ReadFullImageFile(XTDList& list, const char* path, char* title, ImageRecord& record,
                       XTNDProgressProc progress);
// The preview of the information command, reduced to fit maxWidth x maxHeight.
void ReadImageFitted(XTDList& list, const char* path, ImageRecord& record, uint32_t maxWidth,
                     uint32_t maxHeight);
