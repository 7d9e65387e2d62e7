/*
 * Reads page templates from INI files and keeps them grouped by category folder.
 * LoadAlbumTemplates walks the folders and constructs one PrnAlbumTemplate for each file; the
 * constructor checks as it parses and throws on the first broken rule, which makes the loader drop
 * that file. The paper item is read before the frames, and the summary values are derived from the
 * finished frames. Each template points back to its category, whose folder is needed later to
 * locate resource files.
 */
#include "phx/printing/PrnAlbumTemplate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/PhxData.h"
#include "platform/Scoped.h"

namespace {

// Sizes are those of the upright sheet in 0.1 mm; PageWidth and PageHeight exchange them for a
// page across.
struct TemplatePaper {
  int code, width, height;
  const char* name;
};
// A file's second paper item indexes this table, so its order is part of the file format and the
// range check in the constructor must match its length.
constexpr TemplatePaper kTemplatePapers[3] = {
    {43, 1000, 1480, "はがきｻｲｽﾞ"}, {DMPAPER_A4, 2100, 2970, "A4ｻｲｽﾞ"}, {DMPAPER_B5, 1820, 2570, "B5ｻｲｽﾞ"}};

// The items of a value: each comma separates, and an empty item counts as missing.
class Items {
 public:
  // Keeps empty items so that later ones hold their positions: "1,,3" gives three items with the
  // middle one empty, and an empty text gives a single empty item.
  explicit Items(const char* text) {
    std::string item;
    for (const char* p = text; ; ) {
      if (!*p || *p == ',') {
        items_.push_back(item);
        item.clear();
        if (!*p) break;
        ++p;
        continue;
      }
      const char* next = sjis::Next(p);
      item.append(p, static_cast<size_t>(next - p));
      p = next;
    }
  }
  bool Has(size_t i) const { return i < items_.size() && !items_[i].empty(); }
  const std::string& Text(size_t i) const {
    // A static empty string lets a missing item be returned by reference.
    static const std::string none;
    return i < items_.size() ? items_[i] : none;
  }
  // Only an absent item throws; atol reads text that does not start with a number as 0.
  long Required(size_t i) const {
    if (!Has(i)) throw xcancel();
    return std::atol(items_[i].c_str());
  }
  long Number(size_t i, long otherwise) const { return Has(i) ? std::atol(items_[i].c_str()) : otherwise; }
  // Flags and colours: decimal, or hexadecimal after "#".
  unsigned long Bits(size_t i, unsigned long otherwise) const {
    if (!Has(i)) return otherwise;
    const std::string& t = items_[i];
    return t[0] == '#' ? std::strtoul(t.c_str() + 1, nullptr, 16) : static_cast<unsigned long>(std::atol(t.c_str()));
  }
  // 0xRRGGBB as the platform's colour value.
  COLORREF Colour(size_t i, COLORREF otherwise) const {
    if (!Has(i)) return otherwise;
    const unsigned long v = Bits(i, 0);
    // A COLORREF holds red in its lowest byte, so the file's #FF0000 becomes 0x000000FF.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  std::vector<std::string> items_;
};

std::string ReadValue(const std::string& path, const char* key) {
  // A value longer than 1023 bytes is cut to fit.
  char value[1024] = {};
  ::GetPrivateProfileStringA("Template", key, "", value, sizeof value, path.c_str());
  return value;
}

// Uses a default that a file would not normally hold: getting exactly that one character back
// means the key is absent. A key with an empty value therefore still counts as present.
bool KeyExists(const std::string& path, const char* key) {
  char value[8] = {};
  return ::GetPrivateProfileStringA("Template", key, "\x01", value, sizeof value, path.c_str()) != 1 ||
         value[0] != '\x01';
}

}  // namespace

PrnAlbumTemplate::PrnAlbumTemplate(PrnAlbumCategory* owner, const std::string& path) : category(owner) {
  const std::string file = sjis::FileNameOf(path);
  const size_t dot = file.find_last_of('.');
  name = dot == std::string::npos ? file : file.substr(0, dot);
  // The preview lies beside the file under the same base name: "x\a.ini" gives "x\a.JPG".
  previewFile = path.substr(0, path.size() - file.size()) + name + ".JPG";

  if (!KeyExists(path, "Paper")) throw xcancel();
  const Items paper(ReadValue(path, "Paper").c_str());
  orientation = static_cast<int>(paper.Required(0));
  paperIndex = static_cast<int>(paper.Required(1));
  if ((orientation != 1 && orientation != 2) || paperIndex < 0 || paperIndex > 2) throw xcancel();
  // Margins are whole millimetres, the page 0.1 mm: compared in the margins' unit.
  const int W = PageWidth() / 10, H = PageHeight() / 10;
  // Items 2 to 5 are left, top, right and bottom; each one left out is 30 mm.
  for (int i = 0; i < 4; ++i) margins[i] = static_cast<int>(paper.Number(2 + static_cast<size_t>(i), 30));
  if (margins[0] < 0 || margins[0] > W || margins[1] < 0 || margins[1] > H) throw xcancel();
  // The far margins are measured against what the near ones leave. On upright A4, 210 mm wide, a
  // left margin of 100 allows at most 110 on the right.
  if (margins[2] < 0 || margins[2] > W - margins[0] || margins[3] < 0 || margins[3] > H - margins[1]) throw xcancel();
  backFlags = static_cast<int>(paper.Bits(6, 0));
  backColor = paper.Colour(7, RGB(255, 255, 255));
  backPicture = paper.Text(8);

  // Frames are numbered without gaps, as the first missing key ends the list even if higher
  // numbers follow.
  for (int n = 0;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "Layout%d", n);
    if (!KeyExists(path, key)) break;
    const Items line(ReadValue(path, key).c_str());
    PrnAlbumLayoutFrame f;
    f.kind = static_cast<int>(line.Required(0));
    if (f.kind < kLayoutPhoto || f.kind > kLayoutPicture) throw xcancel();
    const long x = line.Required(1), y = line.Required(2), w = line.Required(3), h = line.Required(4);
    // The file gives position and size, the rectangle keeps edges: x 100 with width 500 has its
    // right edge at 600.
    f.rect = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + w), static_cast<LONG>(y + h)};
    // Tracks the next unread item. A fixed picture has no photo number, so its file name is item
    // 5; the other kinds have the number there and their own items from 6 on.
    size_t next = 5;
    if (f.kind != kLayoutPicture) {
      const long number = line.Required(next++);
      // A photo number beyond any album only points outside the photos of the page.
      if (number < 0 || number > kMostPhotoNumber) throw xcancel();
      f.photoNumber = static_cast<int>(number);
    }
    if (f.kind == kLayoutPicture) {
      if (!line.Has(next)) throw xcancel();
      f.pictureFile = line.Text(next);
    } else if (f.kind == kLayoutPhoto) {
      f.maskFile = line.Text(next);
    } else {
      // A text frame's remaining items are optional; without them it is black, 10.5 points, with
      // an empty face name.
      f.align = static_cast<int>(line.Bits(next, 0));
      f.textColor = line.Colour(next + 1, RGB(0, 0, 0));
      if (line.Has(next + 2)) f.fontSize = std::atof(line.Text(next + 2).c_str());
      f.fontFace = line.Text(next + 3);
    }
    frames.push_back(f);
  }
  if (frames.empty()) throw xcancel();
  photosPerPage = 1;
  infoFlags = 0;
  // Photo numbers count from 0, so the highest plus one is the number of photos on a page. Picture
  // frames keep number 0 and leave it at 1. Kinds 1 to 4 set bits 0 to 3.
  for (const PrnAlbumLayoutFrame& f : frames) {
    photosPerPage = std::max(photosPerPage, f.photoNumber + 1);
    if (f.kind >= kLayoutName && f.kind <= kLayoutTime) infoFlags |= 1 << (f.kind - 1);
  }
  // Date (0x4) and time (0x8) together are replaced by one combined bit. Name, date and time give
  // 0xD, which becomes 0x11.
  if ((infoFlags & 0xC) == 0xC) infoFlags = (infoFlags & ~0xC) | 0x10;
}

// The names stand in the order of the infoFlags bits, the fifth being the combined date and time.
std::string PrnAlbumTemplate::InfoText() const {
  static const char* const kNames[5] = {"名前", "ﾒﾓ", "撮影日", "撮影時刻", "撮影日時"};
  std::string text;
  for (int i = 0; i < 5; ++i)
    if (infoFlags & (1 << i)) text += (text.empty() ? "" : ", ") + std::string(kNames[i]);
  return text.empty() ? "なし" : text;
}

// Drops any folder given in the file, so resources are looked up only in the template's own
// folder.
std::string PrnAlbumTemplate::ResourcePath(const std::string& file) const {
  return category->folder + "\\" + name + "\\" + sjis::FileNameOf(file);
}

int PrnAlbumTemplate::PaperCode() const { return kTemplatePapers[paperIndex].code; }
int PrnAlbumTemplate::PageWidth() const {
  return orientation == 2 ? kTemplatePapers[paperIndex].height : kTemplatePapers[paperIndex].width;
}
int PrnAlbumTemplate::PageHeight() const {
  return orientation == 2 ? kTemplatePapers[paperIndex].width : kTemplatePapers[paperIndex].height;
}
const char* PrnAlbumTemplate::PaperName() const { return kTemplatePapers[paperIndex].name; }

// Takes the order from before the first underscore and the name from between the first and the
// second: "02_x_y" gives 2 and "x". Without an underscore the whole name is shown and sorts last;
// "7_" has nothing left to show and falls back to the whole folder name.
void SplitCategoryName(const std::string& folderName, int& order, std::string& name) {
  const size_t bar = folderName.find('_');
  if (bar == std::string::npos) {
    order = 0x7fffffff;
    name = folderName;
    return;
  }
  order = static_cast<int>(std::atol(folderName.substr(0, bar).c_str()));
  const size_t end = folderName.find('_', bar + 1);
  name = folderName.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
  if (name.empty()) name = folderName;
}

void LoadAlbumTemplates(PrnAlbumTemplateList& list, const std::string& from) {
  if (!list.Empty()) return;
  std::string folder = from.empty() ? GetPrintAlbumFolder() : from;
  // Tested by character, since the last byte of a double-byte character can equal the backslash.
  if (!folder.empty() && !sjis::EndsWith(folder.c_str(), '\\')) folder += '\\';
  WIN32_FIND_DATAA fd;
  ScopedFindHandle h(::FindFirstFileA((folder + "*.*").c_str(), &fd));
  // A missing folder leaves the list empty, so a later call looks again.
  if (!h) return;
  do {
    const std::string dir = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || dir == "." || dir == "..") continue;
    auto category = std::make_unique<PrnAlbumCategory>();
    // The folder is set before the templates are read because they build their paths through the
    // category. The category lives on the heap, so their back pointers stay valid when its owner
    // moves into the list.
    category->folder = folder + dir;
    SplitCategoryName(dir, category->order, category->name);
    WIN32_FIND_DATAA td;
    ScopedFindHandle t(::FindFirstFileA((category->folder + "\\*.ini").c_str(), &td));
    if (t) {
      do {
        if (td.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        try {
          category->templates.push_back(
              std::make_unique<PrnAlbumTemplate>(category.get(), category->folder + "\\" + td.cFileName));
        } catch (...) {
          // An invalid template is skipped.
        }
      } while (::FindNextFileA(t.Get(), &td));
    }
    if (!category->templates.empty()) list.categories.push_back(std::move(category));
  } while (::FindNextFileA(h.Get(), &fd));
}

// Compares without regard to case. The first category with the shown name decides: if the template
// is not in it, a second category of the same name is not searched.
PrnAlbumTemplate* FindAlbumTemplate(const PrnAlbumTemplateList& list, const std::string& category,
                                    const std::string& name) {
  for (const auto& c : list.categories) {
    if (!sjis::EqualsNoCase(c->name.c_str(), category.c_str())) continue;
    for (const auto& t : c->templates)
      if (sjis::EqualsNoCase(t->name.c_str(), name.c_str())) return t.get();
    return nullptr;
  }
  return nullptr;
}

// Sorts positions rather than the list, so the categories stay where they are and stored indexes
// remain usable.
std::vector<int> PrnAlbumCategories(const PrnAlbumTemplateList& list) {
  std::vector<int> index(list.categories.size());
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int>(i);
  std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
    const PrnAlbumCategory& x = *list.categories[static_cast<size_t>(a)];
    const PrnAlbumCategory& y = *list.categories[static_cast<size_t>(b)];
    if (x.order != y.order) return x.order < y.order;
    return ::lstrcmpA(x.name.c_str(), y.name.c_str()) < 0;
  });
  return index;
}

PrnAlbumTemplateList& AlbumTemplates() {
  static PrnAlbumTemplateList list;
  return list;
}
