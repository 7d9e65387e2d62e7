// The installed faces the text tools and the 3-D text choose from, with their kind flags,
// and "ﾌｫﾝﾄ選択", the small pop-up list that shows each face name in its own face and closes
// on the first choice.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

enum : uint8_t {
  kFontJapanese = 0x01,
  kFontSymbol = 0x02,
  kFontTrueTypeJapanese = 0x20,
  kFontTrueTypeSymbol = 0x40,
  kFontTrueTypeWestern = 0x80,
};
constexpr int32_t kMaxListedFonts = 400;

struct FontEntry {
  HFONT font = nullptr;  // the face at 24 pixels, to draw its name
  uint8_t flags = 0;
  char name[32] = {};
};

class FontList {
 public:
  FontList() = default;
  ~FontList();
  FontList(const FontList&) = delete;
  FontList& operator=(const FontList&) = delete;
  std::vector<FontEntry> entries;
};

// One enumeration of the installed faces: calls `take` for each (as EnumFontFamiliesEx
// reports them). Tests put their own here; null restores the platform's.
using FontEnumerator = void (*)(HDC dc, FONTENUMPROCA take, LPARAM data);
void SetFontEnumerator(FontEnumerator enumerator);

// Counts the listed faces (at most 400), then fills that many entries: a second pass that
// meets more faces (one installed in between) never stores beyond the count. Faces named
// with "@", "#", "$", "%" or "&", of other character sets, or non-TrueType vector fonts are
// left out. Null when memory runs out.
std::unique_ptr<FontList> BuildFontList(HDC dc);

FontList* GetInstalledFontList(HDC dc);
void FreeInstalledFontList();
// The flags of the installed face of exactly that name, masked with 0xE3; -1 for none.
int32_t GetInstalledFontFlags(const char* name);

// The 3-D text's face: "ﾌｫﾝﾄ選択" over TrueType faces ("和文" and "欧文" filter them),
// opened under or above `anchor`. name: 33 bytes in (the current face) and out. 0 nothing
// chosen, 1 a face, 2 a TrueType symbol face.
int32_t ChooseFontFor3DText(HWND parent, char* name, HWND anchor);
// The text panel's face: "ﾌｫﾝﾄ選択" over the faces of one kind (0 Japanese, 1 Western, no
// symbol faces), "TrueTypeﾌｫﾝﾄだけ" kept by the caller (in and out). name: 33 bytes in and
// out; flags: the chosen entry's flags. 1 a face was chosen, 2 none.
int32_t ChooseFontOfKind(HWND parent, int32_t kind, FontList* list, char* name, HWND anchor, bool* trueTypeOnly,
                         uint8_t* flags);
// "書体名" (names drawn in one plain face): the caller keeps it in its settings.
void SetFontChooserPlainNames(bool plain);
bool FontChooserPlainNames();
// The list height H for c listed faces when no height is remembered: 25 x min(max(c, 5), 20)
// + 10.
int32_t FontChooserListHeight(int32_t count);
