/*
 * Turns a message id and a text into one message, cut at 511 bytes.
 */
#include "phx/search/SearchStrings.h"

#include <cstdio>

#include "albumbase/PhxException.h"

std::string FormatSearchText(unsigned id, const char* text) {
  const std::string format = LoadMessageText(id);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format.c_str(), text);
  return buffer;
}
