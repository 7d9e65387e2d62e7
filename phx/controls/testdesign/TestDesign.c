/* A screen design library for the bar and cell tests: fills the design record with the
   flags and colours given at build time. */
#include <windows.h>
#include <string.h>

typedef struct {
  int number;
  int flags;
  COLORREF colours[8];
  unsigned char unused[48];
  COLORREF frame;
  unsigned char unused2[4];
} DesignInfo;

void* _GetDesignInfo(DesignInfo* info) {
  info->flags = DESIGN_FLAGS;
  info->colours[0] = DESIGN_BAR_COLOUR;
#ifdef DESIGN_TEXT_COLOUR
  info->colours[1] = DESIGN_TEXT_COLOUR;
#else
  info->colours[1] = RGB(250, 250, 0);
#endif
#ifdef DESIGN_CELL_COLOUR
  info->colours[6] = DESIGN_CELL_COLOUR;
#endif
  return info;
}

const char* _GetTitleName(char* title) {
  strcpy(title, "試験");
  return title;
}
