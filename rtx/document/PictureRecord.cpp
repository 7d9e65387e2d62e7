/*
 * Holds the current picture and its pixel plane, set together as a pair.
 */
#include "rtx/document/PictureRecord.h"

vdatadef* gCurrentPicture = nullptr;
unsigned char* gCurrentPlane = nullptr;

void SetCurrentPicture(vdatadef* picture) {
  gCurrentPicture = picture;
  gCurrentPlane = picture ? picture->pixels : nullptr;
}
