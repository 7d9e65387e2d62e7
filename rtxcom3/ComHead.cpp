// A fresh common file head: the library's default tag and product word, the time of the
// call packed into both stamps, and the suite's check value.
#include <string.h>
#include <time.h>

#include "rtxcom3/ComInternal.h"

namespace {

// The two lowest decimal digits of value, one in each half of the byte.
uint8_t PackTwoDigits(int value) {
  const char* text = cnvDecimalString(value);
  return (uint8_t)(((text[4] & 0x0F) << 4) | (text[5] & 0x0F));
}

void Stamp(uint8_t* stamp, const struct tm& t) {
  stamp[0] = PackTwoDigits(t.tm_year);
  stamp[1] = PackTwoDigits(t.tm_mon);
  stamp[2] = PackTwoDigits(t.tm_mday);
  stamp[3] = PackTwoDigits(t.tm_hour);
  stamp[4] = PackTwoDigits(t.tm_min);
  stamp[5] = PackTwoDigits(t.tm_sec);
}

}  // namespace

extern "C" void makeCOMhead(common_file_head* head) {
  if (!head) return;
  memset(head, 0, sizeof *head);
  memcpy(head->kind, "PREF   ", 8);
  memcpy(head->product, "QMF  ", 6);
  const time_t now = time(nullptr);
  struct tm local;
  const struct tm* t = localtime(&now);
  if (t)
    local = *t;
  else
    memset(&local, 0, sizeof local);
  Stamp(head->stamp2, local);
  Stamp(head->stamp1, local);
  head->check = COMHEAD_CHECK;
}
