// Engine core: construction, the photo list and its order, method choice, angle check and
// the loading of the photos' pixels through the callback.
#include "mosaro/engine/VkCore.h"

#include <cmath>

#include "platform/classlib/docview/CFile.h"

using namespace vk;

// Keeps the list of photos and supplies their pixels. The list owns its CKpic objects and holds
// the fixed ones (layoutState 3 or more) at the front, the reference photo first; fixedCount is
// the length of that front part and is recounted by SortFixedFirst. Sizes, pictures and questions
// to the user go through the callback, which may be null.
DOCVIEW_IMPLEMENT_DYNCREATE(CVkCore, CDocument)

CVkCore::CVkCore() { UpdateBounds(); }

CVkCore::~CVkCore() { DeleteAllPhotos(); }

void CVkCore::Status(const char* text, const CString& a1) {
  if (callback) callback->SetStatusText(0, text, a1, CString());
}

void CVkCore::Message(const char* text, UINT type) {
  if (callback) callback->Notify(text, type, CString(), CString());
}

void CVkCore::AddPhoto(CString path) {
  CFileStatus status;
  BOOL exists = CFile::GetStatus(path, status);
  // The full name is what gets compared and stored, so a file already listed is caught by
  // FindPhotoPos, which ignores case.
  path = status.m_szFullName;
  if (!exists) {
    if (callback) callback->Ask("%s\nという名前のファイルが見つかりません。", 0, path, CString());
    return;
  }
  if (FindPhotoPos(path)) return;
  CRect r = callback ? callback->GetPhotoSize(path) : CRect();
  if (r.IsRectEmpty()) {
    if (callback) callback->Ask("%s\nこのアプリケーションでは扱えないファイル形式です。", 0, path, CString());
    return;
  }
  CKpic* photo = new CKpic(path, r);
  ApplyLensModel(photo);
  photos.AddTail(photo);
  engineState = 3;
}

POSITION CVkCore::FindPhotoPos(const CString& path) const {
  CObList& list = const_cast<CObList&>(photos);
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION at = pos;
    if (static_cast<CKpic*>(list.GetNext(pos))->path.CompareNoCase(path) == 0) return at;
  }
  return nullptr;
}

int CVkCore::FindPhoto(const CString& path) const {
  int i = 0;
  CObList& list = const_cast<CObList&>(photos);
  for (POSITION pos = list.GetHeadPosition(); pos; ++i)
    if (static_cast<CKpic*>(list.GetNext(pos))->path.CompareNoCase(path) == 0) return i;
  return -1;
}

CKpic* CVkCore::FindPhotoByPath(const CString& path) const {
  POSITION pos = FindPhotoPos(path);
  return pos ? static_cast<CKpic*>(const_cast<CObList&>(photos).GetAt(pos)) : nullptr;
}

CKpic* CVkCore::GetPhotoAt(int index) const {
  if (index < 0 || index >= photos.GetCount()) return nullptr;
  return static_cast<CKpic*>(const_cast<CObList&>(photos).GetAt(photos.FindIndex(index)));
}

// Moves each later fixed photo in front of the first unfixed one, so both groups keep their own
// order. States 3, 1, 3, 0, 4 become 3, 3, 4, 1, 0, with fixedCount 3.
void CVkCore::SortFixedFirst() {
  fixedCount = 0;
  POSITION pos = photos.GetHeadPosition();
  while (pos && static_cast<CKpic*>(photos.GetAt(pos))->layoutState >= 3) {
    ++fixedCount;
    photos.GetNext(pos);
  }
  if (!pos) return;
  POSITION insertAt = pos;
  photos.GetNext(pos);
  while (pos) {
    POSITION at = pos;
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (p->layoutState >= 3) {
      photos.RemoveAt(at);
      photos.InsertBefore(insertAt, p);
      ++fixedCount;
    }
  }
}

void CVkCore::MovePhotoToEnd(const CString& path) {
  POSITION pos = FindPhotoPos(path);
  if (!pos) return;
  CObject* p = photos.GetAt(pos);
  photos.RemoveAt(pos);
  photos.AddTail(p);
}

int CVkCore::RemovePhoto(int index) {
  int count = photos.GetCount();
  CKpic* photo = GetPhotoAt(index);
  if (!photo) return count;
  if (index == 0 && photo->layoutState >= 3 && fixedCount > 1) {
    if (callback)
      callback->Ask(
          "@@Y %s\nこの原画は基準となっているので削除できません。\n別な原画を基準として新規に開始するには、メインメニューの [作業方法]→[レイアウトの‥変更]→[レイアウトの解除] を選択し、原画の順序を変えた上で再配置します。",
          0, photo->path, CString());
    return count;
  }
  // Other fixed photos come after this one, so they lose their place too: with fixedCount 5 and
  // index 2, photos 2 to 4 drop to state 2. The last fixed photo goes without a question.
  if (index < fixedCount - 1) {
    int answer = callback ? callback->Ask(
                                "@@Y %s\nこの原画をリストから削除します。削除した原画のレイアウト情報は保存されません。また、これより順位が後ろの原画の再配置も必要になります。",
                                1, photo->path, CString())
                          : 1;
    if (answer != 1) return count;
    for (int i = index; i <= fixedCount - 1; ++i) {
      CKpic* p = GetPhotoAt(i);
      if (p && p->layoutState >= 3) p->layoutState = 2;
    }
  }
  // Has to come before the removal, which deletes the object.
  UnplacePhoto(photo);
  RemovePhotoAt(index);
  SortFixedFirst();
  SetModifiedFlag(TRUE);
  return photos.GetCount();
}

void CVkCore::RemovePhotoAt(int index) {
  if (index < 0 || index >= photos.GetCount()) return;
  POSITION pos = photos.FindIndex(index);
  delete static_cast<CKpic*>(photos.GetAt(pos));
  photos.RemoveAt(pos);
}

void CVkCore::DeleteAllPhotos() {
  // Emptied without deleting its entries, since the photos list is the owner.
  renderList.RemoveAll();
  while (!photos.IsEmpty()) delete static_cast<CKpic*>(photos.RemoveTail());
}

void CVkCore::SetMethod(int code) {
  method = code;
  UpdateBounds();
}

// Methods from 31 accept any angle, 21 to 30 limit the pitch only, and those below 21 hold pitch
// and yaw to the same limit.
BOOL CVkCore::IsAngleAcceptable(CKpic* photo) const {
  if (!photo) return 0;
  if (method >= 31) return 1;
  if (std::fabs(photo->pitch) > kPitchLimit) return 0;
  if (method >= 21) return 1;
  if (std::fabs(photo->yaw) > kPitchLimit) return 0;
  return 1;
}

void CVkCore::LoadAllPhotoPixels() {
  ForEachPhoto(photos, [&](CKpic* p) {
    p->CommitBrightness();
    if (p->pixels.GetSize() == 0) LoadPhotoPixels(p);
  });
}

int CVkCore::LoadPhotoPixels(CKpic* photo) {
  if (!photo) return -1;
  if (photo->IsLoaded()) return 1;
  int r = callback ? callback->LoadPhotoImage(photo->path) : -1;
  if (r <= 0) return r;
  // The callback receives only the path and has to fill the photo itself, so a positive result is
  // checked against the photo.
  if (!photo->IsLoaded()) return -1;  // the loader reported success but gave no picture
  photo->BakeBrightness();
  // The contrast maps are emptied so that none from earlier pixels stays in use.
  photo->contrast4.SetSize(0);
  photo->contrast16.SetSize(0);
  photo->RefreshDisplayImage();
  return 1;
}
