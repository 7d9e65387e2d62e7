/* Written by pictures/make-pictures.py: design 3, "ナチュラル". */
#define DESIGN_TITLE "ナチュラル"
#define DESIGN_FLAGS 0x40100
/* A COLORREF holds blue highest: 0xBED2DC is red 0xDC, green 0xD2, blue 0xBE. */
#define DESIGN_COLOURS {0xBED2DC, 0x28323C, 0xF2F8FA, 0x28323C, 0xF2F8FA, 0x28323C, 0xFFFFFF, 0x000000}
#define DESIGN_FRAME 0x506E8C
#define DESIGN_DESCRIPTION "明るい砂色と白の、やわらかな画面です。枠の線は茶色になります。"
