/*
 * Holds the document's state and drives the engine from registering photos to writing the output.
 * Photos enter through AddPhoto, are arranged in cells_, and the grid is handed to the engine when
 * stage 0 is left with a composition pending; ComposeIfNeeded then composes and WriteOutput writes
 * the chosen region. composeRequest_ links these steps: 0 means nothing to do, 1 a full
 * composition, 2 one that keeps the existing layouts. The engine reports back through
 * MosaroCallback, which passes its calls on to the document. Views learn of changes by hint
 * numbers, and the hooks in ui are optional, each tested before use.
 */
#include "mosaro/app/CMosaroDoc.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>

#include <sys/stat.h>

#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputImageToFile.h"
#include "mosaro/app/XtndHost.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ImagingError.h"
#include "albumconverters/QrpConverter.h"
#include "albumpicture/ThumbnailPixels.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/docview/CGdi.h"

namespace mosaro {

const char kNoMemory[] = "メモリが不足のため動作できません。";

namespace {

const char kUnreadable[] = "このアプリケーションでは扱えないファイル形式です。";
const char kAspectDiffers[] = "原画の縦横の比率が登録されている画像と異なっています。\n読み込みを中止します。";
const int kOffGrid = 30000;

// The image record's pixels as the engine keeps them: 0x00BBGGRR, row by row.
void ToPackedColours(const ImageRecord& r, uint32_t* out) {
  // Expects three bytes per pixel. Source rows advance by rowBytes, which may include padding,
  // while the output has none. The bytes 0x10, 0x20, 0x30 become 0x00102030.
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* row = r.pixels + static_cast<size_t>(y) * r.rowBytes;
    uint32_t* dst = out + static_cast<size_t>(y) * r.width;
    for (int x = 0; x < r.width; ++x) dst[x] = (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
  }
}

// Never gives an empty text: LoadPhotoPixels takes an empty failure text to mean success.
std::string ExceptionText(const std::exception& e) {
  const char* text = e.what();
  return text && *text ? text : kUnreadable;
}

}  // namespace

XTDList& CMosaroDoc::Formats() { return ProgramFormats(); }

bool GetPhotoFileSize(const std::string& path, int rotation, SIZE& size) {
  try {
    XTNDPicture info = {};
    CMosaroDoc::Formats().ReadInfo(path.c_str(), &info);
    // Rotations other than 0 and 2 exchange the sides: a 3000 x 2000 file with rotation 1 counts
    // as 2000 x 3000. When reading throws, size is left as the caller set it.
    if (rotation == 0 || rotation == 2) size = SIZE{static_cast<long>(info.width), static_cast<long>(info.height)};
    else size = SIZE{static_cast<long>(info.height), static_cast<long>(info.width)};
    return true;
  } catch (...) {
    return false;
  }
}

// ---- the engine's callback ---------------------------------------------------------------

void MosaroCallback::NotifyViews(int event, CString text) {
  // Events 1 to 5 pick a hint, so event 3 sends 30; other events give 0, which sends none of its
  // own.
  static const int hints[6] = {0, 27, 26, 30, 31, 32};
  int hint = event >= 1 && event <= 5 ? hints[event] : 0;
  // A text replaces the event's hint. The path is stored first so that a view answering hint 24
  // finds the new one.
  if (!text.IsEmpty()) {
    doc_.currentPhotoPath_ = text.c_str();
    doc_.Hint(24);
  }
  else if (hint) doc_.Hint(hint);
  doc_.Hint(50);
}

int MosaroCallback::LoadPhotoImage(CString path) {
  // The rotation remembered at registration is applied again, so pixels loaded later are turned
  // like the first ones.
  std::string p = path.c_str();
  return doc_.LoadPhotoPixels(p, doc_.RotationOf(p));
}

int MosaroCallback::SortPhotoList() {
  doc_.Engine().SortPhotos();
  return 1;
}

void MosaroCallback::UpdateAllViews(CView*, LPARAM hint, CObject*) { doc_.Hint(static_cast<int>(hint)); }

void MosaroCallback::BeginProgress(CString format, CString second, CString question, CString path) {
  doc_.BeginProgress(FormatMessageText(format.c_str(), FileNameOf(path.c_str()), std::string()), second.c_str(),
                     question.c_str());
}

int MosaroCallback::EndProgress() { return doc_.EndProgress(); }

int MosaroCallback::StepProgress(int key, int position) { return doc_.StepProgress(key, position); }

CRect MosaroCallback::GetPhotoSize(CString) {
  // The path is not used: the answer comes from the sizes of the first and the current photo,
  // which AddPhoto sets before it calls the engine.
  SIZE s = RegisteredPhotoSize(doc_.referenceSize_, doc_.currentSize_);
  return CRect(0, 0, s.cx, s.cy);
}

int MosaroCallback::Ask(CString format, UINT type, CString a1, CString a2) {
  int answer = IDOK;
  // Kind 0 is answered by the prefix itself without asking. Kind 2 goes to the help box with its
  // four prefix characters skipped, anything else to the message box. Without a handler the answer
  // is IDOK.
  switch (ParseMessagePrefix(format.c_str(), type, &answer)) {
    case 0: return answer;
    case 2:
      return doc_.ui.helpBox ? doc_.ui.helpBox(FormatMessageText(format.c_str() + 4, a1.c_str(), a2.c_str()), type)
                             : IDOK;
    default:
      return doc_.ui.messageBox ? doc_.ui.messageBox(FormatMessageText(format.c_str(), a1.c_str(), a2.c_str()), type)
                                : IDOK;
  }
}

void MosaroCallback::Notify(CString format, UINT, CString a1, CString a2) {
  switch (ParseMessagePrefix(format.c_str(), MB_OK, nullptr)) {
    case 0: return;
    case 2:
      if (doc_.ui.helpBox) doc_.ui.helpBox(FormatMessageText(format.c_str() + 4, a1.c_str(), a2.c_str()), MB_OK);
      return;
    default:
      if (doc_.ui.messageBox) doc_.ui.messageBox(FormatMessageText(format.c_str(), a1.c_str(), a2.c_str()), MB_OK);
  }
}

void MosaroCallback::SetStatusText(int, CString format, CString a1, CString a2) {
  int kind = ParseMessagePrefix(format.c_str(), MB_OK, nullptr);
  // Kind 0 shows nothing, and kind 2 loses its four prefix characters as in Ask.
  if (kind == 0 || !doc_.ui.statusText) return;
  doc_.ui.statusText(FormatMessageText(format.c_str() + (kind == 2 ? 4 : 0), a1.c_str(), a2.c_str()));
}

void MosaroCallback::ResetStatusText() {
  if (doc_.ui.statusText) doc_.ui.statusText(std::string());
}

int MosaroCallback::IsUserBreak() { return IsBreakKeyDown(); }

// ---- the document ------------------------------------------------------------------------

void CMosaroDoc::BeginProgress(const std::string& text, const std::string&, const std::string& question) {
  if (ui.pump) ui.pump();
  inProgress_ = true;
  // Question and text are kept because StepProgress needs them later, the text to show the window
  // again when the user decides not to stop.
  stopQuestion_ = question;
  progressText_ = text;
  if (ui.progressShow) ui.progressShow(progressText_);
}

int CMosaroDoc::EndProgress() {
  inProgress_ = false;
  if (ui.progressHide) ui.progressHide();
  progressText_.clear();
  stopQuestion_.clear();
  if (ui.pump) ui.pump();
  return 1;
}

int CMosaroDoc::StepProgress(int key, int position) {
  // Without its window (a run ended, or none began) nothing stops the engine.
  if (!inProgress_) return 2;
  if (ui.pump) ui.pump();
  // The progress window is hidden while the question is asked. Yes returns -1, which stops the
  // engine; no, or no handler, shows the window again and goes on with 2.
  if (key != 0 && ui.progressIsStop && ui.progressIsStop(key)) {
    if (ui.progressHide) ui.progressHide();
    if (ui.pump) ui.pump();
    if (ui.stopQuestion && ui.stopQuestion(stopQuestion_)) return -1;
    if (ui.progressShow) ui.progressShow(progressText_);
  }
  if (ui.progressSet) ui.progressSet(position);
  return 2;
}

DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroDoc, CDocument)

DEFINE_RESPONSE_TABLE1(CMosaroDoc, CDocument)
  EV_COMMAND(ID_REGISTER_PHOTOS, OnRegisterPhotos),
  EV_COMMAND_ENABLE(ID_REGISTER_PHOTOS, OnUpdateRegisterPhotos),
  EV_COMMAND(ID_STAGE_LAYOUT, OnStageLayout),
  EV_COMMAND_ENABLE(ID_STAGE_LAYOUT, OnUpdateStageLayout),
  EV_COMMAND(ID_STAGE_COMPOSE, OnStageCompose),
  EV_COMMAND_ENABLE(ID_STAGE_COMPOSE, OnUpdateStageCompose),
  EV_COMMAND(ID_STAGE_OUTPUT, OnStageOutput),
  EV_COMMAND_ENABLE(ID_STAGE_OUTPUT, OnUpdateStageOutput),
END_RESPONSE_TABLE;

CMosaroDoc::CMosaroDoc() : cells_(kCells) {
  engine_ = new CVkompWrap;
  callback_ = new MosaroCallback(*this);
  // The engine keeps using this pointer, so the callback has to outlive it; the destructor
  // therefore deletes the engine first.
  engine_->SetCallback(callback_);
}

CMosaroDoc::~CMosaroDoc() {
  delete engine_;
  delete callback_;
}

BOOL CMosaroDoc::SaveModified() {
  // Nothing is saved here: the user is only asked whether to leave, and Yes lets the close go on.
  // Without a message box the close is allowed.
  if (!IsModified() || !ui.messageBox) return TRUE;
  char text[512] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), IDS_CONFIRM_EXIT, text, sizeof text);
  return ui.messageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CMosaroDoc::IdleTick() {
  // Cleared first, so the result tells only of work noted during this tick.
  idleWork_ = 0;
  Hint(37);
  engine_->ExamineImages();
  return idleWork_ != 0;
}

void CMosaroDoc::OnUpdateRegisterPhotos(TCommandEnabler& ce) { ce.Enable(stage_ == 0 && !registering_); }

void CMosaroDoc::OnRegisterPhotos() {
  if (stage_ != 0 || registering_) return;
  MosaroProfile& profile = MosaroProfile::Program();
  std::string filter = XtndGetOpenFilter();
  std::replace(filter.begin(), filter.end(), '|', '\0');
  // The dialog wants its filter as strings ended by zeros with an extra zero after the last; this
  // one and the string's own terminator provide them.
  filter.push_back('\0');
  std::vector<char> names(10000, '\0');
  std::string folder = profile.GetLoadPath();
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = ui.owner ? ui.owner() : nullptr;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = names.data();
  // Two bytes short of the buffer, so that the list read below still ends in zeros when the dialog
  // fills all it may.
  ofn.nMaxFile = 9998;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = "元になる写真を選択してください(複数指定可)";
  ofn.lpstrDefExt = "jpg";
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  std::vector<std::string> paths;
  const char* p = names.data();
  std::string first = p;
  // One chosen file comes back as a full path. Several come as the folder followed by bare names,
  // each ended by a zero, with an empty name closing the list. What follows the first string tells
  // the two apart.
  p += first.size() + 1;
  if (!*p) {
    paths.push_back(first);
  } else {
    for (; *p; p += std::strlen(p) + 1) paths.push_back(first + "\\" + p);
  }
  if (paths.empty()) return;
  // Kept in memory; the main window writes it when it closes.
  profile.RememberLoadFile(paths[0]);
  RegisterPhotos(paths);
}

void CMosaroDoc::SetStage(int stage) {
  if (stage < 0 || stage > 2 || stage == stage_ || registering_) return;
  // The engine knows nothing of cells_ until now; without this step it would compose with the grid
  // positions of an earlier layout.
  if (stage_ == 0 && composeRequest_) ApplyLayoutToEngine();
  stage_ = stage;
  EndListDrag();
  Hint(60);
}

int CMosaroDoc::BeginListDrag(const std::string& path, int value) {
  // Dragging from the list works only in stage 0. The result 0 means the drag was taken; otherwise
  // it is the current stage.
  if (stage_ != 0) return stage_;
  draggedPhoto_ = path;
  listDragging_ = value;
  return 0;
}

void CMosaroDoc::EndListDrag() {
  draggedPhoto_.clear();
  listDragging_ = 0;
}

int CMosaroDoc::RotationOf(const std::string& path) const {
  // Paths are compared without regard to case, as Windows treats file names. An unknown path
  // counts as not turned.
  for (const auto& r : rotations_)
    if (lstrcmpiA(r.first.c_str(), path.c_str()) == 0) return r.second;
  return 0;
}

void CMosaroDoc::ForgetRotation(const std::string& path) {
  rotations_.erase(std::remove_if(rotations_.begin(), rotations_.end(),
                                  [&](const std::pair<std::string, int>& r) {
                                    return lstrcmpiA(r.first.c_str(), path.c_str()) == 0;
                                  }),
                   rotations_.end());
}

int CMosaroDoc::RegisterPhotos(const std::vector<std::string>& parameters) {
  if (registering_) return 0;
  int added = 0;
  // While this is set a nested call, the register command and SetStage all turn back, so hooks
  // that let window messages through cannot disturb the run.
  registering_ = true;
  if (ui.addingBegin) ui.addingBegin(static_cast<int>(parameters.size()));
  // A photo that cannot be registered for want of memory (in the engine or here) ends the
  // run as the stop button does: the window takes input again, the photos added before it
  // stay and show, and the user is told why the rest are not there. Any other failure ends
  // the registration state the same way and goes on to the caller.
  std::exception_ptr failure;
  bool noMemory = false;
  try {
    for (size_t i = 0; i < parameters.size(); ++i) {
      std::string path;
      int rotation = ParseRotationSuffix(parameters[i], path);
      // The stop button ends the run before the next photo; those added stay.
      if (ui.addingStep && ui.addingStep(FileNameOf(path) + " の画像を登録中です。", static_cast<int>(i))) break;
      const int one = AddPhoto(path, rotation);
      // The photos' folder is where the next registration and the first output open.
      if (one > 0 && added == 0) MosaroProfile::Program().RememberLoadFile(path);
      added += one;
    }
  } catch (const std::bad_alloc&) {
    noMemory = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (ui.addingEnd) ui.addingEnd();
  registering_ = false;
  SetModifiedFlag();
  composeRequest_ = 1;
  Hint(4);
  // Only an empty grid is filled automatically; an arrangement already made stays and the new
  // photos wait in the list.
  if (placed_ == 0) AutoArrange();
  Hint(15);
  if (ui.statusText) ui.statusText(std::string());
  if (failure) std::rethrow_exception(failure);
  if (noMemory && ui.messageBox) ui.messageBox(kNoMemory, MB_OK | MB_ICONEXCLAMATION);
  return added;
}

int CMosaroDoc::FillPhotoInfo(int index) {
  CKpic* photo = engine_->GetPhoto(index);
  if (!photo || !photo->info) return 0;
  PhotoInfo& info = *photo->info;
  info.fileName = FileNameOf(photo->path.c_str()).c_str();
  struct _stat64 status;
  // When the file cannot be examined the photo has its name but no id, and its times and sizes are
  // left alone.
  if (_stat64(photo->path.c_str(), &status) != 0) return 0;
  const __time64_t when = status.st_mtime;
  struct tm local = {};
  char text[32] = {};
  if (_localtime64_s(&local, &when) == 0) strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  info.modifiedText = text;
  info.modifiedTime = static_cast<int32_t>(status.st_mtime);
  // Relies on AddPhoto having just set currentSize_ to this photo's size after turning.
  info.appValue1 = currentSize_.cx;
  info.appValue2 = currentSize_.cy;
  info.id = NextPhotoId();
  return 1;
}

int CMosaroDoc::NextPhotoId() {
  int id = photoIdCounter_;
  // Zero means no id, so it is skipped along with ids in use. With the counter at 7 and photos
  // holding 7 and 8, the result is 9 and the next search starts at 10.
  for (;;) {
    if (id != 0 && !FindPhotoById(id)) break;
    ++id;
  }
  photoIdCounter_ = id + 1;
  return id;
}

CKpic* CMosaroDoc::FindPhotoById(int id) {
  const int i = FindPhotoIndexById(id);
  return i < 0 ? nullptr : engine_->GetPhoto(i);
}

int CMosaroDoc::FindPhotoIndexById(int id) {
  if (id == 0) return -1;
  for (int i = 0; i < engine_->GetPhotoCount(); ++i) {
    CKpic* p = engine_->GetPhoto(i);
    if (p && p->info && p->info->id == id) return i;
  }
  return -1;
}

int CMosaroDoc::AddPhoto(const std::string& path, int rotation) {
  int n = engine_->GetPhotoCount();
  SIZE size = {0, 0};
  if (!GetPhotoFileSize(path, 0, size)) size = SIZE{0, 0};
  // The first photo gives the reference size as stored in the file; the swap for its rotation
  // comes after and affects only currentSize_.
  if (n == 0) referenceSize_ = size;
  if (rotation == 1 || rotation == 3) std::swap(size.cx, size.cy);
  currentSize_ = size;
  engine_->AddPhoto(path.c_str());
  // A count that did not grow means the engine took no new photo, so there is nothing to undo.
  if (engine_->GetPhotoCount() <= n) return 0;
  int index = engine_->FindPhoto(path.c_str());
  if (index < 0) return 0;
  CKpic* photo = engine_->GetPhoto(index);
  // One code per registered photo: a photo registered again is read as it is registered now.
  const std::string registered = photo->path.c_str();
  ForgetRotation(registered);
  rotations_.emplace_back(registered, rotation);
  FillPhotoInfo(index);
  if (LoadPhotoPixels(registered, rotation) < 0) {
    // A photo without pixels must not stay registered. Its index is looked up again by path
    // because loading came in between, and its rotation goes with it.
    engine_->RemovePhoto(engine_->FindPhoto(photo->path));
    ForgetRotation(registered);
    return 0;
  }
  SetModifiedFlag();
  // The photo's index travels in the upper 16 bits and the kind of change in the lower: index 3
  // added gives 0x00030001.
  Hint(((index & 0xFFFF) << 16) | 1);
  return 1;
}

int CMosaroDoc::LoadPhotoPixels(const std::string& path, int rotation) {
  CKpic* photo = engine_->GetPhotoByPath(path.c_str());
  if (!photo) return -1;
  const int w = photo->Width(), h = photo->Height();
  if (w <= 0 || h <= 0) return -1;
  // A full array means the pixels are already here. This is why a failed load has to leave the
  // array empty.
  if (photo->pixels.GetSize() == w * h) return 1;
  SIZE file = {0, 0};
  // The proportions are compared after turning. If the size cannot be read the test is passed
  // over, and a failing read below gives the message.
  if (GetPhotoFileSize(path, rotation, file) && !SameAspect(w, h, file.cx, file.cy)) {
    if (ui.helpBox) ui.helpBox(path + "\n" + kAspectDiffers, MB_OK);
    return -1;
  }
  std::string failure;
  {
    // This block ends before any message is shown, so the wait cursor does not stay over the
    // message box.
    CWaitCursor wait;
    ImageRecord r;
    ClearImage(r);
    try {
      ReadImageFile(Formats(), path.c_str(), nullptr, r, 0, nullptr, nullptr);
      // Turning comes before scaling because w and h are the sides after turning; scaling first
      // would distort a photo lying on its side. ToPackedColours then needs 24 bits per pixel.
      TurnPicture(r, rotation);
      ResizeImage(r, w, h);
      if (r.bits != 24) ConvertImageTo24Bit(r);
      photo->pixels.SetSize(w * h);
      ToPackedColours(r, photo->pixels.GetData());
    } catch (const ImagingCancel&) {
      failure = kUnreadable;
    } catch (const std::exception& e) {
      failure = ExceptionText(e);
    } catch (...) {
      failure = kUnreadable;
    }
    // Outside the try block, so the record is released after a failed read too.
    FreeImage(r);
  }
  if (failure.empty()) {
    // The small picture the photo lists and the layout grid show, at the screen's depth.
    if (!photo->displayImage.GetSafeHandle()) {
      CDC dc;
      // Used when no screen device context can be had.
      int depth = 32;
      {
        ScopedGetDC screen(nullptr);
        if (screen) depth = GetDeviceCaps(screen.Get(), BITSPIXEL);
      }
      if (dc.CreateCompatibleDC(nullptr)) photo->CreateDisplayImage(depth, &dc);
    }
    return 1;
  }
  // A photo whose file could not be read has no pixels: an array of zeros would be taken
  // for a black photo that loaded.
  photo->pixels.SetSize(0);
  if (ui.messageBox) ui.messageBox(PhotoFailureMessage(path, failure), MB_OK);
  return -1;
}

// ---- layout grid ----------------------------------------------------------------------

void CMosaroDoc::ClearGrid() {
  for (auto& c : cells_) c.clear();
  placed_ = 0;
  composeRequest_ = 1;
  Hint(13);
}

// The path is taken by value: a caller may pass the string of a cell, and the exchange below
// overwrites cells before the path is used.
bool CMosaroDoc::PlacePhoto(std::string path, int cell) {
  if (cell < 0 || cell >= kCells || path.empty()) return false;
  int from = -1;
  for (int i = 0; i < kCells; ++i)
    if (lstrcmpiA(cells_[i].c_str(), path.c_str()) == 0) from = i;
  if (from == cell) return true;
  if (from < 0) {
    // A photo from the list replaces the one in the cell. Lowering the count before the limit is
    // tested lets this work on a full grid, where the count ends as it began.
    if (!cells_[cell].empty()) {
      // The photo in the cell goes back to the list.
      if (CKpic* old = engine_->GetPhotoByPath(cells_[cell].c_str()))
        if (old->info) old->info->flag = 0;
      --placed_;
    }
    if (placed_ >= kMaxPlaced) {
      Hint(13);
      return false;
    }
    ++placed_;
  } else {
    // Within the grid the two cells exchange their contents, an empty target included, so the
    // count stays the same.
    cells_[from] = cells_[cell];
  }
  PutIntoCell(path, cell);
  return true;
}

void CMosaroDoc::PutIntoCell(const std::string& path, int cell) {
  // Does not touch placed_; the callers settle the count beforehand.
  cells_[cell] = path;
  if (CKpic* photo = engine_->GetPhotoByPath(path.c_str()))
    if (photo->info) photo->info->flag = 1;
  composeRequest_ = 1;
  SetModifiedFlag();
  Hint(13);
}

int CMosaroDoc::AddPlacedCount(int n) {
  // Going over the limit is refused with -1 and changes nothing, and the count never falls below
  // zero.
  if (placed_ + n > kMaxPlaced) return -1;
  placed_ = std::max(0, placed_ + n);
  return placed_;
}

void CMosaroDoc::RemovePathFromGrid(const std::string& path) {
  for (int i = 0; i < kCells; ++i)
    if (!cells_[i].empty() && lstrcmpiA(cells_[i].c_str(), path.c_str()) == 0) {
      // The photo's flag is left alone because DropListPhoto puts the same photo into another cell
      // straight away.
      cells_[i].clear();
      AddPlacedCount(-1);
      return;
    }
}

int CMosaroDoc::FindFreeCellNear(int cell) const {
  const int r = cell / kGrid, c = cell % kGrid;
  // The block of occupied cells, with the reference cell.
  int left = kGrid, top = kGrid, right = -1, bottom = -1;
  for (int i = 0; i < kCells; ++i) {
    if (cells_[i].empty() && i != referenceCell_) continue;
    left = std::min(left, i % kGrid);
    right = std::max(right, i % kGrid);
    top = std::min(top, i / kGrid);
    bottom = std::max(bottom, i / kGrid);
  }
  // The candidates lie just outside the block in the cell's own row or column, so they are free.
  // The nearest wins, and on a tie the first offered: above, below, left, right. With a block of
  // rows 3 to 5 and columns 4 to 8, the cell at row 4, column 5 gets row 2, column 5.
  int best = -1, distance = kGrid;
  auto offer = [&](bool possible, int row, int column, int d) {
    if (possible && d < distance) {
      distance = d;
      best = row * kGrid + column;
    }
  };
  if (right >= 0) {
    offer(top > 0, top - 1, c, r - top);
    offer(bottom < kGrid - 1, bottom + 1, c, bottom - r);
    offer(left > 0, r, left - 1, c - left);
    offer(right < kGrid - 1, r, right + 1, right - c);
  }
  if (best >= 0) return best;
  // Reached when the block touches all four edges of the grid; a gap inside it is taken then.
  for (int i = 0; i < kCells; ++i)
    if (cells_[i].empty()) return i;
  return kCells - 1;
}

bool CMosaroDoc::DropListPhoto(const std::string& path, int cell) {
  if (cell < 0 || cell >= kCells || path.empty()) return false;
  // A full grid takes nothing more, not even onto a full cell.
  if (placed_ >= kMaxPlaced || AddPlacedCount(1) < 0) return false;
  RemovePathFromGrid(path);
  // The cell's photo makes way to the nearest free cell beside the block.
  if (!cells_[cell].empty()) {
    const int free = FindFreeCellNear(cell);
    // Here the displaced photo stays in the grid, whereas PlacePhoto sends it back to the list.
    // PutIntoCell then overwrites the original cell.
    cells_[free] = cells_[cell];
  }
  PutIntoCell(path, cell);
  return true;
}

void CMosaroDoc::RemoveFromGrid(int cell) {
  if (cell < 0 || cell >= kCells || cells_[cell].empty()) return;
  // A cleared flag marks the photo as no longer placed.
  if (CKpic* photo = engine_->GetPhotoByPath(cells_[cell].c_str()))
    if (photo->info) photo->info->flag = 0;
  cells_[cell].clear();
  --placed_;
  composeRequest_ = 1;
  Hint(13);
}

void CMosaroDoc::RemovePhoto(int index) {
  CKpic* photo = engine_->GetPhoto(index);
  if (!photo) return;
  // A photo that goes leaves no cell naming it.
  const std::string path = photo->path.c_str();
  for (int cell = 0; cell < kCells; ++cell)
    if (cells_[cell] == path) RemoveFromGrid(cell);
  SetModifiedFlag();
  // Sent while the index still names this photo; hint 3 follows once the list has changed.
  Hint(((index & 0xFFFF) << 16) | 2);
  engine_->MovePhotoToEnd(path.c_str());
  engine_->RemovePhoto(engine_->GetPhotoCount() - 1);
  ForgetRotation(path);
  Hint(3);
}

void CMosaroDoc::MoveReference(int cell) {
  if (cell < 0 || cell >= kCells || cell == referenceCell_) return;
  referenceCell_ = cell;
  // Only the reference moved: the next composition keeps the layouts it has.
  if (composeRequest_ == 0) composeRequest_ = 2;
  Hint(13);
}

int CMosaroDoc::AutoArrange() {
  const int n = engine_->GetPhotoCount();
  if (n == 0) return 0;
  if (n > kMaxPlaced) return -1;
  // At most five to a row, with the columns evened out. For 12 photos this gives 3 rows of 4, and
  // middle is 5, so the photo with index 5 lands on cell 144 and photo 0 one row up and one column
  // left of it. Cells are not emptied first, so the grid should be empty, as it is when
  // RegisterPhotos calls.
  const int rows = (n - 1) / 5 + 1;
  const int cols = (n + rows - 1) / rows;
  const int middle = cols * ((rows - 1) / 2) + (cols - 1) / 2;
  const int e = middle / cols, f = middle % cols;
  for (int j = 0; j < n; ++j) {
    CKpic* photo = engine_->GetPhoto(j);
    int cell = 144 + (j / cols - e) * kGrid + (j % cols - f);
    cells_[cell] = photo->path.c_str();
    if (photo->info) photo->info->flag = 1;
  }
  placed_ = n;
  referenceCell_ = 144;
  composeRequest_ = 1;
  Hint(13);
  return n;
}

void CMosaroDoc::ApplyLayoutToEngine() {
  // Every photo is first put off the grid; one taken out of its cell would otherwise keep its
  // former position in the engine.
  for (int i = 0; i < engine_->GetPhotoCount(); ++i) engine_->SetPhotoGridPos(engine_->GetPhoto(i), kOffGrid, kOffGrid);
  const int ref = referenceCell_;
  for (int i = 0; i < kCells; ++i) {
    if (cells_[i].empty() || cells_[i] == "BASEPOS") continue;
    // Positions are column and row relative to the reference cell: the neighbour to the lower
    // right gets (1, 1).
    if (CKpic* photo = engine_->GetPhotoByPath(cells_[i].c_str()))
      engine_->SetPhotoGridPos(photo, i % kGrid - ref % kGrid, i / kGrid - ref / kGrid);
  }
  OrderPhotos();
  ComputeLayoutFrame();
}

void CMosaroDoc::OrderPhotos() {
  const std::string reference = cells_[referenceCell_];
  const int r0 = referenceCell_ / kGrid, c0 = referenceCell_ % kGrid;
  // Each photo visited goes to the end of the list, so the placed photos end up in the order of
  // the visits. In a row the cells left of the reference column come first, going outwards, then
  // the rest to the right.
  auto visitRow = [&](int row) {
    if (row < 0 || row >= kGrid) return;
    for (int c = c0 - 1; c >= 0; --c)
      if (!cells_[row * kGrid + c].empty()) engine_->MovePhotoToEnd(cells_[row * kGrid + c].c_str());
    for (int c = c0; c < kGrid; ++c)
      if (!cells_[row * kGrid + c].empty()) engine_->MovePhotoToEnd(cells_[row * kGrid + c].c_str());
  };
  visitRow(r0);
  // The other rows follow by distance from the reference, the one above before the one below;
  // visitRow ignores rows off the grid.
  for (int d = 1; r0 - d >= 0 || r0 + d < kGrid; ++d) {
    visitRow(r0 - d);
    visitRow(r0 + d);
  }
  const int n = engine_->GetPhotoCount();
  // Turns the list round until the reference photo leads, which puts unplaced photos and those to
  // its left at the back. If the reference cell names no photo, n moves bring the list back to the
  // order it had.
  for (int i = 0; i < n; ++i) {
    CKpic* first = engine_->GetPhoto(0);
    if (!first || lstrcmpiA(first->path.c_str(), reference.c_str()) == 0) break;
    engine_->MovePhotoToEnd(first->path);
  }
}

void CMosaroDoc::ComputeLayoutFrame() {
  if (referenceCell_ < 0 || referenceCell_ >= kCells) referenceCell_ = 144;
  const int r0 = referenceCell_ / kGrid, c0 = referenceCell_ % kGrid;
  auto full = [&](int r, int c) { return r >= 0 && r < kGrid && c >= 0 && c < kGrid && !cells_[r * kGrid + c].empty(); };
  // Counted in cells from the reference, right and bottom exclusive. Only unbroken runs in its row
  // and column count: two photos to the right, one to the left and none above or below give (-1,
  // 0, 3, 1).
  CRect frame(0, 0, 1, 1);
  for (int c = c0 + 1; full(r0, c); ++c) ++frame.right;
  for (int c = c0 - 1; full(r0, c); --c) --frame.left;
  for (int r = r0 + 1; full(r, c0); ++r) ++frame.bottom;
  for (int r = r0 - 1; full(r, c0); --r) --frame.top;
  engine_->SetLayoutFrame(frame);
}

// ---- composition and output -------------------------------------------------------------

int CMosaroDoc::ComposeIfNeeded() {
  if (!composeRequest_) return 1;
  // Request 2 skips this, so layouts already found survive a mere change of reference.
  if (composeRequest_ == 1) engine_->CancelAllLayouts();
  int result = engine_->Compose();
  // A run stopped by the user leaves this set, and later progress steps would act as if the window
  // were still open.
  inProgress_ = false;
  // A new composition gets a new output frame when it is first shown.
  outputFrame_ = RECT{0, 0, 0, 0};
  // Run once for a layout: a run that could not place every photo keeps what it placed,
  // and is not made again (nor its notice shown again) until the layout changes.
  composeRequest_ = 0;
  engine_->UpdateBounds();
  Hint(12);
  return result;
}

bool CMosaroDoc::HasFixedPhoto() {
  // A layout state of 3 or more counts as fixed, the same test PictureBounds uses to choose its
  // photos.
  for (int i = 0; i < engine_->GetPhotoCount(); ++i)
    if (engine_->GetPhoto(i)->layoutState >= 3) return true;
  return false;
}

void CMosaroDoc::SetOutputFrame(const RECT& frame) { outputFrame_ = frame; }

RECT CMosaroDoc::PictureBounds() {
  engine_->UpdateBounds();
  const CRect b = engine_->GetBounds();
  // The bounds take in the photos' curved or tilted edges: brought inside them, so that the
  // frame offered writes no white outside the picture.
  std::vector<CKpic*> fixed;
  for (int i = 0; i < engine_->GetPhotoCount(); ++i)
    if (CKpic* p = engine_->GetPhoto(i); p && p->layoutState >= 3) fixed.push_back(p);
  // (the photo that covered the last point is asked first: neighbouring points mostly lie
  // on the same photo)
  size_t last = 0;
  const RECT inside = ShrinkIntoCovered(RECT{b.left, b.top, b.right, b.bottom}, [&](int x, int y) {
    for (size_t k = 0; k < fixed.size(); ++k) {
      const size_t i = (last + k) % fixed.size();
      // (a photo's edge pixels weigh nothing in the output)
      if (engine_->HitTestPhoto(fixed[i], x, y, 1, -2)) return last = i, true;
    }
    return false;
  });
  // If no covered area is found the plain bounds serve, so the frame is not lost altogether.
  return IsRectEmpty(&inside) ? RECT{b.left, b.top, b.right, b.bottom} : inside;
}

void CMosaroDoc::FitOutputFrame(RECT visible, int margin) {
  if (IsRectEmpty(&outputFrame_)) outputFrame_ = PictureBounds();
  // Keeps the frame 48 inside the visible area. With margin 10, a visible span 0 to 600 and a
  // frame 0 to 1000, the spans 48 to 552 and 10 to 990 meet in 48 to 552, and the margin widens
  // that to 38 to 562. Without an overlap the frame stays as it is.
  InflateRect(&visible, -48, -48);
  RECT inner = outputFrame_;
  InflateRect(&inner, -margin, -margin);
  RECT kept;
  if (IntersectRect(&kept, &inner, &visible)) {
    InflateRect(&kept, margin, margin);
    outputFrame_ = kept;
  }
  engine_->ClearTentative();
}

// The fallback is not stored: asking for the region leaves an empty frame empty, and only
// FitOutputFrame or SetOutputFrame fills it.
RECT CMosaroDoc::OutputRegion() { return IsRectEmpty(&outputFrame_) ? PictureBounds() : outputFrame_; }

SIZE CMosaroDoc::OutputSize() {
  const RECT f = OutputRegion();
  return FitToLongSide(f.right - f.left, f.bottom - f.top, longSide_);
}

void CMosaroDoc::SetLongSide(int side) { longSide_ = std::clamp(side, 1, 1600); }

void CMosaroDoc::SetMethod(int method) {
  // An unchanged method sends no hint, which spares the views needless work.
  if (Engine().GetMethod() == method) return;
  Engine().SetMethod(method);
  Hint(5);
}

void CMosaroDoc::SetOutputShape(int shape) {
  if (shape != shape_) {
    shape_ = shape;
    Hint(10);
  }
}

void CMosaroDoc::WriteOutput() {
  // Without a fixed photo there is no picture to write.
  if (!HasFixedPhoto()) return;
  const SIZE size = OutputSize();
  OutputImageToFile(*this, *engine_, OutputRegion(), size.cx, shape_, size);
}

}  // namespace mosaro
