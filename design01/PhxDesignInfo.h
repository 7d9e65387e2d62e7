/* PhxDesignInfo: the design record that a window design library ("FRAME\DESIGNnn.DSI")
   fills for the album program through "_GetDesignInfo" (96 bytes, little-endian). The
   library writes the flags and colours at 4 to 36 and the frame colour at 88 and leaves the
   rest as the program left it: the program does not clear the record between two designs.
   Plain C, so that the design libraries and the program share one layout. */
#ifndef DESIGN01_PHXDESIGNINFO_H
#define DESIGN01_PHXDESIGNINFO_H

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
typedef struct PhxDesignInfo {
  int32_t number;           /* the album program's: 0 = no design (system colours) */
  int32_t flags;            /* kDesign... below */
  COLORREF barColour;       /* +8: bars where no picture is used */
  COLORREF textColour;      /* +12: texts on the bars */
  COLORREF treeColours[4];  /* +16: first tree background and text, second tree's */
  COLORREF viewColour;      /* +32: photo views that keep the default background */
  COLORREF extraColour;     /* +36 */
  uint8_t unused40[48];
  COLORREF frameColour;     /* +88: with kDesignFrameColour */
  uint8_t unused92[4];
} PhxDesignInfo;
#pragma pack(pop)

#ifdef __cplusplus
#define PHX_DESIGN_ASSERT(c, m) static_assert(c, m)
#else
#define PHX_DESIGN_ASSERT(c, m) _Static_assert(c, m)
#endif
PHX_DESIGN_ASSERT(sizeof(PhxDesignInfo) == 96, "the design record is 96 bytes");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, flags) == 4, "flags at 4");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, barColour) == 8, "bar colour at 8");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, textColour) == 12, "text colour at 12");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, treeColours) == 16, "tree colours at 16");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, viewColour) == 32, "view colour at 32");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, extraColour) == 36, "extra colour at 36");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, unused40) == 40, "program bytes at 40");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, frameColour) == 88, "frame colour at 88");
PHX_DESIGN_ASSERT(offsetof(PhxDesignInfo, unused92) == 92, "program bytes at 92");
#undef PHX_DESIGN_ASSERT

/* The design flags. While any of the low five bits is set the program keeps the library
   loaded, so that the bars can load their own pictures from it. */
enum {
  kDesignCommandBarPictures = 0x01,
  kDesignToolBarPictures = 0x02,
  kDesignTreeButtonPictures = 0x04,
  kDesignSplitBarPictures = 0x10,
  kDesignKeepModule = 0x1F,
  kDesignBarPicture = 0x100,     /* bitmap 1001 tiles the bars */
  kDesignViewPicture = 0x800,    /* bitmap 1002 tiles the photo views */
  kDesignFrameColour = 0x40000   /* frameColour replaces the system window colour */
};

#endif
