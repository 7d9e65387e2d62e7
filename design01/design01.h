/* Written by pictures/make-pictures.py: design 1, "シック". */
#define DESIGN_TITLE "シック"
/* 0x100 is kDesignBarPicture alone: without kDesignFrameColour, the record's frameColour does not
   replace the system window colour. */
#define DESIGN_FLAGS 0x100
#define DESIGN_COLOURS {0x808080, 0x000000, 0x333333, 0xB4B4B4, 0x333333, 0xB4B4B4, 0x333333, 0x000000}
#define DESIGN_FRAME 0x000000
#define DESIGN_DESCRIPTION "デジカメVelmoraの標準の画面です。グレーと黒のツートーンカラーのシックな画面です。"
