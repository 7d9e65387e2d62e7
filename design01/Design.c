/* A window design library: "FRAME\DESIGNnn.DSI" beside the album program. It holds no state:
   it fills the program's design record with its flags and colours and names itself; its
   pictures and description are resources. The values come from the design's own header
   (DESIGN_VALUES), which the pictures script writes with the pictures. */
#include <windows.h>
#include <string.h>

#include "design01/PhxDesignInfo.h"
#include DESIGN_VALUES

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}

PhxDesignInfo* _GetDesignInfo(PhxDesignInfo* record) {
  static const COLORREF colours[8] = DESIGN_COLOURS;
  record->flags = DESIGN_FLAGS;
  record->barColour = colours[0];
  record->textColour = colours[1];
  memcpy(record->treeColours, colours + 2, sizeof record->treeColours);
  record->viewColour = colours[6];
  record->extraColour = colours[7];
  record->frameColour = DESIGN_FRAME;
  return record;
}

char* _GetTitleName(char* title) {
  strcpy(title, DESIGN_TITLE);
  return title;
}
