/* A format plug-in for the host's tests. What it answers is chosen by the file it is given:
 * a text file "width height bits mode [code]", where mode is
 *   ok       a picture with a known pattern (and a 1-bit mask when bits is 1)
 *   fail     failure with the error code given
 *   alloc    asks the host for the picture's buffers; fails with code 4 when refused
 *   grow     allocates, then claims a larger picture than it was given buffers for
 *   foreign  puts a pointer of its own into the record instead of allocating
 *   nopixels information succeeds without giving any preview pixels
 *   owner    as ok; a read (command 3) writes the owner window it was given into the title
 * Built several times with other format names, versions and commands (see CMakeLists). */
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "plugins/contract/XtndInterface.h"

#ifndef TEST_FORMAT
#define TEST_FORMAT "TST"
#endif
#ifndef TEST_MAJOR
#define TEST_MAJOR 2
#endif
#ifndef TEST_MINOR
#define TEST_MINOR 1
#endif
#ifndef TEST_HAS_ERROR_TEXT
#define TEST_HAS_ERROR_TEXT 1
#endif
#ifndef TEST_HAS_GET_INFO
#define TEST_HAS_GET_INFO 1
#endif
#ifndef TEST_OPEN_FAILS
#define TEST_OPEN_FAILS 0
#endif
#ifndef TEST_HAS_METAFILE
#define TEST_HAS_METAFILE 1
#endif
#ifndef TEST_HAS_EXTENSIONS
#define TEST_HAS_EXTENSIONS 1
#endif

#if TEST_HAS_GET_INFO
typedef struct {
  unsigned width, height, bits, code;
  char mode[16];
} Script;

static int ReadScript(const char *path, Script *s) {
  FILE *f = fopen(path, "r");
  int n;
  memset(s, 0, sizeof *s);
  if (!f) return 0;
  n = fscanf(f, "%u %u %u %15s %x", &s->width, &s->height, &s->bits, s->mode, &s->code);
  fclose(f);
  return n >= 4;
}

static void Fill(XTNDPicture *p) {
  unsigned x, y;
  unsigned char *row;
  for (y = 0; y < p->height; ++y) {
    row = (unsigned char *)p->pixels + (size_t)y * p->rowBytes;
    for (x = 0; x < p->rowBytes; ++x) row[x] = (unsigned char)(x + y);
    if (p->mask) memset((unsigned char *)p->mask + (size_t)y * p->maskRowBytes, 0xF0, p->maskRowBytes);
  }
  p->palette[0] = 0x000000;
  p->palette[1] = 0xFFFFFF;
}

static unsigned char gForeign[4096];

static int32_t ReadPicture(XTNDRequest *rq, const char *path, char *title, XTNDPicture *p) {
  Script s;
  if (!ReadScript(path, &s)) { rq->error = XTND_ERR_NO_FILE; return 0; }
  if (title) strcpy(title, "title");
  if (strcmp(s.mode, "fail") == 0) { rq->error = (uint16_t)s.code; return 0; }
  /* Success without pixels; a code is kept in the error word (a converter whose preview
     failed while its information succeeded). */
  if (strcmp(s.mode, "nopixels") == 0) { rq->error = (uint16_t)s.code; return 1; }
  p->width = s.width;
  p->height = s.height;
  p->bitsPerPixel = s.bits;
  p->colorType = s.bits == 24 ? XTND_COLOR_FULL : s.bits == 8 ? XTND_COLOR_GREY : XTND_COLOR_MONO;
  p->maskKind = s.bits == 1 ? XTND_MASK_1BIT : XTND_MASK_NONE;
  p->maskBits = s.bits == 1 ? 1 : 0;
  if (strcmp(s.mode, "foreign") == 0) {
    p->pixels = gForeign;
    p->rowBytes = XTND_ROW_BYTES(s.width, s.bits);
    return 1;
  }
  if (!p->allocate(p)) { rq->error = XTND_ERR_NO_MEMORY; return 0; }
  Fill(p);
  if (strcmp(s.mode, "grow") == 0) p->height *= 4;
  if (s.code) p->background = s.code;
  return 1;
}

static int Supported(uint32_t command) {
  switch (command) {
    case XTND_CMD_READ: case XTND_CMD_WRITE: case XTND_CMD_INFORMATION: case XTND_CMD_FILE_TYPE:
    case XTND_CMD_READ_WITH_OPTION: case XTND_CMD_EXIF: case XTND_CMD_WRITE_OPTIONS_DIALOG:
      return 1;
    case XTND_CMD_READ_METAFILE: return TEST_HAS_METAFILE;
    case XTND_CMD_ERROR_TEXT: return TEST_HAS_ERROR_TEXT;
    case XTND_CMD_EXTENSION: return TEST_HAS_EXTENSIONS;
    default: return 0;
  }
}

static int32_t XTND_CALL Entry(XTNDRequest *rq, ...) {
  va_list ap;
  int32_t result = 1;
  va_start(ap, rq);
  switch (rq->command) {
    case XTND_CMD_OPEN:
      if (TEST_OPEN_FAILS) { rq->error = XTND_ERR_READ; result = 0; break; }
      rq->instance = 0x5A5A;
      break;
    case XTND_CMD_CLOSE: break;
    case XTND_CMD_SUPPORTS: result = Supported(va_arg(ap, uint32_t)); break;
    case XTND_CMD_READ: case XTND_CMD_READ_WITH_OPTION: {
      const char *path = va_arg(ap, const char *);
      char *title = va_arg(ap, char *);
      XTNDPicture *p = va_arg(ap, XTNDPicture *);
      result = ReadPicture(rq, path, title, p);
      /* Command 12 tells which option value it was given. */
      if (result && title && rq->command == XTND_CMD_READ_WITH_OPTION)
        sprintf(title, "option %u", va_arg(ap, uint32_t));
      if (result && title && rq->command == XTND_CMD_READ) {
        Script s;
        HWND owner;
        (void)va_arg(ap, uint32_t *);
        (void)va_arg(ap, int32_t);
        owner = va_arg(ap, HWND);
        if (ReadScript(path, &s) && strcmp(s.mode, "owner") == 0) sprintf(title, "owner %p", (void *)owner);
      }
      break;
    }
    case XTND_CMD_WRITE: {
      /* The file records what the host handed over: the 64 title bytes ("NULL" for none)
         and the option. */
      const char *path = va_arg(ap, const char *);
      const char *title = va_arg(ap, const char *);
      int32_t option;
      FILE *f;
      va_arg(ap, XTNDPicture *);
      va_arg(ap, uint32_t *);
      option = va_arg(ap, int32_t);
      f = fopen(path, "wb");
      if (!f) { rq->error = XTND_ERR_WRITE; result = 0; break; }
      if (title) fwrite(title, 1, 64, f);
      else fwrite("NULL", 1, 4, f);
      fwrite(&option, 4, 1, f);
      fclose(f);
      break;
    }
    case XTND_CMD_READ_METAFILE: {
      HDC dc;
      va_arg(ap, const char *);
      va_arg(ap, char *);
      dc = CreateEnhMetaFileA(NULL, NULL, NULL, NULL);
      Rectangle(dc, 0, 0, 10, 10);
      *va_arg(ap, HENHMETAFILE *) = CloseEnhMetaFile(dc);
      break;
    }
    case XTND_CMD_INFORMATION: {
      const char *path = va_arg(ap, const char *);
      char *title = va_arg(ap, char *);
      XTNDPicture *info = va_arg(ap, XTNDPicture *);
      XTNDPicture *preview = va_arg(ap, XTNDPicture *);
      Script s;
      if (!ReadScript(path, &s)) { rq->error = XTND_ERR_NO_FILE; result = 0; break; }
      if (title) strcpy(title, "info title");
      if (info) {
        info->width = s.width;
        info->height = s.height;
        info->xResolution = s.code;
        info->yResolution = s.code * 2;
        info->bitsPerPixel = s.bits;
      }
      if (preview) {
        /* A converter may point the palette elsewhere for the call; the host restores it. */
        static uint32_t ownPalette[256];
        preview->palette = ownPalette;
        result = ReadPicture(rq, path, NULL, preview);
      }
      break;
    }
    case XTND_CMD_ERROR_TEXT: {
      char *buffer = va_arg(ap, char *);
      if (rq->error == 0xF0FF) {
        /* The whole buffer, unterminated: 254 letters and a double-byte character. */
        memset(buffer, 'x', 254);
        buffer[254] = (char)0x95;
        buffer[255] = (char)0x5C;
      } else {
        sprintf(buffer, "own error %04X", rq->error);
      }
      break;
    }
    case XTND_CMD_EXTENSION: {
      int32_t i = va_arg(ap, int32_t);
      char *buffer = va_arg(ap, char *);
      if (i == 0) strcpy(buffer, ".tst");
      else if (i == 1) strcpy(buffer, ".TSX");
      else result = 0;
      break;
    }
    case XTND_CMD_FILE_TYPE: {
      va_arg(ap, const char *);
      *va_arg(ap, uint32_t *) = XTND_KIND_BITMAP | XTND_FLAG_FULL_COLOR;
      break;
    }
    case XTND_CMD_WRITE_OPTIONS_DIALOG: {
      va_arg(ap, void *);
      uint32_t *options = va_arg(ap, uint32_t *);
      if (*options == 7) { rq->error = XTND_ERR_CANCELLED; result = 0; }
      else if (*options == 8) { rq->error = XTND_ERR_WRITE; result = 0; }
      else *options = 42;
      break;
    }
    case XTND_CMD_EXIF: {
      const char *path = va_arg(ap, const char *);
      ExifInfoRecord *info = va_arg(ap, ExifInfoRecord *);
      (void)path;
      info->date = 2001 << 16 | 2 << 8 | 3;
      info->textLength = 6;
      if (!info->allocate(info)) { rq->error = XTND_ERR_NO_MEMORY; result = 0; break; }
      memcpy(info->text, "A\tB\rC", 6);
      info->textLength = 1000; /* a wrong length must not make the host read further */
      break;
    }
    default: rq->error = XTND_ERR_UNSUPPORTED; result = 0; break;
  }
  va_end(ap);
  return result;
}
#endif

int32_t XTND_CALL CountXTND(void) { return 1; }

#if TEST_HAS_GET_INFO
void XTND_CALL GetXTNDInfo(int32_t index, XTNDInfo *info) {
  memset(info, 0, sizeof *info);
  if (index != 0) return;
  strcpy(info->description, "TEST file");
  memcpy(info->formatName, TEST_FORMAT, 3);
  info->entry = Entry;
  info->versionMajor = TEST_MAJOR;
  info->versionMinor = TEST_MINOR;
}
#endif
