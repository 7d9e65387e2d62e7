/* Gives the string id IDS_SECOND the value 0x65, decimal 101. */
#define IDS_SECOND 0x65
