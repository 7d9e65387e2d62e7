// The document through the entries the main window uses: photos registered from
// parameters (read through the BMP plug-in beside the tests), the grid they are arranged
// on, the engine's messages as the user meets them, and files replaced by the output.
#include "mosaro/app/CMosaroDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "albumconverters/ImageFileOps.h"
#include "albumconverters/QrpConverter.h"
#include "albumconverters/XTDList.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputImageToFile.h"
#include "mosaro/app/XtndHost.h"
#include "albumpicture/ImageRecord.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {
namespace {

// A small 24-bit BMP of one grey.
void WriteBmp(const std::string& path, int w, int h, uint8_t shade) {
  suitetest::WriteBmp24(path, w, h, [shade](int, int) { return RGB(shade, shade, shade); });
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Recorder {
  std::vector<std::string> boxes, helpBoxes, status;
  void Attach(CMosaroDoc& doc) {
    doc.ui.messageBox = [this](const std::string& t, UINT) { boxes.push_back(t); return IDOK; };
    doc.ui.helpBox = [this](const std::string& t, UINT) { helpBoxes.push_back(t); return IDOK; };
    doc.ui.statusText = [this](const std::string& t) { status.push_back(t); };
  }
};

// A 24-bit picture record with its pixels allocated (the caller frees it).
ImageRecord SmallPicture(int w, int h) {
  ImageRecord picture;
  ClearImage(picture);
  picture.width = w;
  picture.height = h;
  picture.bits = 24;
  AllocImage(picture);
  return picture;
}

std::vector<std::string> Photos(const suitetest::TempFolder& folder, int n, int w = 64, int h = 48) {
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) {
    paths.push_back(folder.File("p" + std::to_string(i) + ".bmp"));
    WriteBmp(paths.back(), w, h, static_cast<uint8_t>(20 * i));
  }
  return paths;
}

TEST(MosaroDoc, RegisteredPhotosAreArrangedInRowsAroundTheReference) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("mosarodoc");
  const std::vector<std::string> all = Photos(folder, 17);
  struct Case {
    int photos;
    int onReference;  // the photo on cell 144
    int rowLength;    // photos in the first row
  } cases[] = {{3, 1, 3}, {7, 1, 4}, {16, 5, 4}};
  for (const Case& c : cases) {
    CMosaroDoc doc;
    Recorder r;
    r.Attach(doc);
    EXPECT_EQ(doc.RegisterPhotos(std::vector<std::string>(all.begin(), all.begin() + c.photos)), c.photos);
    ASSERT_EQ(doc.PlacedCount(), c.photos);
    EXPECT_EQ(doc.Cell(144), all[c.onReference]) << c.photos;
    // The first row starts left of the reference by the photo's place in it.
    const int first = 144 - c.onReference % c.rowLength - (c.onReference / c.rowLength) * 17;
    EXPECT_EQ(doc.Cell(first), all[0]) << c.photos;
    EXPECT_EQ(doc.Cell(first + c.rowLength - 1), all[c.rowLength - 1]) << c.photos;
    EXPECT_TRUE(doc.Cell(first + c.rowLength).empty()) << c.photos;
    EXPECT_TRUE(r.boxes.empty());
  }
  // A seventeenth photo leaves the grid to the user.
  CMosaroDoc doc;
  doc.RegisterPhotos(all);
  EXPECT_EQ(doc.Engine().GetPhotoCount(), 17);
  EXPECT_EQ(doc.PlacedCount(), 0);
  EXPECT_EQ(doc.AutoArrange(), -1);
}

// Photos dragged on the grid: moved, swapped, taken off, and no seventeenth one placed.
TEST(MosaroDoc, PhotosMoveSwapAndLeaveTheGrid) {
  suitetest::TempFolder folder("mosarodoc");
  const std::vector<std::string> all = Photos(folder, 17);
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  doc.RegisterPhotos(std::vector<std::string>(all.begin(), all.begin() + 3));  // cells 143, 144, 145
  ASSERT_EQ(doc.Cell(143), all[0]);
  EXPECT_TRUE(doc.PlacePhoto(all[0], 145));  // swapped
  EXPECT_EQ(doc.Cell(145), all[0]);
  EXPECT_EQ(doc.Cell(143), all[2]);
  EXPECT_TRUE(doc.PlacePhoto(doc.Cell(143), 10));  // moved to an empty cell, named by its cell
  EXPECT_EQ(doc.Cell(10), all[2]);
  EXPECT_TRUE(doc.Cell(143).empty());
  EXPECT_EQ(doc.PlacedCount(), 3);
  doc.RemoveFromGrid(10);
  EXPECT_EQ(doc.PlacedCount(), 2);
  doc.MoveReference(145);
  EXPECT_EQ(doc.ReferenceCell(), 145);
  // The grid takes 16 photos at most.
  doc.RegisterPhotos(std::vector<std::string>(all.begin() + 3, all.end()));
  for (int i = 2; i < 16; ++i) EXPECT_TRUE(doc.PlacePhoto(all[i], 200 + i)) << i;
  EXPECT_EQ(doc.PlacedCount(), 16);
  EXPECT_FALSE(doc.PlacePhoto(all[16], 50));
  EXPECT_TRUE(doc.Cell(50).empty());
  // From the list, not even onto a full cell.
  EXPECT_FALSE(doc.DropListPhoto(all[16], 202));
  EXPECT_EQ(doc.Cell(202), all[2]);
  EXPECT_FALSE(doc.DropListPhoto(all[2], 50));
  EXPECT_EQ(doc.PlacedCount(), 16);
}

// A photo dropped from the list onto a full cell: the cell's photo moves beside the block
// of photos, to the free cell nearest to it in its row or column; a photo that lay on the
// grid leaves its old cell.
TEST(MosaroDoc, AListPhotoDroppedOnAFullCellMovesItsOccupantNearby) {
  suitetest::TempFolder folder("mosarodoc");
  const std::vector<std::string> all = Photos(folder, 4);
  struct Case {
    const char* name;
    int cells[3];  // where the first three photos lie
    int target;
    int freeCell;
  } cases[] = {
      {"above (a tie with below keeps above)", {143, 144, 145}, 144, 127},
      {"below", {127, 144, 145}, 144, 161},
      {"left", {127, 144, 161}, 144, 143},
      {"no candidate: the first empty cell", {0, 288, 144}, 144, 1},
      // The block reaches down to the empty reference cell (144): the right edge is nearest.
      {"the reference cell counts in the block", {10, 11, 12}, 11, 13},
  };
  for (const Case& c : cases) {
    CMosaroDoc doc;
    Recorder r;
    r.Attach(doc);
    doc.RegisterPhotos(std::vector<std::string>(all.begin(), all.begin() + 3));  // 143, 144, 145
    for (int i = 0; i < 3; ++i) doc.PlacePhoto(all[i], 200 + i);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.PlacePhoto(all[i], c.cells[i])) << c.name;
    EXPECT_EQ(doc.FindFreeCellNear(c.target), c.freeCell) << c.name;
  }
  {
    // Right: the block's right edge is nearest.
    CMosaroDoc doc;
    doc.RegisterPhotos(all);  // 143, 144, 145, 146 (one row of four)
    doc.ClearGrid();
    const int cells[4] = {127, 143, 144, 161};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.PlacePhoto(all[i], cells[i]));
    EXPECT_EQ(doc.FindFreeCellNear(144), 145);
  }
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  doc.RegisterPhotos(std::vector<std::string>(all.begin(), all.begin() + 3));
  doc.RemoveFromGrid(145);
  ASSERT_EQ(doc.PlacedCount(), 2);
  // The list photo onto the reference cell's photo: that photo goes just above the block.
  const std::string occupant = doc.Cell(144);
  EXPECT_TRUE(doc.DropListPhoto(all[2], 144));
  EXPECT_EQ(doc.Cell(144), all[2]);
  EXPECT_EQ(doc.Cell(127), occupant);
  EXPECT_EQ(doc.PlacedCount(), 3);
  // A photo from the grid dropped again leaves its old cell; the count stays.
  EXPECT_TRUE(doc.DropListPhoto(all[2], 10));
  EXPECT_EQ(doc.Cell(10), all[2]);
  EXPECT_TRUE(doc.Cell(144).empty());
  EXPECT_EQ(doc.PlacedCount(), 3);
}

// A photo dragged out of the photo list is the document's only in the layout stage, and a
// change of stage drops it.
TEST(MosaroDoc, AListDragBelongsToTheLayoutStageAndEndsWithIt) {
  _controlfp(_MCW_EM, _MCW_EM);
  CMosaroDoc doc;
  EXPECT_EQ(doc.BeginListDrag("C:\\a.jpg", 1), 0);
  EXPECT_EQ(doc.DraggedPhoto(), "C:\\a.jpg");
  EXPECT_EQ(doc.ListDragging(), 1);
  doc.SetStage(1);
  EXPECT_EQ(doc.DraggedPhoto(), "");
  EXPECT_EQ(doc.ListDragging(), 0);
  for (int stage : {1, 2}) {
    doc.SetStage(stage);
    EXPECT_EQ(doc.BeginListDrag("C:\\b.jpg", 1), stage);
    EXPECT_EQ(doc.DraggedPhoto(), "");
    EXPECT_EQ(doc.ListDragging(), 0);
  }
  doc.SetStage(0);
  ASSERT_EQ(doc.BeginListDrag("C:\\b.jpg", 1), 0);
  doc.EndListDrag();
  EXPECT_EQ(doc.DraggedPhoto(), "");
  EXPECT_EQ(doc.ListDragging(), 0);
}

// A photo removed from the list leaves the grid too: no cell names a photo that is gone.
TEST(MosaroDoc, ARemovedPhotoLeavesTheGrid) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("mosaroremove");
  const std::vector<std::string> all = Photos(folder, 3);
  CMosaroDoc doc;
  std::vector<int> hints;
  doc.ui.update = [&](int hint) { hints.push_back(hint); };
  ASSERT_EQ(doc.RegisterPhotos(all), 3);
  ASSERT_EQ(doc.PlacedCount(), 3);
  hints.clear();
  doc.RemovePhoto(1);
  EXPECT_EQ(doc.Engine().GetPhotoCount(), 2);
  EXPECT_EQ(doc.Engine().FindPhoto(all[1].c_str()), -1);
  EXPECT_EQ(doc.PlacedCount(), 2);
  for (int cell = 0; cell < CMosaroDoc::kCells; ++cell) EXPECT_NE(doc.Cell(cell), all[1]) << cell;
  ASSERT_GE(hints.size(), 2u);
  EXPECT_EQ(hints[hints.size() - 2], (1 << 16) | 2);
  EXPECT_EQ(hints.back(), 3);
  doc.RemovePhoto(7);  // no such photo: nothing
  EXPECT_EQ(doc.Engine().GetPhotoCount(), 2);
}

TEST(MosaroDoc, TurnedPhotosRegisterAtTheReferenceSizeInTheirOrientation) {
  suitetest::TempFolder folder("mosarodoc");
  WriteBmp(folder.File("wide.bmp"), 64, 48, 10);
  WriteBmp(folder.File("tall.bmp"), 48, 64, 10);
  WriteBmp(folder.File("small.bmp"), 32, 24, 10);
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  EXPECT_EQ(doc.RegisterPhotos({folder.File("wide.bmp"), folder.File("tall.bmp/90"), folder.File("small.bmp/180")}), 3);
  ASSERT_EQ(doc.Engine().GetPhotoCount(), 3);
  for (int i = 0; i < 3; ++i) {
    CKpic* p = doc.Engine().GetPhoto(i);
    EXPECT_EQ(p->Width(), 64) << i;
    EXPECT_EQ(p->Height(), 48) << i;
    EXPECT_TRUE(p->IsLoaded()) << i;
  }
  EXPECT_EQ(doc.RotationOf(folder.File("tall.bmp")), 3);
}

// A photo registered turned, removed, and registered again unturned is read unturned
// whenever the engine asks for its pixels again.
TEST(MosaroDoc, APhotoRegisteredAgainKeepsOnlyItsNewTurn) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("mosarodoc");
  const std::string path = folder.File("square.bmp");
  suitetest::WriteBmp24(path, 32, 32, [](int x, int y) { return RGB(8 * x, 4 * y, x < y ? 200 : 0); });
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  ASSERT_EQ(doc.RegisterPhotos({path + "/90"}), 1);
  const std::vector<uint32_t> turned(doc.Engine().GetPhoto(0)->pixels.GetData(),
                                     doc.Engine().GetPhoto(0)->pixels.GetData() + 32 * 32);
  doc.RemovePhoto(0);
  EXPECT_EQ(doc.RotationOf(path), 0);
  ASSERT_EQ(doc.RegisterPhotos({path}), 1);
  CKpic* photo = doc.Engine().GetPhoto(0);
  const std::vector<uint32_t> plain(photo->pixels.GetData(), photo->pixels.GetData() + 32 * 32);
  ASSERT_NE(plain, turned);
  // Read again as the engine reads a photo whose pixels it let go.
  photo->pixels.SetSize(0);
  MosaroCallback callback(doc);
  EXPECT_EQ(callback.LoadPhotoImage(CString(path.c_str())), 1);
  ASSERT_EQ(photo->pixels.GetSize(), 32 * 32);
  EXPECT_EQ(std::vector<uint32_t>(photo->pixels.GetData(), photo->pixels.GetData() + 32 * 32), plain);
  EXPECT_TRUE(r.boxes.empty());
}

// A photo whose file went away is not loaded: its pixel array stays empty, never a black
// picture of full size that the engine would count as loaded.
TEST(MosaroDoc, AFailedReadLeavesNoPixels) {
  suitetest::TempFolder folder("mosarodoc");
  const std::vector<std::string> paths = Photos(folder, 1);
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  ASSERT_EQ(doc.RegisterPhotos(paths), 1);
  CKpic* photo = doc.Engine().GetPhoto(0);
  ASSERT_TRUE(photo->IsLoaded());
  photo->pixels.SetSize(0);
  ASSERT_TRUE(DeleteFileA(paths[0].c_str()));
  EXPECT_EQ(doc.LoadPhotoPixels(paths[0], 0), -1);
  EXPECT_EQ(photo->pixels.GetSize(), 0);
  EXPECT_FALSE(photo->IsLoaded());
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].compare(0, paths[0].size() + 1, paths[0] + "\n"), 0) << r.boxes[0];
}

// The engine's messages as the user meets them: plain ones shown, silent and automatic
// ones answered without a box, the one help kind with its Help button.
TEST(MosaroDoc, EngineMessagesFollowTheirKinds) {
  CMosaroDoc doc;
  Recorder r;
  r.Attach(doc);
  // A photo that does not exist: the engine's question shows with its path.
  doc.Engine().AddPhoto("Z:\\no\\such\\photo.bmp");
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], "Z:\\no\\such\\photo.bmp\nという名前のファイルが見つかりません。");
  CVkCallback* cb = doc.Engine().Core()->callback;
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->Ask("@@Y %s\nこの原画をリストから削除します。", MB_YESNO, "a", ""), IDYES);
  EXPECT_EQ(cb->Ask("@@Y %s", MB_OKCANCEL, "a", ""), IDOK);
  EXPECT_EQ(cb->Ask("@@@ x", MB_YESNO, "", ""), IDOK);
  EXPECT_EQ(r.boxes.size(), 1u);
  cb->Notify("@@Y x", MB_OK, "", "");
  cb->Notify("@@H 合成できていない元写真があります。", MB_OK, "", "");
  EXPECT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.helpBoxes, std::vector<std::string>{"合成できていない元写真があります。"});
  const size_t shown = r.status.size();
  cb->SetStatusText(0, "@@@ 最初の原画を基準の位置に配置しました。", "", "");
  EXPECT_EQ(r.status.size(), shown);
  cb->SetStatusText(0, "%s という名前のファイルが読み込めません。", "a.jpg", "");
  ASSERT_EQ(r.status.size(), shown + 1);
  EXPECT_EQ(r.status.back(), "a.jpg という名前のファイルが読み込めません。");
}

// The run's progress: the window's text names the photo; a key that the window takes as
// a stop request hides it and asks; "中止" stops the run, "続行" brings the window back;
// once the run has ended nothing is shown or asked.
TEST(MosaroDoc, ProgressStopQuestionAndEnd) {
  CMosaroDoc doc;
  std::vector<std::string> log;
  bool stop = false;
  doc.ui.progressShow = [&](const std::string& t) { log.push_back("show " + t); };
  doc.ui.progressHide = [&] { log.push_back("hide"); };
  doc.ui.progressSet = [&](int p) { log.push_back("set " + std::to_string(p)); };
  doc.ui.progressIsStop = [&](int key) { return key == 27; };
  doc.ui.stopQuestion = [&](const std::string& q) {
    log.push_back("ask " + q);
    return stop;
  };
  CVkCallback* cb = doc.Engine().Core()->callback;
  cb->BeginProgress("%s の合成位置を探しています。", "", "元写真の合成を中止しますか", "C:\\a\\b.jpg");
  EXPECT_EQ(cb->StepProgress(0, 5), 2);
  EXPECT_EQ(cb->StepProgress(1, 6), 2);  // the left button away from the stop button
  EXPECT_EQ(cb->StepProgress(27, 7), 2);
  stop = true;
  EXPECT_EQ(cb->StepProgress(27, 8), -1);
  cb->EndProgress();
  EXPECT_EQ(cb->StepProgress(27, 9), 2);
  const std::vector<std::string> expected = {
      "show b.jpg の合成位置を探しています。", "set 5", "set 6", "hide", "ask 元写真の合成を中止しますか",
      "show b.jpg の合成位置を探しています。", "set 7", "hide", "ask 元写真の合成を中止しますか", "hide"};
  EXPECT_EQ(log, expected);
}

// The save dialog's write without its window: the replaced file put aside first and put
// back when the write fails.
void WriteReplacing(const std::string& path, const ImageRecord& picture) {
  BackupRecord backup;
  BackupExistingFile(backup, path);
  try {
    XtndWriteImage(path, "", picture, 0, nullptr, nullptr);
  } catch (...) {
    RestoreBackup(backup);
    throw;
  }
}

// A replaced output file is kept aside during the write and put back when it fails.
TEST(MosaroDoc, AReplacedOutputIsKeptAndPutBackWhenWritingFails) {
  suitetest::TempFolder folder("mosarodoc");
  ImageRecord picture = SmallPicture(8, 4);
  // No plug-in writes ".xyz": the write fails and the old file is back under its name.
  const std::string failing = folder.File("pano.xyz");
  { std::ofstream(failing) << "old"; }
  EXPECT_ANY_THROW(WriteReplacing(failing, picture));
  EXPECT_EQ(ReadAll(failing), "old");
  EXPECT_FALSE(Exists(folder.File("pano.$yz")));
  // An extension starting with "$" would name the file itself as its backup.
  const std::string dollar = folder.File("pano.$yz");
  { std::ofstream(dollar) << "dollar"; }
  EXPECT_ANY_THROW(WriteReplacing(dollar, picture));
  EXPECT_EQ(ReadAll(dollar), "dollar");
  // Written: the new picture under the name, the old file beside it.
  const std::string bmp = folder.File("pano.bmp");
  { std::ofstream(bmp) << "old"; }
  WriteReplacing(bmp, picture);
  EXPECT_EQ(ReadAll(bmp).substr(0, 2), "BM");
  EXPECT_EQ(ReadAll(folder.File("pano.$mp")), "old");
  // A file that is not there has no backup, and nothing is put back.
  BackupRecord none;
  BackupExistingFile(none, folder.File("new.bmp"));
  EXPECT_EQ(none.target, folder.File("new.bmp"));
  EXPECT_EQ(none.backup, "");
  FreeImage(picture);
}

}  // namespace

// One blue 64 × 48 photo registered and fixed where the composition's axis meets its
// centre, the composition's focal length its width; null when it could not be registered.
CKpic* FixOneBluePhoto(CMosaroDoc& doc, const suitetest::TempFolder& folder) {
  const std::string path = folder.File("c.bmp");
  suitetest::WriteBmp24(path, 64, 48, [](int, int) { return RGB(10, 120, 230); });
  if (doc.RegisterPhotos({path}) != 1) return nullptr;
  CVkCore* core = doc.Engine().Core();
  CKpic* photo = core->GetPhotoAt(0);
  photo->layoutState = 3;
  photo->focal = 64;
  photo->principal = Vec2d(31.5, 23.5);
  core->fixedCount = 1;
  core->compositionFocal = 64;
  return photo;
}

namespace {

// A frame taller than wide and one wider than tall, inside the one fixed photo, rendered at
// the long side 1600: the picture has the size the output form shows (the tall frame's
// width cut to whole pixels, its height the long side), no row or column of it left white.
TEST(MosaroDoc, PortraitAndLandscapeOutputsHaveNoWhiteRowOrColumn) {
  suitetest::TempFolder folder("mosaroportrait");
  CMosaroDoc doc;
  ASSERT_NE(FixOneBluePhoto(doc, folder), nullptr);
  const struct {
    RECT frame;
    SIZE size;
    long rows;
  } cases[] = {{{-10, -15, 10, 15}, {1066, 1600}, 1600}, {{-15, -10, 15, 10}, {1600, 1066}, 1066}};
  for (const auto& c : cases) {
    EXPECT_EQ(FitToLongSide(c.frame.right - c.frame.left, c.frame.bottom - c.frame.top, 1600).cx, c.size.cx);
    ImageRecord picture;
    ClearImage(picture);
    CArray<uint32_t, uint32_t> strips;
    doc.Engine().SetProgressState(2);
    ASSERT_TRUE(RenderOutputPicture(doc, doc.Engine(), c.frame, c.size.cx, 0, c.size, picture, strips));
    doc.Engine().SetProgressState(0);
    EXPECT_EQ(picture.width, c.size.cx);
    EXPECT_EQ(picture.height, c.rows);
    std::vector<int> whiteInRow(static_cast<size_t>(picture.height)), whiteInColumn(static_cast<size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = picture.pixels + static_cast<size_t>(y) * picture.rowBytes + 3 * x;
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        whiteInRow[static_cast<size_t>(y)] += white;
        whiteInColumn[static_cast<size_t>(x)] += white;
      }
    EXPECT_EQ(*std::max_element(whiteInRow.begin(), whiteInRow.end()), 0) << c.size.cx;
    EXPECT_EQ(*std::max_element(whiteInColumn.begin(), whiteInColumn.end()), 0) << c.size.cx;
    FreeImage(picture);
  }
}

// The frame offered for a new composition lies inside the picture: one photo, level or
// tilted, written at the default frame shows no white pixel (the bounds of a tilted photo
// take in white corners, and the pixels along their left edge lie just off the photo).
TEST(MosaroDoc, TheDefaultFrameWritesNoWhite) {
  suitetest::TempFolder folder("mosarodefaultframe");
  for (double roll : {0.0, 0.2}) {
    CMosaroDoc doc;
    CKpic* photo = FixOneBluePhoto(doc, folder);
    ASSERT_NE(photo, nullptr);
    photo->roll = roll;
    doc.FitOutputFrame(RECT{-100000, -100000, 100000, 100000}, 6);
    const RECT frame = doc.OutputFrame();
    ASSERT_FALSE(IsRectEmpty(&frame)) << roll;
    const SIZE size = FitToLongSide(frame.right - frame.left, frame.bottom - frame.top, 400);
    ImageRecord picture;
    ClearImage(picture);
    CArray<uint32_t, uint32_t> strips;
    doc.Engine().SetProgressState(2);
    ASSERT_TRUE(RenderOutputPicture(doc, doc.Engine(), frame, size.cx, 0, size, picture, strips));
    doc.Engine().SetProgressState(0);
    int white = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = picture.pixels + static_cast<size_t>(y) * picture.rowBytes + 3 * x;
        white += p[0] == 255 && p[1] == 255 && p[2] == 255;
      }
    EXPECT_EQ(white, 0) << roll << ": frame " << frame.left << "," << frame.top << " " << frame.right << ","
                        << frame.bottom << " at " << size.cx << " x " << size.cy;
    // Most of the photo is still offered.
    EXPECT_GT((frame.right - frame.left) * (frame.bottom - frame.top), 64 * 48 / 2) << roll;
    FreeImage(picture);
  }
}

// The output's strips pulled into the picture: 1000 × 33 takes three strips, the third
// copying one row; each entry gives its bytes from bits 16-23, 8-15 and 0-7 in that order.
// A strip the user stopped ends the pull quietly (the stop is no failure), nothing copied.
TEST(MosaroDoc, OutputStripsFillThePictureRowByRow) {
  suitetest::TempFolder folder("mosarostrips");
  CMosaroDoc doc;
  ASSERT_NE(FixOneBluePhoto(doc, folder), nullptr);
  CVkCore* core = doc.Engine().Core();
  const struct {
    int state;
    bool copied;
  } rows[] = {{2, true}, {-1, false}};
  for (const auto& row : rows) {
    ImageRecord picture = SmallPicture(1000, 33);
    std::memset(picture.pixels, 0x55, static_cast<size_t>(picture.rowBytes) * picture.height);
    CArray<uint32_t, uint32_t> strips;
    strips.SetSize(16 * 1000);
    ASSERT_EQ(doc.Engine().PrepareOutput(-15, 0, 15, 1, 1000, 0), 1);
    ASSERT_EQ(core->outputHeight, 33);
    doc.Engine().SetProgressState(row.state);
    try {
      PullOutputStrips(picture, doc.Engine(), strips);
    } catch (const std::exception& e) {
      ADD_FAILURE() << row.state << ": " << e.what();
    }
    int copied = 0, untouched = 0;
    for (int y = 0; y < 33; ++y)
      for (int x = 0; x < 1000; ++x) {
        const uint8_t* p = picture.pixels + static_cast<size_t>(y) * picture.rowBytes + 3 * x;
        untouched += p[0] == 0x55 && p[1] == 0x55 && p[2] == 0x55;
        copied += std::abs(p[0] - 230) <= 1 && std::abs(p[1] - 120) <= 1 && std::abs(p[2] - 10) <= 1;
      }
    EXPECT_EQ(copied, row.copied ? 33000 : 0) << row.state;
    EXPECT_EQ(untouched, row.copied ? 0 : 33000) << row.state;
    doc.Engine().SetProgressState(0);
    FreeImage(picture);
  }
}

// The writer gets the title as 64 bytes, zero after the text, and option 1; for an empty
// title the host hands over a zeroed buffer of its own.
TEST(MosaroDoc, TheWriterGetsTheTitleInSixtyFourBytesAndOptionOne) {
  suitetest::TempFolder folder("mosarotitle");
  XTDListSetup setup;
  setup.programFolder = suitetest::ProgramFolder() + "\\xtdtest";
  XTDList formats(setup);
  ImageRecord picture = SmallPicture(4, 2);
  const struct {
    std::string title;
    std::string recorded;
  } cases[] = {
      {"twenty bytes of text", "twenty bytes of text" + std::string(44, '\0')},
      {"", std::string(64, '\0')},  // none from the program: the host's own zeroed buffer
  };
  for (const auto& c : cases) {
    const std::string path = folder.File("out.tst");
    XtndWriteImage(formats, path, c.title, picture, 1, nullptr, nullptr);
    const std::string written = ReadAll(path);
    EXPECT_EQ(written.substr(0, written.size() - 4), c.recorded) << c.title;
    EXPECT_EQ(written.substr(written.size() - 4), std::string("\x01\0\0\0", 4)) << c.title;
  }
  FreeImage(picture);
}

// The filters list every extension of every format: without a plug-in only the built-in
// one; with a plug-in of two extensions (a hidden plug-in beside it is passed over) one
// save entry per extension. The title goes with the formats that store one.
TEST(MosaroDoc, TheFiltersListEachFormatsExtensions) {
  {
    suitetest::TempFolder empty("mosarofilter");
    XTDListSetup setup;
    setup.programFolder = empty.Path();
    setup.builtIn = PhxQrpInfo();
    CXtndList list(setup);
    EXPECT_EQ(list.OpenFilter(), "全種類|*.QRP|Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|");
    EXPECT_EQ(list.SaveFilter(), "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|");
  }
  suitetest::TempFolder folder("mosarofilter");
  const std::string plugins = suitetest::ProgramFolder() + "\\xtdtest\\";
  ASSERT_TRUE(CopyFileA((plugins + "TSTA.XTD").c_str(), folder.File("TSTA.XTD").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((plugins + "NSX.XTD").c_str(), folder.File("NSX.XTD").c_str(), FALSE));
  ASSERT_TRUE(SetFileAttributesA(folder.File("NSX.XTD").c_str(), FILE_ATTRIBUTE_HIDDEN));
  {
    XTDListSetup setup;
    setup.programFolder = folder.Path();
    setup.builtIn = PhxQrpInfo();
    CXtndList list(setup);
    EXPECT_EQ(list.OpenFilter(),
              "全種類|*.QRP;*.tst;*.TSX|Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|TEST file (*.TST;*.TSX)|*.tst;*.TSX|");
    EXPECT_EQ(list.SaveFilter(),
              "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|TEST file (*.TST)|*.TST|TEST file (*.TSX)|*.TSX|");
  }
  SetFileAttributesA(folder.File("NSX.XTD").c_str(), FILE_ATTRIBUTE_NORMAL);
  // The program's own list: the title for the retouch program's files, not for BMP.
  const struct {
    const char* file;
    bool title;
  } titles[] = {{"a.qrp", true}, {"a.bmp", false}, {"a.xyz", false}};
  for (const auto& t : titles)
    EXPECT_EQ((XtndGetFormatFlags(XtndFindFormatIndex(t.file)) & 0x10000) != 0, t.title) << t.file;
}

// A failure text of the program: an id without a string and an empty text read the same.
TEST(MosaroDoc, AFailureWithoutTextSaysThatAnErrorHappened) {
  EXPECT_STREQ(CStringException(12004).what(), "メモリが確保できません。");
  EXPECT_STREQ(CStringException(31999).what(), "エラーが発生しました。");
  EXPECT_STREQ(CStringException(std::string()).what(), "エラーが発生しました。");
  EXPECT_STREQ(CStringException(std::string("own")).what(), "own");
}

// The retouch program's files, expanded by a decoder of the test's own: codes of 9 to 12
// bits, high bit first; 256 clears, 257 ends, strings from 258, one bit more as the next
// free code reaches the top of the width less one. False for anything else.
bool ExpandLzw(const std::string& data, size_t at, size_t bytes, std::string& out) {
  std::vector<std::string> table;
  int width = 9;
  uint32_t bits = 0;
  int count = 0;
  size_t pos = at;
  std::string prev;
  bool havePrev = false;
  auto reset = [&] {
    table.assign(258, std::string());
    for (int i = 0; i < 256; ++i) table[i] = std::string(1, static_cast<char>(i));
    width = 9;
    havePrev = false;
  };
  reset();
  for (;;) {
    while (count < width) {
      if (pos >= at + bytes) return false;
      bits = (bits << 8) | static_cast<uint8_t>(data[pos++]);
      count += 8;
    }
    count -= width;
    const uint32_t code = (bits >> count) & ((1u << width) - 1);
    bits &= (1u << count) - 1;
    if (code == 256) {
      reset();
      continue;
    }
    if (code == 257) return pos == at + bytes;
    std::string entry;
    if (code < table.size() && (code < 256 || code > 257)) entry = table[code];
    else if (code == table.size() && havePrev) entry = prev + prev[0];
    else return false;
    if (havePrev) {
      table.push_back(prev + entry[0]);
      if (table.size() + 1 == (1u << width) && width < 12) ++width;
    }
    out += entry;
    prev = entry;
    havePrev = true;
  }
}

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// The picture output writes as the retouch program's file, taken apart byte by byte:
// head, block header, preview fitted to 96, the picture with a blank 8-bit mask, one mask
// record and the directory; and it reads back as a photo. "QRP" is offered with no plug-in.
TEST(MosaroDoc, OutputWritesTheRetouchProgramsFileWithoutAPlugIn) {
  EXPECT_EQ(XtndGetOpenFilter().rfind("全種類|*.QRP", 0), 0u) << XtndGetOpenFilter();
  EXPECT_NE(XtndGetOpenFilter().find("|Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|"), std::string::npos);
  EXPECT_NE(XtndGetSaveFilter().find("Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|"), std::string::npos);

  suitetest::TempFolder folder("mosarodoc");
  ImageRecord picture;
  ClearImage(picture);
  picture.width = 2000;
  picture.height = 1000;
  picture.bits = 24;
  AllocImage(picture);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.rowBytes; ++x)
      picture.pixels[static_cast<size_t>(y) * picture.rowBytes + x] = static_cast<uint8_t>((x / 7) ^ (y / 5));
  const std::string path = folder.File("pano.qrp");
  char title[64] = "パノラマ";
  SYSTEMTIME before;
  GetLocalTime(&before);
  XtndWriteImage(path, title, picture, 0, nullptr, nullptr);
  const std::string f = ReadAll(path);
  ASSERT_GT(f.size(), 256u + 128 * 2 + 328 + 100);

  // The head.
  EXPECT_EQ(f.substr(0, 8), "PREF    ");
  EXPECT_EQ(f.substr(8, 6), "QMF   ");
  EXPECT_EQ(f.substr(18, 4), std::string("\x02\x00\x01\x00", 4));
  EXPECT_EQ(U32(f, 60), 0x51D7C0A3u);  // the suite's check value of the common head
  EXPECT_EQ(f.substr(64, 60), std::string("パノラマ") + std::string(60 - std::strlen("パノラマ"), '\0'));
  // Time bytes: the first two digits of year - 1900, month from 0, day, each digit a nibble.
  auto packed = [](int v) {
    const std::string t = std::to_string(v);
    return static_cast<char>(((t[0] & 15) << 4) | (t.size() > 1 ? t[1] & 15 : 0));
  };
  const std::string date = {packed(before.wYear - 1900), packed(before.wMonth - 1), packed(before.wDay)};
  EXPECT_EQ(f.substr(44, 3), date);
  EXPECT_EQ(f.substr(54, 3), date);

  // The block header and the directory: PREV, PMAP and MASK one after the other from 256.
  const uint32_t dirAt = U32(f, 136);
  EXPECT_EQ(U32(f, 128), 256u);
  EXPECT_EQ(U32(f, 140), 96u);
  EXPECT_EQ(f.substr(144, 112), std::string(112, '\0'));
  EXPECT_EQ(f.size(), dirAt + 100);
  EXPECT_EQ(U32(f, dirAt), 3u);
  const char* tags[3] = {"PREV", "PMAP", "MASK"};
  uint32_t at[3], size[3], expectAt = 256;
  for (int i = 0; i < 3; ++i) {
    const size_t e = dirAt + 4 + 32 * i;
    EXPECT_EQ(f.substr(e, 4), tags[i]);
    at[i] = U32(f, e + 4);
    size[i] = U32(f, e + 8);
    EXPECT_EQ(at[i], expectAt) << tags[i];
    EXPECT_EQ(f.substr(e + 12, 20), std::string(20, '\0'));
    expectAt += size[i];
  }
  EXPECT_EQ(U32(f, 132), size[0] + size[1] + size[2]);
  EXPECT_EQ(expectAt, dirAt);

  // The preview: 2000 x 1000 fitted to 96 is 80 x 40, 24 bits, LZW.
  EXPECT_EQ(U32(f, at[0]), 80u);
  EXPECT_EQ(U32(f, at[0] + 4), 40u);
  EXPECT_EQ(U32(f, at[0] + 8), 180u);  // no resolution stored: 180 dpi
  EXPECT_EQ(U32(f, at[0] + 16), 2u);
  EXPECT_EQ(U32(f, at[0] + 24), 24u);
  EXPECT_EQ(U32(f, at[0] + 32), 1u);
  EXPECT_EQ(size[0], 128 + U32(f, at[0] + 36));
  std::string preview;
  EXPECT_TRUE(ExpandLzw(f, at[0] + 128, U32(f, at[0] + 36), preview));
  EXPECT_EQ(preview.size(), size_t{U32(f, at[0] + 20)} * 40);

  // The picture: full colour, a blank 8-bit mask plane and the flag that says so.
  const uint32_t p = at[1];
  const uint32_t expectHead[] = {2000, 1000, 180, 180, 2, 6000, 24, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(U32(f, p + 4 * i), expectHead[i]) << "PMAP field " << 4 * i;
  const uint32_t expectMask[] = {1, 2000, 8, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(U32(f, p + 40 + 4 * i), expectMask[i]) << "PMAP field " << 40 + 4 * i;
  EXPECT_EQ(U32(f, p + 60), 4u);
  const uint32_t dataBytes = U32(f, p + 36), maskBytes = U32(f, p + 56);
  EXPECT_EQ(size[1], 128 + dataBytes + maskBytes);
  std::string rows, mask;
  EXPECT_TRUE(ExpandLzw(f, p + 128, dataBytes, rows));
  EXPECT_TRUE(rows == std::string(reinterpret_cast<const char*>(picture.pixels), size_t{6000} * 1000));
  EXPECT_TRUE(ExpandLzw(f, p + 128 + dataBytes, maskBytes, mask));
  EXPECT_EQ(mask, std::string(size_t{2000} * 1000, '\0'));

  // One mask record of 320 bytes, the current mask's pixels being the picture's plane.
  EXPECT_EQ(size[2], 328u);
  const uint32_t m = at[2];
  EXPECT_EQ(U32(f, m), 1u);
  EXPECT_EQ(U32(f, m + 4), 0u);
  EXPECT_EQ(f.substr(m + 8, 6), std::string("ﾏｽｸ1") + std::string(2, '\0'));
  const uint32_t expectRecord[] = {2000, 1000, 1, 2000, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(U32(f, m + 8 + 256 + 4 * i), expectRecord[i]);

  // Read back as a photo, without a mask.
  SIZE photo = {};
  EXPECT_TRUE(GetPhotoFileSize(path, 0, photo));
  EXPECT_EQ(photo.cx, 2000);
  EXPECT_EQ(photo.cy, 1000);
  ImageRecord back;
  ClearImage(back);
  ReadImageFile(CMosaroDoc::Formats(), path.c_str(), nullptr, back, 0, nullptr, nullptr);
  EXPECT_EQ(back.mask, nullptr);
  EXPECT_TRUE(back.pixels && std::memcmp(back.pixels, picture.pixels, size_t{6000} * 1000) == 0);
  FreeImage(back);
  FreeImage(picture);
}

}  // namespace
}  // namespace mosaro
