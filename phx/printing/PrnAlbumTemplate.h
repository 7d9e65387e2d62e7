// Page templates: printed album pages described by INI files in category folders under
// "PRINT\ALBUM" (the folder name "NN_name" gives the order and the shown name). A template
// gives the paper (postcard, A4 or B5, upright or across), margins in whole millimetres,
// a background, and layout frames in 0.1 mm from the paper's corner, each receiving a
// photo, a fixed picture or a text of a photo (name, memo, date, time). Read once a run.
//
// A file is taken only as far as it can be printed: a missing or out-of-range paper item,
// margins that leave no page, a frame line without its required items, a kind outside
// 0..5 or a photo number outside 0..9,999 make the template invalid, and it is skipped
// silently, as is a template without frames and a category without templates.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class PrnAlbumCategory;
class PrnAlbumTemplate;

enum : int {
  kLayoutPhoto = 0,
  kLayoutName = 1,
  kLayoutMemo = 2,
  kLayoutDate = 3,
  kLayoutTime = 4,
  kLayoutPicture = 5,
};

constexpr int kMostPhotoNumber = 9999;

struct PrnAlbumLayoutFrame {
  int kind = 0;
  RECT rect{};  // 0.1 mm
  int photoNumber = 0;
  int align = 0;
  COLORREF textColor = 0;
  double fontSize = 10.5;
  std::string fontFace, pictureFile, maskFile;
};

class PrnAlbumTemplate {
 public:
  // Reads a template file; throws xcancel when it is invalid.
  PrnAlbumTemplate(PrnAlbumCategory* category, const std::string& path);

  // "名前, ﾒﾓ, ..." of the texts it prints, "なし" without any.
  std::string InfoText() const;
  // A file the template names, in the folder beside it that bears its name.
  std::string ResourcePath(const std::string& file) const;
  int PaperCode() const;
  // Page-space paper size in 0.1 mm (across: exchanged).
  int PageWidth() const;
  int PageHeight() const;
  const char* PaperName() const;

  PrnAlbumCategory* category;
  std::vector<PrnAlbumLayoutFrame> frames;
  std::string name, previewFile;
  int orientation = 1, paperIndex = 0;
  int margins[4] = {30, 30, 30, 30};  // left, top, right, bottom (mm)
  int backFlags = 0;
  COLORREF backColor = RGB(255, 255, 255);
  std::string backPicture;
  int photosPerPage = 1;
  int infoFlags = 0;
};

class PrnAlbumCategory {
 public:
  std::vector<std::unique_ptr<PrnAlbumTemplate>> templates;
  std::string folder, name;
  int order = 0x7fffffff;
};

class PrnAlbumTemplateList {
 public:
  std::vector<std::unique_ptr<PrnAlbumCategory>> categories;
  bool Empty() const { return categories.empty(); }
};

// Fills an empty list from the folder ("%sPRINT\ALBUM\" by default); a list that holds
// categories is left as it is.
void LoadAlbumTemplates(PrnAlbumTemplateList& list, const std::string& folder = std::string());
PrnAlbumTemplate* FindAlbumTemplate(const PrnAlbumTemplateList& list, const std::string& category,
                                    const std::string& name);
// The categories' positions in the order shown: by order number, then by name.
std::vector<int> PrnAlbumCategories(const PrnAlbumTemplateList& list);
// The folder name's order and shown name.
void SplitCategoryName(const std::string& folderName, int& order, std::string& name);
// The program's one template list.
PrnAlbumTemplateList& AlbumTemplates();
