/*
 * The format plug-in contract: the one interface between every host (album program,
 * retouch program, composition program) and every format plug-in ("*.XTD" libraries).
 *
 * A plug-in exports `_CountXTND` and `_GetXTNDInfo` under exactly those names (write them
 * in the library's .def file: the 64-bit target adds no leading underscore) and one request
 * entry per format, reached through the format record. All calls use the C calling
 * convention; the request entry takes a variable argument list after the request block.
 *
 * Plain C: hosts and plug-ins in C or C++ include it. Nothing here allocates; buffers
 * crossing the interface are owned as stated at each record.
 *
 * Pointer fields. The records were laid out for a 32-bit process, where XTNDInfo is 128
 * bytes with the request entry at 68, XTNDPicture 68 bytes and ExifInfoRecord 264 bytes.
 * The field order is kept on every target and pointer fields take their natural size, so
 * the 64-bit layouts differ (see the sizes at each record). Host and plug-in are always
 * built for the same target; these records are never stored in files.
 */
#ifndef PLUGINS_CONTRACT_XTNDINTERFACE_H
#define PLUGINS_CONTRACT_XTNDINTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define XTND_CALL __cdecl
#else
#define XTND_CALL
#endif

/* Commands: the u16 command field of the request block. */
enum XTNDCommand {
  XTND_CMD_OPEN = 0,                 /* (none): stores the instance value in the request */
  XTND_CMD_CLOSE = 1,                /* (none) */
  XTND_CMD_SUPPORTS = 2,             /* (uint32_t command): not 0 when implemented */
  XTND_CMD_READ = 3,                 /* (path, title, XTNDPicture*, uint32_t *options,
                                          int32_t showDialog, HWND owner, XTNDProgressProc) */
  XTND_CMD_WRITE = 4,                /* same arguments as XTND_CMD_READ */
  XTND_CMD_INFORMATION = 5,          /* (path, title[256] or NULL, XTNDPicture *info or NULL
                                          (first XTND_PICTURE_INFO_SIZE bytes used),
                                          XTNDPicture *preview or NULL). A host may put the
                                          box it will fit the preview into in the preview's
                                          width and height (0 = none); a converter that can
                                          decode smaller pictures quickly may use it and
                                          must overwrite both with the preview's size. */
  XTND_CMD_ERROR_TEXT = 6,           /* (char buffer[256]); the code is in the request */
  XTND_CMD_READ_METAFILE = 7,        /* (path, title, HENHMETAFILE *out, uint32_t *options,
                                          int32_t showDialog, HWND owner, XTNDProgressProc) */
  XTND_CMD_EXTENSION = 8,            /* (int32_t index, char buffer[256]): yes or no */
  XTND_CMD_FILE_TYPE = 9,            /* (path, uint32_t *flags) */
  XTND_CMD_READ_OPTIONS_DIALOG = 10, /* (HWND owner, uint32_t *options); 0 with error 0 = cancel */
  XTND_CMD_WRITE_OPTIONS_DIALOG = 11,/* (HWND owner, uint32_t *options) */
  XTND_CMD_READ_WITH_OPTION = 12,    /* (path, title, XTNDPicture*, uint32_t option, XTNDProgressProc) */
  XTND_CMD_WRITE_WITH_OPTION = 13,   /* (path, title, XTNDPicture*, uint32_t option, XTNDProgressProc) */
  XTND_CMD_EXIF = 14,                /* (path, ExifInfoRecord*) */
  XTND_CMD_CONCURRENT_READS = 15,    /* never sent; answered through XTND_CMD_SUPPORTS: not 0
                                        when commands 5, 9 and 14 may run on several threads
                                        at once, beside any other command */
  XTND_CMD_READ_RETOUCH = 0x8000,    /* (path, title, retouch document picture record) */
  XTND_CMD_WRITE_RETOUCH = 0x8001    /* (path, title, retouch document picture record) */
};

/* Error codes: the u16 error field of the request block. 0 is a silent cancellation. */
enum XTNDError {
  XTND_ERR_CANCELLED = 0,
  XTND_ERR_READ = 1,            /* the file could not be read or opened */
  XTND_ERR_WRITE = 2,           /* the file could not be written */
  XTND_ERR_DISK_FULL = 3,
  XTND_ERR_NO_MEMORY = 4,
  XTND_ERR_UNSUPPORTED = 5,     /* a variant of the format the plug-in does not handle */
  XTND_ERR_NOT_THIS_FORMAT = 6,
  XTND_ERR_NO_FILE = 7,
  XTND_ERR_READ_PROHIBITED = 8,
  XTND_ERR_OWN_FIRST = 0xF000   /* from here on: the plug-in's own codes, texts by command 6 */
};

/* The flag word: capabilities of a format (XTNDInfo) and file-type flags of a file (command 9). */
#define XTND_FLAG_2_COLORS      0x1u
#define XTND_FLAG_16_COLORS     0x2u
#define XTND_FLAG_256_COLORS    0x4u
#define XTND_FLAG_GREY          0x8u
#define XTND_FLAG_FULL_COLOR    0x10u
#define XTND_FLAG_TITLE         0x10000u
#define XTND_FLAG_MASK          0x20000u
#define XTND_FLAG_TRANSPARENT   0x40000u
#define XTND_FLAG_LAYERS        0x80000u
#define XTND_FLAG_EXIF          0x100000u
#define XTND_KIND_BITMAP        0x1000000u
#define XTND_KIND_VECTOR        0x2000000u
#define XTND_KIND_VIDEO         0x4000000u
#define XTND_KIND_SOUND         0x8000000u
#define XTND_KIND_ANIMATION     0x10000000u
/* Hosts read capability flags of 0 as this word. */
#define XTND_DEFAULT_FLAGS      0x103001Fu

/* Colour types, mask kinds and the background value of XTNDPicture. */
#define XTND_COLOR_MONO         0u
#define XTND_COLOR_GREY         1u
#define XTND_COLOR_PALETTE      2u
#define XTND_COLOR_FULL         3u
#define XTND_MASK_NONE          0u
#define XTND_MASK_1BIT          1u
#define XTND_MASK_8BIT          2u
#define XTND_NO_BACKGROUND      0xFFFFFFFFu

/* Rows of every plane are padded to a multiple of 4 bytes. */
#define XTND_ROW_BYTES(width, bits) ((((uint32_t)(width) * (uint32_t)(bits) + 31u) / 32u) * 4u)

/* The request block, always the first argument of a request entry (8 bytes everywhere). */
typedef struct XTNDRequest {
  uint32_t instance; /* the value the plug-in returned from command 0; 0 when command 0 is sent */
  uint16_t command;  /* XTNDCommand */
  uint16_t error;    /* 0 when sent; the plug-in's XTNDError on failure; command 6: the code asked */
} XTNDRequest;

/* A format's request entry: not 0 for success, 0 for failure with the code in the request
 * (commands 2 and 8 answer yes or no instead). */
typedef int32_t (XTND_CALL *XTNDEntry)(XTNDRequest *request, ...);

/* Progress callback: position out of total (the suite's converters use a total of 100). */
typedef void (XTND_CALL *XTNDProgressProc)(int32_t position, int32_t total);

/* The format record that `_GetXTNDInfo` fills; the plug-in clears it before filling.
 * 32-bit: 128 bytes, entry at 68. 64-bit: the entry pointer is 8 bytes at 72 (4 bytes of
 * alignment after the format name), the record 136 bytes. */
typedef struct XTNDInfo {
  char description[64];  /* zero-terminated Shift-JIS text shown in file dialogs */
  char formatName[4];    /* up to 3 characters: identifies the format, default extension */
  XTNDEntry entry;       /* request entry of this format */
  uint32_t versionMajor;
  uint32_t versionMinor;
  uint32_t flags;        /* capability flags; 0 is read as XTND_DEFAULT_FLAGS */
  uint8_t reserved[44];
} XTNDInfo;

typedef struct XTNDPicture XTNDPicture;
/* Sets the row bytes (and mask row bytes) by the row rule and allocates the pixel buffer and,
 * with a mask kind, the mask buffer; returns the record, or NULL when nothing could be had
 * (then nothing stays allocated and the converter fails with XTND_ERR_NO_MEMORY). */
typedef XTNDPicture *(XTND_CALL *XTNDAllocateProc)(XTNDPicture *picture);
typedef void (XTND_CALL *XTNDFreeProc)(XTNDPicture *picture);

/* The picture exchange record. Planes: rows top row first, each rowBytes long (a multiple
 * of 4); 1-bit pixels and masks leftmost pixel in the most significant bit; 24-bit pixels
 * blue, green, red; mask bit 1 or byte 255 = opaque.
 * Ownership: the host allocates the 256-entry palette (values 0x00BBGGRR) before a call and
 * frees it after; on reading the converter gets pixel and mask buffers only through the
 * allocate callback and the host frees them; on writing every buffer is the host's.
 * Picture information (command 5) uses only the first XTND_PICTURE_INFO_SIZE bytes.
 * 32-bit: 68 bytes, pointers at 44..63, background at 64. 64-bit: the five pointers are
 * 8 bytes each from offset 48 (4 bytes of alignment after maskRowBytes), background at 88,
 * the record 96 bytes. */
struct XTNDPicture {
  uint32_t width;
  uint32_t height;
  uint32_t xResolution;    /* dots per inch, 0 = not given */
  uint32_t yResolution;
  uint32_t colorType;      /* XTND_COLOR_* */
  uint32_t bitsPerPixel;   /* 1, 8 or 24 in exchanged pictures */
  uint32_t paletteEntries; /* palette pictures (0 = 256); information: colours of the file */
  uint32_t rowBytes;
  uint32_t maskKind;       /* XTND_MASK_* */
  uint32_t maskBits;       /* 1 or 8, 0 without mask */
  uint32_t maskRowBytes;
  void *pixels;
  uint32_t *palette;
  void *mask;
  XTNDAllocateProc allocate;
  XTNDFreeProc release;
  uint32_t background;     /* transparent colour; XTND_NO_BACKGROUND = none */
};
#define XTND_PICTURE_INFO_SIZE 44u

typedef struct ExifInfoRecord ExifInfoRecord;
/* Allocates textLength zero-filled bytes into text; returns the record, or NULL when the
 * memory cannot be had (a length of 0 allocates nothing and returns the record). */
typedef ExifInfoRecord *(XTND_CALL *ExifAllocateProc)(ExifInfoRecord *info);
/* Frees the text and sets it to NULL. */
typedef void (XTND_CALL *ExifFreeProc)(ExifInfoRecord *info);

/* The Exif information record filled by command 14. The text is items separated by CR,
 * each a name, a TAB and a value. The host installs both callbacks and owns the text.
 * 32-bit: 264 bytes, callbacks at 256 and 260. 64-bit: text is 8 bytes at 8, textLength
 * at 16, the callbacks 8 bytes each at 264 and 272, the record 280 bytes. */
struct ExifInfoRecord {
  uint32_t date;       /* year << 16 | month << 8 | day; 0 = none */
  uint32_t time;       /* hour << 24 | minute << 16 | second << 8; 0 = none */
  char *text;
  uint32_t textLength; /* bytes including the terminating zero; set before allocate */
  uint8_t reserved[240];
  ExifAllocateProc allocate;
  ExifFreeProc release;
};

/* The two exports, as hosts find them with GetProcAddress ("_CountXTND", "_GetXTNDInfo"). */
typedef int32_t (XTND_CALL *XTNDCountProc)(void);
typedef void (XTND_CALL *XTNDGetInfoProc)(int32_t index, XTNDInfo *info);
#define XTND_EXPORT_COUNT "_CountXTND"
#define XTND_EXPORT_GET_INFO "_GetXTNDInfo"

#ifdef __cplusplus
#define XTND_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define XTND_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

XTND_STATIC_ASSERT(sizeof(XTNDRequest) == 8, "XTNDRequest is 8 bytes");
XTND_STATIC_ASSERT(offsetof(XTNDInfo, formatName) == 64, "format name at 64");
#if defined(_WIN32) && !defined(_WIN64)
XTND_STATIC_ASSERT(sizeof(XTNDInfo) == 128, "XTNDInfo is 128 bytes");
XTND_STATIC_ASSERT(offsetof(XTNDInfo, entry) == 68, "request entry at 68");
XTND_STATIC_ASSERT(offsetof(XTNDInfo, flags) == 80, "capability flags at 80");
XTND_STATIC_ASSERT(sizeof(XTNDPicture) == 68, "XTNDPicture is 68 bytes");
XTND_STATIC_ASSERT(offsetof(XTNDPicture, pixels) == 44, "pixels at 44");
XTND_STATIC_ASSERT(offsetof(XTNDPicture, background) == 64, "background at 64");
XTND_STATIC_ASSERT(sizeof(ExifInfoRecord) == 264, "ExifInfoRecord is 264 bytes");
XTND_STATIC_ASSERT(offsetof(ExifInfoRecord, allocate) == 256, "allocate callback at 256");
#elif defined(_WIN64)
XTND_STATIC_ASSERT(sizeof(XTNDInfo) == 136, "64-bit XTNDInfo is 136 bytes");
XTND_STATIC_ASSERT(offsetof(XTNDInfo, entry) == 72, "64-bit request entry at 72");
XTND_STATIC_ASSERT(sizeof(XTNDPicture) == 96, "64-bit XTNDPicture is 96 bytes");
XTND_STATIC_ASSERT(offsetof(XTNDPicture, pixels) == 48, "64-bit pixels at 48");
XTND_STATIC_ASSERT(sizeof(ExifInfoRecord) == 280, "64-bit ExifInfoRecord is 280 bytes");
#endif
XTND_STATIC_ASSERT(offsetof(XTNDPicture, pixels) >= XTND_PICTURE_INFO_SIZE,
                   "picture information ends before the buffers");

#ifdef __cplusplus
}
#endif

#endif /* PLUGINS_CONTRACT_XTNDINTERFACE_H */
