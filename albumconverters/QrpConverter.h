// The album program's built-in converter of the retouch program's native image file
// ("QRP"). It answers the format plug-in commands like any plug-in, from inside the
// program, and serves the album program a flattened picture: the merged picture with its
// mask, the small preview, the title, and whether the file has layers. It writes files the
// retouch program opens as one-layer documents.
//
// Failures are the album program's exceptions (ImagingError and the streams' own); the
// converter never puts an error code into the request block.
#pragma once

#include <cstdint>

#include "plugins/contract/XtndInterface.h"

// The format record, built on the first call and kept for the program's life.
const XTNDInfo* PhxQrpInfo();
int32_t XTND_CALL PhxQrpEntry(XTNDRequest* request, ...);

void ReadQrpPicture(const char* path, char* title, XTNDPicture* picture, XTNDProgressProc progress);
void ReadQrpInformation(const char* path, char* title, XTNDPicture* info, XTNDPicture* preview);
void WriteQrpPicture(const char* path, const char* title, const XTNDPicture* picture,
                     XTNDProgressProc progress);
uint32_t QrpFileTypeFlags(const char* path);
