// For tests: the message id an album-program call throws.
#pragma once
#include "albumbase/PhxException.h"

// The message id a call throws, or 0 when it throws nothing.
template <class F>
unsigned IdOf(F f) {
  try {
    f();
  } catch (const PhxException& e) {
    return e.Id();
  }
  return 0;
}
