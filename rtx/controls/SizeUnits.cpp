/*
 * Converts sizes between sixteenths of a pixel and the hundredths a dialog shows, and keeps one
 * width and height in step with two edits and a unit list. The block's width and height hold the
 * size; the edits show a converted copy. A typed value goes through FromUnit and the link mode, a
 * size set by the program through SetSize, UpdateUnits and ShowValues. While updating is set, edit
 * notices are dropped, so writing an edit does not feed back into the size.
 */
#include "rtx/controls/SizeUnits.h"

#include "rtx/controls/RFixNumEdit.h"

namespace {

// Rounded up for any sign of the numerator (denominator > 0).
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Clamps where a plain cast would wrap a result past 32 bits.
int32_t Narrow(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

const char* const kUnitNames[] = {"ﾄﾞｯﾄ", "cm", "ｲﾝﾁ", "%"};

}  // namespace

int32_t ToUnit(int32_t s, int32_t unit, int32_t r) {
  const int64_t v = s;
  switch (unit) {
    // Rounds down, unlike the other units, yet FromUnit's rounding up restores the size: 17
    // sixteenths show as 106 (1.06), and 106 * 16 / 100 = 16.96 comes back as 17.
    case kUnitDots: return Narrow((v * 100) >> 4);
    case kUnitCentimetres: return r > 0 ? Narrow(CeilDiv(v * 254, int64_t(16) * r)) : 0;
    case kUnitInches: return r > 0 ? Narrow(CeilDiv(v * 100, int64_t(16) * r)) : 0;
    case kUnitPercent: return r > 0 ? Narrow(CeilDiv(v * 10000, r)) : 0;
  }
  return 0;
}

int32_t FromUnit(int32_t shown, int32_t unit, int32_t r) {
  const int64_t v = shown;
  switch (unit) {
    case kUnitDots: return Narrow(CeilDiv(v * 16, 100));
    case kUnitCentimetres: return Narrow(CeilDiv(v * r * 16, 254));
    case kUnitInches: return Narrow(CeilDiv(v * r * 16, 100));
    case kUnitPercent: return Narrow(CeilDiv(v * r, 10000));
  }
  return 0;
}

int32_t ProportionalSide(int32_t startThis, int32_t startOther, int32_t other) {
  if (startOther <= 0) return 0;
  // Half the divisor rounds to nearest. The product needs 64 bits: for a 3000 by 4000 start with
  // the other side at 6000, 48000 * 96000 / 64000 gives 72000, which is 4500 pixels.
  return Narrow((int64_t(startThis) * other + startOther / 2) / startOther);
}

int32_t SizePercent(int32_t size, int32_t start) {
  if (start <= 0) return 0;
  return Narrow((start / 2 + int64_t(size) * 100) / start);
}

void SizeUnitBlock::Reset() {
  updating = 0;
  linkMode = 0;
}

void SizeUnitBlock::Init() {
  // Names go in by unit number, so the list index is the unit; UpdateUnits relies on that.
  for (int32_t i = 0; i <= lastUnit && i <= kUnitPercent; ++i)
    ::SendMessageA(unitList, CB_ADDSTRING, 0, (LPARAM)kUnitNames[i]);
  ::SendMessageA(unitList, CB_SETCURSEL, unit, 0);
  for (RFixNumEdit* edit : {widthEdit, heightEdit})
    if (edit && edit->GetHandle()) ::SendMessageA(edit->GetHandle(), EM_LIMITTEXT, 6, 0);
}

void SizeUnitBlock::UpdateUnits() {
  const LRESULT selected = ::SendMessageA(unitList, CB_GETCURSEL, 0, 0);
  if (selected >= 0 && selected <= lastUnit) unit = int32_t(selected);
  // Saved and put back rather than cleared, because SetSize calls this with the flag already set.
  const int32_t saved = updating;
  updating = 1;
  widthEdit->SetShowDecimals(unit != kUnitDots);
  heightEdit->SetShowDecimals(unit != kUnitDots);
  widthEdit->SetRange(ToUnit(kMinSixteenths, unit, ReferenceX()), ToUnit(kMaxSixteenths, unit, ReferenceX()));
  heightEdit->SetRange(ToUnit(kMinSixteenths, unit, ReferenceY()), ToUnit(kMaxSixteenths, unit, ReferenceY()));
  ShowValues();
  updating = saved;
}

void SizeUnitBlock::ShowValues() {
  const int32_t saved = updating;
  updating = 1;
  widthEdit->SetValue(ToUnit(width, unit, ReferenceX()));
  heightEdit->SetValue(ToUnit(height, unit, ReferenceY()));
  updating = saved;
}

void SizeUnitBlock::SetSize(int32_t w, int32_t h) {
  width = w;
  height = h;
  const int32_t saved = updating;
  updating = 1;
  UpdateUnits();
  updating = saved;
}

void SizeUnitBlock::ShowPercentPair(int32_t a, int32_t b) {
  if (unit != kUnitPercent) return;
  const int32_t saved = updating;
  updating = 1;
  widthEdit->SetShowDecimals(true);
  heightEdit->SetShowDecimals(true);
  widthEdit->SetValue(a);
  heightEdit->SetValue(b);
  updating = saved;
}

void SizeUnitBlock::OnWidthEdited() { Edited(true); }
void SizeUnitBlock::OnHeightEdited() { Edited(false); }

void SizeUnitBlock::Edited(bool widthSide) {
  if (updating) return;
  RFixNumEdit* edit = widthSide ? widthEdit : heightEdit;
  const int32_t shown = edit->GetValue();
  const int32_t typed = FromUnit(shown, unit, widthSide ? ReferenceX() : ReferenceY());
  auto inRange = [](int32_t s) { return s >= kMinSixteenths && s <= kMaxSixteenths; };
  switch (linkMode) {
    case 0:
      if (inRange(typed)) (widthSide ? width : height) = typed;
      break;
    case 1: {
      const int32_t other = widthSide ? ProportionalSide(startHeight, startWidth, typed)
                                      : ProportionalSide(startWidth, startHeight, typed);
      // Without starting sizes the other side comes out as 0, below the minimum, so the edit is
      // ignored.
      if (!inRange(other)) break;
      if (unit == kUnitPercent) {
        width = widthSide ? typed : other;
        height = widthSide ? other : typed;
        // Shows the typed percentage on both sides instead of converting back: with a 200 pixel
        // start, 33.33 % is stored as 1067 sixteenths, which ToUnit would show as 33.35.
        ShowPercentPair(shown, shown);
      } else {
        SetSize(widthSide ? typed : other, widthSide ? other : typed);
      }
      break;
    }
    case 2:
      SetSize(typed, typed);
      break;
  }
}
