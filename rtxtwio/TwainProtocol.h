// The part of the public TWAIN protocol the acquisition program speaks, declared here (no
// TWAIN header is at hand): 2-byte packed, as 64-bit managers and sources lay out their
// records, pointers and handles at their 64-bit size.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace twain {

using TW_UINT16 = uint16_t;
using TW_INT16 = int16_t;
using TW_UINT32 = uint32_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_BOOL = uint16_t;
using TW_MEMREF = void*;
using TW_HANDLE = HANDLE;
using TW_STR32 = char[34];

#pragma pack(push, 2)
// A fixed-point number worth Whole + Frac / 65536. 300.5 is Whole 300 and Frac 32768; as only
// Whole is signed, -0.5 is Whole -1 and Frac 32768.
struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};
struct TW_VERSION {
  TW_UINT16 MajorNum, MinorNum, Language, Country;
  TW_STR32 Info;
};
// The packing puts SupportedGroups at offset 50 (4 + 42 + 2 + 2), which is no multiple of 4. The
// three 34-byte strings follow from 54 on, so ProductName starts at 122 and the record ends at
// 156.
struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor, ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer, ProductFamily, ProductName;
};
struct TW_USERINTERFACE {
  TW_BOOL ShowUI, ModalUI;
  TW_HANDLE hParent;
};
// ConType tells which container record the global memory behind hContainer holds; TWON_ONEVALUE
// means a TW_ONEVALUE.
struct TW_CAPABILITY {
  TW_UINT16 Cap, ConType;
  TW_HANDLE hContainer;
};
// Item lies at offset 2, straight after ItemType. Default alignment would move it to 4 and make
// the record 8 bytes instead of 6.
struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};
struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
};
struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 EOJ;
};
struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize, MaxBufSize, Preferred;
};
struct TW_IMAGEINFO {
  TW_FIX32 XResolution, YResolution;
  TW_INT32 ImageWidth, ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};
// Flags says who owns the buffer and whether TheMem is a pointer or a handle. TWMF_APPOWNS |
// TWMF_POINTER, 9, describes a plain pointer to memory of the application.
struct TW_MEMORY {
  TW_UINT32 Flags, Length;
  TW_MEMREF TheMem;
};
// One strip of a memory transfer: Memory describes the buffer offered, the other fields what was
// put into it. BytesPerRow may exceed the packed row, so rows must be stepped by it and not by a
// width worked out from Columns.
struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow, Columns, Rows, XOffset, YOffset, BytesWritten;
  TW_MEMORY Memory;
};
struct TW_ELEMENT8 {
  TW_UINT8 Index, Channel1, Channel2, Channel3;
};
struct TW_PALETTE8 {
  TW_UINT16 NumColors, PaletteType;
  TW_ELEMENT8 Colors[256];
};
#pragma pack(pop)

// These checks stop the build when a field or the packing changes a layout. The records cross a
// binary boundary by bare pointer, where a shifted field would simply be read from the wrong
// place.
static_assert(sizeof(TW_FIX32) == 4, "TW_FIX32");
static_assert(sizeof(TW_VERSION) == 42, "TW_VERSION");
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY is 156 bytes");
static_assert(offsetof(TW_IDENTITY, ProductName) == 122, "ProductName at 122");
static_assert(sizeof(TW_USERINTERFACE) == 4 + sizeof(void*), "TW_USERINTERFACE");
static_assert(sizeof(TW_CAPABILITY) == 4 + sizeof(void*), "TW_CAPABILITY");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE");
static_assert(sizeof(TW_EVENT) == sizeof(void*) + 2, "TW_EVENT");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO");
static_assert(sizeof(TW_MEMORY) == 8 + sizeof(void*), "TW_MEMORY");
static_assert(offsetof(TW_IMAGEMEMXFER, Memory) == 26, "Memory at 26");
static_assert(sizeof(TW_PALETTE8) == 1028, "TW_PALETTE8");

using DSMENTRYPROC = TW_UINT16(WINAPI*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 data,
                                        TW_UINT16 message, TW_MEMREF pointer);

enum : TW_UINT32 { DG_CONTROL = 1, DG_IMAGE = 2 };
enum : TW_UINT16 {
  DAT_CAPABILITY = 0x0001, DAT_EVENT = 0x0002, DAT_IDENTITY = 0x0003, DAT_PARENT = 0x0004,
  DAT_PENDINGXFERS = 0x0005, DAT_SETUPMEMXFER = 0x0006, DAT_USERINTERFACE = 0x0009,
  DAT_IMAGEINFO = 0x0101, DAT_IMAGEMEMXFER = 0x0103, DAT_PALETTE8 = 0x0107,
};
enum : TW_UINT16 {
  MSG_NULL = 0x0000, MSG_GET = 0x0001, MSG_GETCURRENT = 0x0002, MSG_GETDEFAULT = 0x0003, MSG_SET = 0x0006,
  MSG_RESET = 0x0007, MSG_XFERREADY = 0x0101, MSG_CLOSEDSREQ = 0x0102, MSG_OPENDSM = 0x0301,
  MSG_CLOSEDSM = 0x0302, MSG_OPENDS = 0x0401, MSG_CLOSEDS = 0x0402, MSG_USERSELECT = 0x0403,
  MSG_DISABLEDS = 0x0501, MSG_ENABLEDS = 0x0502, MSG_PROCESSEVENT = 0x0601, MSG_ENDXFER = 0x0701,
};
// TWRC_XFERDONE is a success too: it comes with the last strip, whose data still has to be taken.
enum : TW_UINT16 {
  TWRC_SUCCESS = 0, TWRC_FAILURE = 1, TWRC_CHECKSTATUS = 2, TWRC_CANCEL = 3, TWRC_DSEVENT = 4,
  TWRC_NOTDSEVENT = 5, TWRC_XFERDONE = 6,
};
enum : TW_UINT16 { ICAP_UNITS = 0x0102, ICAP_XFERMECH = 0x0103, ICAP_PIXELFLAVOR = 0x111F };
enum : TW_UINT16 { TWON_ONEVALUE = 5, TWON_DONTCARE16 = 0xFFFF, TWTY_UINT16 = 4 };
enum : TW_UINT16 { TWSX_MEMORY = 2, TWUN_INCHES = 0, TWUN_CENTIMETERS = 1, TWPF_VANILLA = 1 };
enum : TW_INT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };
enum : TW_UINT32 { TWMF_APPOWNS = 0x0001, TWMF_POINTER = 0x0008 };
enum : TW_UINT16 { TWLG_ENGLISH_USA = 13, TWCY_USA = 1 };

}  // namespace twain
