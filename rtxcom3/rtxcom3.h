/* RTXCOM3: the common image library of the album and retouch programs.
 *
 * Plain C interface of RTXCOM3.DLL. A host calls InitComdll once, before anything else,
 * with its INITDEF_FC callbacks; every picture record, plane and table the library hands
 * back was taken through the host's allocate callback and is released with the host's
 * own free function. The library keeps process-wide state without locks (buffered-file
 * slots, the LZW dictionary, the palette builder, the kept error): call it from one
 * thread only.
 *
 * Stored records (common_file_head) are packed and checked for their size in every build;
 * records holding pointers are checked in the 32-bit build, where their layout is the
 * one the programs exchange.
 */
#ifndef RTXCOM3_RTXCOM3_H
#define RTXCOM3_RTXCOM3_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTXCOM3_STATIC: the caller links a build of the library's own sources instead of the
 * DLL (the format plug-ins take the file calls and the palette builder that way). */
#if defined(RTXCOM3_BUILDING) || defined(RTXCOM3_STATIC)
#define RTXCOM3_API
#else
#define RTXCOM3_API __declspec(dllimport)
#endif

/* ---- Host callbacks ---------------------------------------------------------------- */

/* allocate(size): a zero-filled block, or null when memory runs out. */
typedef void* (*COM_ALLOCFUNC)(uint32_t size);
/* free(block): null is allowed. */
typedef void (*COM_FREEFUNC)(void* block);
/* A long operation is about to report positions from low to high. */
typedef void (*COM_RANGEFUNC)(int32_t low, int32_t high);
typedef void (*COM_POSFUNC)(int32_t position);

typedef struct INITDEF_FC {
  COM_ALLOCFUNC allocate;
  COM_FREEFUNC free;
  COM_RANGEFUNC progressRange;
  COM_POSFUNC progressPosition;
} INITDEF_FC;

/* ---- Picture record and palette ---------------------------------------------------- */

/* Flags of Colorpctldef. */
#define CPF_MASK 0x1000u     /* the record has a mask plane */
#define CPF_MASK8 0x200u     /* the mask has 8 bits a pixel (else 1 bit) */
#define CPF_GREY 0x100000u   /* an 8-bit picture of grey levels (white is 255) */

/* The picture record shared by the library, the retouch program and the album program.
 * Rows are stored top row first; every row starts on a multiple of 4 bytes. 24-bit pixels
 * are blue, green, red; 8-bit pixels are palette indices or grey levels; 1-bit rows are
 * most significant bit first. A mask pixel is 0 outside the shape. The planes belong to
 * whoever holds the record and come from the host allocator when the library made them. */
typedef struct Colorpctldef {
  uint32_t flags;
  int16_t dispKind;       /* meaning left to the hosts; cleared when a part is loaded */
  uint16_t bits;          /* 1, 8 or 24 */
  uint32_t width;
  uint32_t height;
  int32_t rowBytes;       /* of the pixel plane, a multiple of 4 */
  int32_t maskRowBytes;   /* of the mask plane, a multiple of 4; 0 without a mask */
  uint32_t planeSize;     /* height * rowBytes */
  uint32_t color1;        /* 1-bit pictures: what the 1 bits stand for (packed colour or index) */
  uint32_t color0;        /* 1-bit pictures: what the 0 bits stand for */
  unsigned char* pixels;
  unsigned char* mask;
} Colorpctldef;

/* One palette entry. A palette is an array of PALLET_ENTRIES of them; the functions take a
 * pointer to its first entry. The library's readers put the entry's own index in byte 0. */
typedef struct PalletDef {
  uint8_t index;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
} PalletDef;
#define PALLET_ENTRIES 256

/* ---- Common file head -------------------------------------------------------------- */

/* The 128-byte head of every data file the suite makes itself. */
#pragma pack(push, 1)
typedef struct common_file_head {
  char kind[8];           /* blank-padded tag, may end in a 0 byte */
  char product[6];        /* writer's word, blank-padded */
  uint8_t reserved14[4];
  uint16_t version;
  uint8_t type;           /* second version number or file type */
  uint8_t reserved21[23];
  uint8_t stamp1[6];      /* packed time stamps; nothing reads them back */
  uint8_t reserved50[4];
  uint8_t stamp2[6];
  uint32_t check;         /* COMHEAD_CHECK marks the file as the suite's own */
  char title[64];         /* ends in a 0 byte or fills the field */
} common_file_head;
#pragma pack(pop)

/* The check value every writer stores and every reader requires. */
#define COMHEAD_CHECK 0x51D7C0A3u

/* ---- Buffered files ---------------------------------------------------------------- */

typedef struct rFILE rFILE;

/* ---- TIFF examination ------------------------------------------------------------- */

/* What TIFreadFInfo reports of a TIFF file's first image directory. */
typedef struct tagXIMAGEINFO {
  int32_t width;
  int32_t height;
  int32_t xdpi;       /* 0 unless the resolution unit is the inch */
  int32_t field12;    /* left as it was */
  int32_t colorKind;  /* 0 black and white, 1 grey levels, 2 palette, 3 full colour */
  int32_t bits;       /* samples per pixel * bits per sample */
  int32_t colors;     /* 1, 16, 256 or 16777215 */
  int32_t rowBytes;   /* of one decoded row */
  int32_t zero32;
  int32_t zero36;
  int32_t zero40;
} tagXIMAGEINFO;

/* A caller's picture data record; only the three fields at 44 are touched (cleared). */
typedef struct tagXIMAGEDATA {
  uint8_t reserved[44];
  int32_t zero44;
  int32_t zero48;
  int32_t zero52;
} tagXIMAGEDATA;

/* The retouch program's picture record, which the library does not know: of it only the
   int32 at offset 8 (the picture's height, the upper end of the progress range) is read. */
typedef struct vdatadef vdatadef;
#define VDATADEF_PROGRESS_HIGH_OFFSET 8

/* ---- Exports ----------------------------------------------------------------------- */

RTXCOM3_API void InitComdll(const INITDEF_FC* callbacks);

/* File calls over system file handles; -1 is failure and stores the system error. */
RTXCOM3_API int wlopen(const char* path, int mode);
RTXCOM3_API int wlread(int handle, void* buffer, unsigned count);
RTXCOM3_API int wlwrite(int handle, const void* buffer, unsigned count);
RTXCOM3_API long wlseek(int handle, long offset, int origin);
RTXCOM3_API int wlclose(int handle);
RTXCOM3_API int wldelete(const char* path);
RTXCOM3_API int wlmovefile(const char* oldPath, const char* newPath);
RTXCOM3_API int wlmkdir(const char* path);
RTXCOM3_API int wlGeterror(void);
RTXCOM3_API int wlSeterror(int code);

RTXCOM3_API rFILE* ropen(const char* path, const char* mode);
RTXCOM3_API int rclose(rFILE* file);
RTXCOM3_API int rgetc(rFILE* file);
RTXCOM3_API int rputc(int byte, rFILE* file);
RTXCOM3_API unsigned rread(void* buffer, unsigned size, unsigned count, rFILE* file);
RTXCOM3_API unsigned rwrite(const void* buffer, unsigned size, unsigned count, rFILE* file);
RTXCOM3_API int rseek(rFILE* file, long offset, int origin);
RTXCOM3_API long rgetb(int n, rFILE* file);

/* Shift-JIS aware text helpers. */
RTXCOM3_API int stringcmp(const char* a, const char* b);
RTXCOM3_API char* rstrncpy(char* dst, const char* src, int n);
RTXCOM3_API char* cnvDecimalString(int value);
RTXCOM3_API int find_file(const char* path);

RTXCOM3_API Colorpctldef* AllocPicMem(Colorpctldef* record, int width, int height,
                                      int bitsAndFlags);
RTXCOM3_API int CreateColorRect(void);
RTXCOM3_API void SetColorList(const unsigned char* bgr);
RTXCOM3_API void BuildPalette(unsigned char* rgb, int n);
RTXCOM3_API int ColorToIndex(const unsigned char* bgr);
RTXCOM3_API void DeleteColorRect(void);

RTXCOM3_API void makeCOMhead(common_file_head* head);

RTXCOM3_API int _lzinit(rFILE* file);
RTXCOM3_API int _lzgetc(rFILE* file);
RTXCOM3_API int _lzputc(int byte, rFILE* file);
RTXCOM3_API int _lzdone(rFILE* file);
RTXCOM3_API long _lzcntc(rFILE* file);

RTXCOM3_API int LoadImageFile(const char* path, char* title, Colorpctldef* picture,
                              PalletDef* palette);
RTXCOM3_API int SaveImageFile(const char* path, const char* title,
                              const Colorpctldef* picture, const PalletDef* palette);

/* 0 supported (info filled), 1 the file cannot be opened or read, 6 not a TIFF file the
 * library supports. */
RTXCOM3_API int TIFreadFInfo(const char* path, char* text, tagXIMAGEINFO* info,
                             tagXIMAGEDATA* data);
RTXCOM3_API int TIFopenImage(const char* path, char* text, vdatadef* record);

/* ---- Planes of the chunked image file ------------------------------------------------ */

/* Bytes of the file from its start, or -1; 1 when a write failed for want of disk space. */
RTXCOM3_API long rlength(rFILE* file);
RTXCOM3_API int rdiskfull(rFILE* file);
/* Called after each row with the bytes it took (raw bytes written; bytes consumed reading). */
typedef void (*ChunkPlaneProgress)(void* context, uint32_t bytes);
/* The most bytes a stored LZW stream of `stored` bytes can expand to. */
RTXCOM3_API uint64_t ChunkLzwMaxOutput(uint32_t stored);
/* Reads height rows of storedRow bytes from the current position into rows `stride` apart:
   compression 0 raw rows, 1 one LZW stream ending in the end code. 1 done, 0 failed. */
RTXCOM3_API int ChunkReadPlane(rFILE* file, uint32_t compression, unsigned char* plane,
                               uint32_t storedRow, uint32_t stride, uint32_t height,
                               ChunkPlaneProgress progress, void* context);
/* Writes height rows of rowBytes as one LZW stream (a null plane writes zeros) and gives
   its stored bytes. 1 done, 0 failed. */
RTXCOM3_API int ChunkWritePlane(rFILE* file, const unsigned char* plane, uint32_t rowBytes,
                                uint32_t stride, uint32_t height, uint32_t* stored,
                                ChunkPlaneProgress progress, void* context);

RTXCOM3_API void CreateThumbnail(const Colorpctldef* source, Colorpctldef* thumbnail);
RTXCOM3_API int ExptoMEM(const Colorpctldef* source, int width, int height, char* pixels,
                         char* mask);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#ifdef __cplusplus
static_assert(sizeof(common_file_head) == 128, "common_file_head is 128 bytes");
static_assert(sizeof(PalletDef) == 4, "a palette entry is 4 bytes");
static_assert(sizeof(tagXIMAGEINFO) == 44 && offsetof(tagXIMAGEDATA, zero44) == 44,
              "TIFF information records");
static_assert(offsetof(common_file_head, version) == 18 && offsetof(common_file_head, type) == 20 &&
                  offsetof(common_file_head, stamp1) == 44 && offsetof(common_file_head, stamp2) == 54 &&
                  offsetof(common_file_head, check) == 60 && offsetof(common_file_head, title) == 64,
              "common_file_head field offsets");
static_assert(offsetof(Colorpctldef, planeSize) == 24 && offsetof(Colorpctldef, color0) == 32,
              "Colorpctldef fixed-width fields");
#if !defined(_WIN64)
static_assert(sizeof(Colorpctldef) == 44, "Colorpctldef layout of the 32-bit programs");
static_assert(sizeof(INITDEF_FC) == 16, "four callbacks");
#endif
#else
_Static_assert(sizeof(common_file_head) == 128, "common_file_head is 128 bytes");
_Static_assert(sizeof(PalletDef) == 4, "a palette entry is 4 bytes");
#endif

#endif /* RTXCOM3_RTXCOM3_H */
