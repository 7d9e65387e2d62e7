/* A screen design library for the design dialog's tests: fills the design record with the
   flags and frame colour given at build time and names itself when a title is given. */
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
  info->colours[0] = RGB(40, 50, 60);
  info->frame = DESIGN_FRAME;
  return info;
}

#ifdef DESIGN_TITLE
const char* _GetTitleName(char* title) {
  strcpy(title, DESIGN_TITLE == 1 ? "デザイン一" : "デザイン三");
  return title;
}
#endif
