/* A window design library: "FRAME\DESIGNnn.DSI" beside the album program. It holds no state:
   it fills the program's design record with its flags and colours and names itself; its
   pictures and description are resources. The values come from the design's own header
   (DESIGN_VALUES), which the pictures script writes with the pictures. */
#include <windows.h>
#include <string.h>

#include DESIGN_VALUES

/* The design record as the album program lays it out (96 bytes); the library writes the
   flags, the eight colours and the frame colour and leaves the rest as it finds it. */
typedef struct {
  int number;
  unsigned flags;
  COLORREF colours[8];
  unsigned char programOwned[48];
  COLORREF frame;
  unsigned char programOwned2[4];
} DesignRecord;

typedef char DesignRecordIs96Bytes[sizeof(DesignRecord) == 96 ? 1 : -1];

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}

DesignRecord* _GetDesignInfo(DesignRecord* record) {
  static const COLORREF colours[8] = DESIGN_COLOURS;
  record->flags = DESIGN_FLAGS;
  memcpy(record->colours, colours, sizeof colours);
  record->frame = DESIGN_FRAME;
  return record;
}

char* _GetTitleName(char* title) {
  strcpy(title, DESIGN_TITLE);
  return title;
}
