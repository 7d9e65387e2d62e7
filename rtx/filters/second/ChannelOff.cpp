/*
 * Keeps or clears the red, green and blue bytes of a 24-bit picture by masking each row of a
 * source plane into the picture. The dialog turns its three check boxes into a bit set held by the
 * filter, and both the sample and the final run read that set. Apply starts from the backup and
 * not from the target, so a channel that was switched off comes back in full when it is switched
 * on again.
 */
#include "rtx/filters/second/ChannelOff.h"

#include <cstring>

#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/raster/RowBands.h"

void ClearChannels(Colorpctldef* picture, const uint8_t* source, int32_t keep) {
  if (picture->bits != 24) return;
  // The mask follows the bytes in memory, blue first, while the bits count from red: keep 5 gives
  // FF 00 FF, which clears green alone.
  const uint8_t mask[3] = {(uint8_t)(keep & 4 ? 0xFF : 0), (uint8_t)(keep & 2 ? 0xFF : 0),
                           (uint8_t)(keep & 1 ? 0xFF : 0)};
  // Eight pixels (24 bytes) a step as three 64-bit words, each with its own turn of the
  // three-byte mask; the pixels left over one by one.
  uint8_t pattern[24];
  // 24 is a multiple of both 3 and 8, so every step begins on a blue byte again and the same three
  // words serve the whole row.
  for (int i = 0; i < 24; ++i) pattern[i] = mask[i % 3];
  uint64_t words[3];
  std::memcpy(words, pattern, sizeof words);
  const int32_t bytes = (int32_t)picture->width * 3;
  RunRowBands((int32_t)picture->height, (int64_t)picture->rowBytes, nullptr, [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* in = source + (size_t)y * (uint32_t)picture->rowBytes;
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      int32_t x = 0;
      // A width of 10 gives 30 bytes: one step here and two pixels in the loop below. Padding at
      // the end of a row is not written.
      for (; x + 24 <= bytes; x += 24) {
        uint64_t v[3];
        std::memcpy(v, in + x, sizeof v);
        for (int k = 0; k < 3; ++k) v[k] &= words[k];
        std::memcpy(out + x, v, sizeof v);
      }
      for (; x < bytes; x += 3) {
        out[x] = in[x] & mask[0];
        out[x + 1] = in[x + 1] & mask[1];
        out[x + 2] = in[x + 2] & mask[2];
      }
    }
  });
}

int32_t ChanelOff::Apply(FilterProgress) {
  ClearChannels(target, backup, channels);
  return 1;
}

namespace {

constexpr int kRed = 3191, kGreen = 3192, kBlue = 3193;

class ChanelOffDlg : public FilterDialog {
 public:
  ChanelOffDlg(TWindow* parent, ChanelOff* filter)
      : FilterDialog(parent, kFilterChannelOff, filter->target, filter->palette), filter_(filter) {
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialog::SetupWindow();
    ::CheckDlgButton(HWindow, kRed, filter_->channels & 1 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kGreen, filter_->channels & 2 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kBlue, filter_->channels & 4 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    ClearChannels(sample, unfiltered, filter_->channels);
    MaskFilterResult(filter_, sample, unfiltered);
  }

 protected:
  void ChannelClicked() {
    filter_->channels = (::IsDlgButtonChecked(HWindow, kRed) == BST_CHECKED ? 1 : 0) |
                        (::IsDlgButtonChecked(HWindow, kGreen) == BST_CHECKED ? 2 : 0) |
                        (::IsDlgButtonChecked(HWindow, kBlue) == BST_CHECKED ? 4 : 0);
    Sample()->Refresh();
    UpdateLivePreview();
  }

 private:
  ChanelOff* filter_;
  DECLARE_RESPONSE_TABLE(ChanelOffDlg);
};

DEFINE_RESPONSE_TABLE1(ChanelOffDlg, FilterDialog)
  EV_COMMAND(kRed, ChannelClicked),
  EV_COMMAND(kGreen, ChannelClicked),
  EV_COMMAND(kBlue, ChannelClicked),
END_RESPONSE_TABLE;

}  // namespace

int32_t ChanelOff::RunDialog(HWND) {
  channels = 7;
  ChanelOffDlg dialog(nullptr, this);
  return dialog.Execute() == IDOK ? 1 : 0;
}
