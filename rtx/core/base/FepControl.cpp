/*
 * Drives a window's input method through the one input context the constructor obtains. Open sets
 * the conversion mode and picks up the composition font height, and GetInputMode reads the mode
 * back as two bits. Suspend and Resume work as a pair through suspended_. Without a context the
 * methods do nothing or return 0.
 */
#include "rtx/core/base/FepControl.h"

namespace {

constexpr DWORD kNoConversion = IME_CMODE_NOCONVERSION;                          // 0x100
constexpr DWORD kNativeFullWidth = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;       // 9
constexpr DWORD kNativeFullWidthRoman = kNativeFullWidth | IME_CMODE_ROMAN;      // 25

}  // namespace

FepControl::FepControl(HWND window) : window_(window), context_(ImmGetContext(window)) {}

FepControl::~FepControl() {
  if (!context_) return;
  ImmSetOpenStatus(context_, FALSE);
  ImmReleaseContext(window_, context_);
}

bool FepControl::IsOpen() const { return context_ && ImmGetOpenStatus(context_); }

int32_t FepControl::Open(int32_t mode) {
  if (!context_) return 0;
  if (!IsOpen()) ImmSetOpenStatus(context_, TRUE);
  DWORD conversion = 0, sentence = 0;
  const bool known = ImmGetConversionStatus(context_, &conversion, &sentence) != FALSE;
  // For a nonzero mode only bit 1 matters: 1 gives 9, while 2 or 3 gives 25.
  if (mode == 0)
    conversion = known ? conversion | kNoConversion : kNoConversion;
  else
    conversion = (mode & 2) ? kNativeFullWidthRoman : kNativeFullWidth;
  // The sentence mode goes back as it was read, or as 0 when the query failed.
  const int32_t result = ImmSetConversionStatus(context_, conversion, sentence);
  LOGFONTA font;
  // A height of zero or below leaves the earlier value, 16 at first.
  if (ImmGetCompositionFontA(context_, &font) && font.lfHeight > 0) fontHeight_ = font.lfHeight;
  return result;
}

int32_t FepControl::GetInputMode() const {
  if (!IsOpen()) return 0;
  DWORD conversion = 0, sentence = 0;
  if (!ImmGetConversionStatus(context_, &conversion, &sentence)) return 0;
  // Full-width is bit 3 and romaji bit 4 of the conversion word, so 9 gives 1 and 25 gives 3.
  return static_cast<int32_t>((conversion >> 3) & 3);
}

int32_t FepControl::SetCompositionPos(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || !context_) return 0;
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = POINT{x, y};
  ImmSetCompositionWindow(context_, &form);
  return 1;
}

void FepControl::Suspend() {
  if (IsOpen()) {
    ImmSetOpenStatus(context_, FALSE);
    // Set only when this call closed the input method, so Resume does not open one that was
    // already closed.
    suspended_ = 1;
  }
}

void FepControl::Resume() {
  if (suspended_ && context_ && !IsOpen()) ImmSetOpenStatus(context_, TRUE);
  suspended_ = 0;
}
