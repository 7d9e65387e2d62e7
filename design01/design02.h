/* Written by pictures/make-pictures.py: design 2, "マリン". */
#define DESIGN_TITLE "マリン"
/* 0x40100 joins kDesignFrameColour and kDesignBarPicture, so DESIGN_FRAME takes the place of the
   system window colour. */
#define DESIGN_FLAGS 0x40100
#define DESIGN_COLOURS {0x825A3C, 0xFFFFFF, 0x462814, 0xF0DCC8, 0x462814, 0xF0DCC8, 0x50321E, 0x000000}
#define DESIGN_FRAME 0xC88C50
#define DESIGN_DESCRIPTION "深い青でまとめた画面です。枠の線も海の色になります。"
