/*
 * Drags marked pictures, or the id of an album, out of the program through OLE. StartDragPictures
 * chooses the formats from the marks and the album's kind, packs the selection into a global block
 * and passes both in a data object to RunDrag. Nothing else is rendered up front: when a target
 * calls GetData, the request is checked against the format list and Render builds that form from
 * the block. A selection block holds plain pointers to the pane and its entries, so it has meaning
 * only inside this process and while they exist. OLE has to be initialised on the thread before a
 * drag.
 */
#include "phx/windows/PhxOle.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/RDocWind.h"
#include "framework/StatusWindow.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Scoped.h"

namespace {

// Zero means not registered yet, so a failed registration is tried again on the next call.
// Registered numbers lie between 0xC000 and 0xFFFF and fit in 16 bits.
uint16_t RegisterOnce(uint16_t& number, const char* name) {
  if (number == 0) number = static_cast<uint16_t>(::RegisterClipboardFormatA(name));
  return number;
}

FORMATETC Entry(CLIPFORMAT format, DWORD medium) {
  FORMATETC f{};
  f.cfFormat = format;
  f.ptd = nullptr;
  f.dwAspect = DVASPECT_CONTENT;
  // An index of -1 means the whole content. Offers compares index and aspect exactly, so a request
  // has to use the same values.
  f.lindex = -1;
  f.tymed = medium;
  return f;
}

HGLOBAL NewShareable(size_t size) { return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size); }

// A copy of a whole global block.
HGLOBAL CopyBlock(HGLOBAL source) {
  const SIZE_T size = ::GlobalSize(source);
  ScopedGlobalLock from(source);
  if (!from) return nullptr;
  ScopedGlobal copy(NewShareable(size));
  ScopedGlobalLock to(copy.Get());
  if (to) {
    std::memcpy(to.Get(), from.Get(), size);
    // Unlocked before the handle is given away, so the receiver gets a block without a leftover
    // lock.
    to.Unlock();
  } else {
    copy.Reset();
  }
  return copy.Release();
}

// The first pair's entry of a stored selection, loaded in full and rendered as the
// clipboard's copy renders it (a packed DIB or a metafile picture).
HGLOBAL RenderFirstPicture(HGLOBAL block, HGLOBAL (*render)(const ImageRecord&)) {
  PhxOleSelItems items(block);
  if (!items || items->count < 1 || !items->pairs[0].entry) return nullptr;
  ImageRecord picture;
  // Cleared before the try block, because FreeImage runs on the failing path too and needs a
  // defined record even if loading never got anywhere.
  ClearImage(picture);
  HGLOBAL rendered = nullptr;
  try {
    items->pairs[0].entry->LoadPictureQuiet(picture, 0);
    // An exception must not leave through the COM call that led here. It becomes a null handle,
    // which GetData reports as a failure.
    rendered = render(picture);
  } catch (...) {
    rendered = nullptr;
  }
  FreeImage(picture);
  return rendered;
}

// The composition program's document format: a clip-art part's own clip data.
CLIPFORMAT ClipArtDocumentFormat() {
  // The same name as in DocumentClipboardFormat, and Windows gives one number per name, so dragged
  // and copied documents share a format.
  static const CLIPFORMAT format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("Corvinaドキュメント"));
  return format;
}

HGLOBAL RenderFirstClipArt(HGLOBAL block) {
  PhxOleSelItems items(block);
  if (!items || items->count < 1 || !items->pairs[0].entry) return nullptr;
  PhxItemInfo* entry = items->pairs[0].entry;
  // The list can offer this format only for a single marked part, so looking at the first pair is
  // enough. The test is repeated here because the entry is looked at anew when the target asks.
  if (!entry->IsClipArtPart()) return nullptr;
  try {
    return entry->GetPartClipData();
  } catch (...) {
    return nullptr;
  }
}

// The call that runs the drag, replaceable through SetDoDragDropFunction.
DoDragDropFunction doDragDrop = &::DoDragDrop;

HWND MainWindowHandle() {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->HWindow : nullptr;
}

// Runs one drag of a made data object; the objects are freed by their counts.
void RunDrag(PhxOleDataObject* data, const char* guidance) {
  // Takes over a newly made object. This count keeps it alive during the drag, and the matching
  // Release frees it, also when the drop source cannot be made.
  data->AddRef();
  PhxOleDropSource* source = nullptr;
  try {
    source = new PhxOleDropSource;
  } catch (...) {
    data->Release();
    throw;
  }
  {
    Guidance shown(guidance);
    source->AddRef();
    ::CoLockObjectExternal(data, TRUE, FALSE);
    ::CoLockObjectExternal(source, TRUE, FALSE);
    // The external locks around the drag keep both objects alive even if a target drops its
    // references early. They are undone before the last Release calls.
    DWORD effect = DROPEFFECT_NONE;
    // What the drop did is the target's business: a target that moves files does so itself.
    doDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    ::CoLockObjectExternal(data, FALSE, TRUE);
    ::CoLockObjectExternal(source, FALSE, TRUE);
  }
  source->Release();
  data->Release();
}

}  // namespace

// ---- formats and blocks ------------------------------------------------------------------

uint16_t SelectedPicturesClipboardFormat() {
  static uint16_t number = 0;
  return RegisterOnce(number, "Phoxion 選択画像");
}

uint16_t CategoryGroupIdClipboardFormat() {
  static uint16_t number = 0;
  return RegisterOnce(number, "Phoxion 分類／グループID");
}

// Returns a block the caller owns, or null without a pane or memory. With nothing marked it is a
// valid block with a count of 0.
HGLOBAL MakeSelectedPicturesBlock(PhxPane* pane) {
  if (!pane) return nullptr;
  ScopedGlobal handle(NewShareable(SelectedPicturesBlockSize(pane->MarkedCount())));
  ScopedGlobalLock lock(handle.Get());
  auto* block = lock.As<SelectedPicturesBlock>();
  if (!block) return nullptr;
  block->pane = pane;
  block->count = 0;
  const int limit = pane->MarkedCount();
  // The block was sized from the marked count, so the loop stops there and cannot write past the
  // end, whatever number of marked entries it meets.
  for (int i = 0; i < pane->Count() && block->count < limit; ++i) {
    PhxItemInfo* e = pane->Entry(i);
    if (e && e->IsMarked()) {
      // Index and pointer are both kept so that SelectionMatchesPane can tell later whether the
      // entry still stands at the same place.
      block->pairs[block->count].index = i;
      block->pairs[block->count].entry = e;
      ++block->count;
    }
  }
  lock.Unlock();
  return handle.Release();
}

HGLOBAL MakeItemIdBlock(int32_t id) {
  ScopedGlobal handle(NewShareable(sizeof(int32_t)));
  ScopedGlobalLock lock(handle.Get());
  if (!lock) return nullptr;
  std::memcpy(lock.Get(), &id, sizeof id);
  lock.Unlock();
  return handle.Release();
}

// Returns -1 when the block cannot be locked or is shorter than the four bytes of an id.
int32_t ReadItemIdBlock(HGLOBAL handle) {
  ScopedGlobalLock lock(handle);
  if (!lock) return -1;
  int32_t id = -1;
  if (::GlobalSize(handle) >= sizeof id) std::memcpy(&id, lock.Get(), sizeof id);
  return id;
}

// Keeps the block locked for the lifetime of the object. If locking fails the pointer is null and
// the size 0, which callers test before using it.
PhxOleSelItems::PhxOleSelItems(HGLOBAL handle) : lock_(handle) {
  block_ = lock_.As<SelectedPicturesBlock>();
  size_ = lock_ ? ::GlobalSize(handle) : 0;
}

void PhxOleSelItems::Unlock() {
  lock_.Unlock();
  // The address is not valid once the lock is gone, so the pointer goes with it.
  block_ = nullptr;
}

// Checks a block that arrived from a drop before its pointers are used. The order matters: first
// the size, then the pane is looked up among the live ones by address alone, and only then is it
// asked for its entries. The entry pointers are compared but not followed, so a stale one does no
// harm here.
bool SelectionMatchesPane(const void* data, size_t size, const std::vector<PhxPane*>& livePanes) {
  if (!data || size < kSelectedPicturesHead) return false;
  const auto* block = static_cast<const SelectedPicturesBlock*>(data);
  // Dividing the room after the head avoids an overflow that multiplying a huge count could cause.
  // If a pair takes 8 bytes, 40 bytes of room allow a count of up to 5.
  if (block->count < 0 || static_cast<size_t>(block->count) > (size - kSelectedPicturesHead) / sizeof(SelectedPicturesPair))
    return false;
  if (std::find(livePanes.begin(), livePanes.end(), block->pane) == livePanes.end() || !block->pane) return false;
  const PhxPane* pane = block->pane;
  for (int32_t i = 0; i < block->count; ++i) {
    const SelectedPicturesPair& pair = block->pairs[i];
    if (!pair.entry || pane->Entry(pair.index) != pair.entry) return false;
  }
  return true;
}

// Follows the pane and entry pointers directly, so the selection has to be one whose pane and
// entries still exist.
void LocateSelectionFiles(const SelectedPicturesBlock& selection, bool ask) {
  if (selection.count <= 0 || !selection.pane) return;
  PhxCategory* album = selection.pane->Album();
  if (!album) return;
  // A reference album is handled entry by entry; for other kinds the album does the work itself,
  // whatever the selection's pairs are.
  if (album->Kind() == kReferenceAlbum) {
    for (int32_t i = 0; i < selection.count; ++i)
      if (selection.pairs[i].entry) selection.pairs[i].entry->LocateOwnPath(ask);
  } else {
    album->LocateItems(ask);
  }
}

// ---- format lists --------------------------------------------------------------------------

int ChooseFormatList(int albumKind, int files, int parts, bool clipArt, int platformMajor) {
  // In a reference album, two files and one part give the file list, one clip-art part alone gives
  // the clip-art list, and two parts without a file give only the private format. A folder album
  // offers files from platform version 4 on.
  const int marked = files + parts;
  const auto onePart = [&] { return clipArt ? kFormatsWithClipArt : kFormatsWithPicture; };
  switch (albumKind) {
    case kFolderAlbum: return platformMajor >= 4 ? kFormatsWithFiles : kFormatsPrivateOnly;
    case kPartsAlbum: return marked == 1 ? onePart() : kFormatsPrivateOnly;
    case kReferenceAlbum:
      if (files >= 1) return kFormatsWithFiles;
      return marked == 1 ? onePart() : kFormatsPrivateOnly;
    default: return kFormatsPrivateOnly;
  }
}

// The private format comes first, so a target that takes the first entry it knows prefers it. The
// order is part of the result.
std::vector<FORMATETC> FormatListEntries(int list) {
  const CLIPFORMAT selected = SelectedPicturesClipboardFormat();
  std::vector<FORMATETC> out{Entry(selected, TYMED_HGLOBAL)};
  switch (list) {
    case kFormatsWithFiles: out.push_back(Entry(CF_HDROP, TYMED_HGLOBAL)); break;
    case kFormatsWithClipArt:
      out.push_back(Entry(ClipArtDocumentFormat(), TYMED_HGLOBAL));
      // Clip art gets the picture formats as well: four entries in all, against three for a
      // picture and two for files.
      [[fallthrough]];
    case kFormatsWithPicture:
      out.push_back(Entry(CF_DIB, TYMED_HGLOBAL));
      out.push_back(Entry(CF_METAFILEPICT, TYMED_MFPICT));
      break;
    default: break;
  }
  return out;
}

int FormatListForPane(PhxPane* pane) {
  PhxCategory* album = pane ? pane->Album() : nullptr;
  if (!album) return kFormatsPrivateOnly;
  int files = 0, parts = 0;
  bool clipArt = false;
  for (int i = 0; i < pane->Count(); ++i) {
    PhxItemInfo* e = pane->Entry(i);
    if (!e || !e->IsMarked()) continue;
    (e->IsPart() ? parts : files)++;
    // Set by any marked clip-art part. It matters only when a single part decides the list, and
    // then it describes that very part.
    if (e->IsPart() && e->IsClipArtPart()) clipArt = true;
  }
  const DWORD version = ::GetVersion();
  // The major version is the low byte of the low word: 0x0A04 is version 4.10 and gives 4.
  return ChooseFormatList(album->Kind(), files, parts, clipArt, LOBYTE(LOWORD(version)));
}

// Builds the shell's file list: the head, each path with its closing zero, and one more zero to
// end the list. Paths of 8 and 10 characters take 20 + 9 + 11 + 1 = 41 bytes. Parts are left out,
// so a selection of parts only gives an empty list.
HGLOBAL MakeDropFilesList(const SelectedPicturesBlock& block) {
  // The paths are collected first because the block's size has to be known before it is allocated.
  std::vector<std::string> paths;
  size_t size = sizeof(DROPFILES) + 1;
  static_assert(sizeof(DROPFILES) == 20, "the shell's file list head");
  for (int32_t i = 0; i < block.count; ++i) {
    PhxItemInfo* e = block.pairs[i].entry;
    if (!e || e->IsPart()) continue;
    paths.push_back(e->GetFullPath());
    size += paths.back().size() + 1;
  }
  ScopedGlobal handle(NewShareable(size));
  ScopedGlobalLock lock(handle.Get());
  auto* p = lock.As<uint8_t>();
  if (!p) return nullptr;
  auto* head = reinterpret_cast<DROPFILES*>(p);
  head->pFiles = sizeof(DROPFILES);
  ::GetCursorPos(&head->pt);
  HWND under = ::WindowFromPoint(head->pt);
  head->fNC = !under || ::SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(head->pt.x, head->pt.y)) != HTCLIENT;
  // The paths are written as single-byte strings in the ANSI code page, not as wide characters.
  head->fWide = FALSE;
  char* out = reinterpret_cast<char*>(p + sizeof(DROPFILES));
  for (const std::string& path : paths) {
    std::memcpy(out, path.c_str(), path.size() + 1);
    out += path.size() + 1;
  }
  *out = '\0';
  lock.Unlock();
  return handle.Release();
}

// ---- enumerators ---------------------------------------------------------------------------

PhxOleEnumFormatEtc::PhxOleEnumFormatEtc(const std::vector<FORMATETC>& entries, ULONG position) {
  // Room for at least one entry is requested, so that an empty list still gets a pointer and null
  // can only mean a lack of memory.
  entries_ = static_cast<FORMATETC*>(::CoTaskMemAlloc(sizeof(FORMATETC) * std::max<size_t>(1, entries.size())));
  if (!entries_) throw TXOutOfMemory();
  count_ = static_cast<ULONG>(entries.size());
  std::copy(entries.begin(), entries.end(), entries_);
  // Held to the end of the list, so that Next and Skip can subtract it from the count without
  // wrapping around.
  position_ = std::min(position, count_);
}

PhxOleEnumFormatEtc::~PhxOleEnumFormatEtc() { ::CoTaskMemFree(entries_); }

STDMETHODIMP PhxOleEnumFormatEtc::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
    *out = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PhxOleEnumFormatEtc::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) PhxOleEnumFormatEtc::Release() {
  // The count is kept in a local because the object no longer exists after the delete.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Copies as many entries as are left. With three entries and the position at 1, a request for five
// copies two and returns S_FALSE.
STDMETHODIMP PhxOleEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (!out) return E_INVALIDARG;
  ULONG copied = 0;
  while (copied < count && position_ < count_) out[copied++] = entries_[position_++];
  if (fetched) *fetched = copied;
  return copied == count ? S_OK : S_FALSE;
}

STDMETHODIMP PhxOleEnumFormatEtc::Skip(ULONG count) {
  // A count beyond the whole list is refused without moving. A smaller one moves as far as it can:
  // with three entries and the position at 2, skipping two ends at 3 with S_FALSE, while skipping
  // four is an error.
  if (count > count_) return E_INVALIDARG;
  const ULONG skipped = std::min(count, count_ - position_);
  position_ += skipped;
  return skipped == count ? S_OK : S_FALSE;
}

STDMETHODIMP PhxOleEnumFormatEtc::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP PhxOleEnumFormatEtc::Clone(IEnumFORMATETC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  try {
    // The copy starts at the current position, as the interface requires, and moves independently
    // afterwards. Exceptions are turned into an error code, since they must not cross a COM call.
    auto* copy = new PhxOleEnumFormatEtc(std::vector<FORMATETC>(entries_, entries_ + count_), position_);
    copy->AddRef();
    *out = copy;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// One common medium is enough, while format, index and aspect must be equal. The target device is
// not compared, and the enumeration position is left alone.
bool PhxOleEnumFormatEtc::Offers(const FORMATETC& request) const {
  for (ULONG i = 0; i < count_; ++i) {
    const FORMATETC& e = entries_[i];
    if (e.cfFormat == request.cfFormat && (e.tymed & request.tymed) != 0 && e.lindex == request.lindex &&
        e.dwAspect == request.dwAspect)
      return true;
  }
  return false;
}

PhxOleItemIdEnumFormatEtc::PhxOleItemIdEnumFormatEtc()
    : PhxOleEnumFormatEtc({Entry(CategoryGroupIdClipboardFormat(), TYMED_HGLOBAL)}) {}

// ---- data objects --------------------------------------------------------------------------

PhxOleDataObject::PhxOleDataObject(const std::vector<FORMATETC>& entries, HGLOBAL block)
    : formats_(entries), block_(block) {}

PhxOleDataObject::~PhxOleDataObject() = default;

STDMETHODIMP PhxOleDataObject::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDataObject) {
    *out = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PhxOleDataObject::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) PhxOleDataObject::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP PhxOleDataObject::QueryGetData(FORMATETC* format) {
  // A null request is answered like a format that is not offered.
  return format && formats_.Offers(*format) ? S_OK : DV_E_FORMATETC;
}

// Returns a new block for each request, or null on failure, and leaves the object's own block in
// place so the target may ask again. GetData has already checked that the format is offered;
// formats not known here give null.
HGLOBAL PhxOleDataObject::Render(const FORMATETC& format) {
  if (format.cfFormat == CF_HDROP) {
    PhxOleSelItems items(block_.Get());
    return items ? MakeDropFilesList(*items.Block()) : nullptr;
  }
  if (format.cfFormat == CF_DIB) return RenderFirstPicture(block_.Get(), &ClipboardDib);
  if (format.cfFormat == CF_METAFILEPICT) return RenderFirstPicture(block_.Get(), &ClipboardMetafile);
  if (format.cfFormat == ClipArtDocumentFormat()) return RenderFirstClipArt(block_.Get());
  if (format.cfFormat == SelectedPicturesClipboardFormat() || format.cfFormat == CategoryGroupIdClipboardFormat())
    return CopyBlock(block_.Get());
  return nullptr;
}

STDMETHODIMP PhxOleDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  const HRESULT offered = QueryGetData(format);
  if (FAILED(offered)) return offered;
  if (!medium) return E_INVALIDARG;
  // Null makes the target the owner of the medium, which it frees with ReleaseStgMedium. That is
  // why Render must not hand out the object's own block.
  medium->pUnkForRelease = nullptr;
  HGLOBAL block = Render(*format);
  // The reason for a failed rendering is not known here, so a picture that could not be loaded is
  // reported the same way as a lack of memory.
  if (!block) return E_OUTOFMEMORY;
  // The medium type tells the target how to free the data: for a metafile picture the metafile
  // inside goes too. The handle sits in a union, so setting hGlobal serves both types.
  medium->tymed = format->cfFormat == CF_METAFILEPICT ? TYMED_MFPICT : TYMED_HGLOBAL;
  medium->hGlobal = block;
  return S_OK;
}

STDMETHODIMP PhxOleDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

STDMETHODIMP PhxOleDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  // The data does not depend on a target device, so the caller learns that one rendering serves
  // for all devices.
  if (out) out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP PhxOleDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return DV_E_FORMATETC; }

STDMETHODIMP PhxOleDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // The target gets a copy of its own, so moving through it does not disturb the list used to
  // check requests.
  return formats_.Clone(out);
}

STDMETHODIMP PhxOleDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP PhxOleDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

STDMETHODIMP PhxOleDataObject::EnumDAdvise(IEnumSTATDATA** out) {
  if (out) *out = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

PhxOleItemIdDataObject::PhxOleItemIdDataObject(int32_t id)
    : PhxOleDataObject({Entry(CategoryGroupIdClipboardFormat(), TYMED_HGLOBAL)}, MakeItemIdBlock(id)) {
  // The base class takes a null block without complaint, so the failed allocation is caught here,
  // before anyone can use the object.
  if (!Block()) throw TXOutOfMemory();
}

PhxOleDataObject* NewPictureDataObject(PhxPane* pane) {
  // The format list and the block are read from the marks separately, so the marks must not change
  // between these two calls.
  const std::vector<FORMATETC> entries = FormatListEntries(FormatListForPane(pane));
  ScopedGlobal block(MakeSelectedPicturesBlock(pane));
  if (!block) throw TXOutOfMemory();
  // The object owns the block once it is made.
  auto* data = new PhxOleDataObject(entries, block.Get());
  block.Release();
  return data;
}

// ---- drop source ---------------------------------------------------------------------------

STDMETHODIMP PhxOleDropSource::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropSource) {
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PhxOleDropSource::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) PhxOleDropSource::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP PhxOleDropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
  // Cancelling is tested first, so pressing the right button ends the drag even while the left is
  // still down. Otherwise the drag goes on while the left button is held, and letting go drops.
  if (escape || (keys & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
  if (keys & MK_LBUTTON) return S_OK;
  return DRAGDROP_S_DROP;
}

STDMETHODIMP PhxOleDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---- lifetime and drags --------------------------------------------------------------------

PhxOleInit::PhxOleInit() {
  // S_FALSE, for OLE already initialised on this thread, is not a failure and still needs its
  // OleUninitialize. When this throws the destructor does not run, so the calls stay paired.
  if (FAILED(::OleInitialize(nullptr))) throw TXOwl(IDS_CLASSLIB_INTERNAL);
}

PhxOleInit::~PhxOleInit() { ::OleUninitialize(); }

// Turns off plain file drops on the program's own windows for as long as the object lives. The
// destructor turns them on for each window found then, without regard to what was set before.
StopDropFiles::StopDropFiles(PhxData* catalog) : catalog_(catalog) { Set(false); }

StopDropFiles::~StopDropFiles() { Set(true); }

void StopDropFiles::Set(bool accept) {
  // Reaches the main window, then each of the catalog's windows and its first child. Without a
  // catalog only the main window is changed.
  if (HWND main = MainWindowHandle()) ::DragAcceptFiles(main, accept);
  if (!catalog_) return;
  for (int i = 0; i < catalog_->CountWindows(); ++i) {
    RDocWind* w = catalog_->WindowAt(i);
    if (!w || !w->HWindow) continue;
    ::DragAcceptFiles(w->HWindow, accept);
    if (HWND pane = ::GetWindow(w->HWindow, GW_CHILD)) ::DragAcceptFiles(pane, accept);
  }
}

// Null brings back the system's function. The setting holds for the whole program and for later
// drags.
void SetDoDragDropFunction(DoDragDropFunction fn) { doDragDrop = fn ? fn : &::DoDragDrop; }

void StartDragPictures(PhxPane* pane) {
  if (!pane || pane->MarkedCount() == 0) return;
  // The lock and the drop stop are declared outside the try block, so they still hold while a
  // caught error is shown and end on each way out.
  PhxMonitoringLock lock;
  StopDropFiles stop(pane->Album() ? pane->Album()->Catalog() : nullptr);
  try {
    RunDrag(NewPictureDataObject(pane), "選択した画像を移動／ｺﾋﾟｰします。");
  } catch (...) {
    ShowCaughtException();
  }
}

void StartDragAlbum(PhxData* catalog, int32_t id, const char* guidance) {
  PhxMonitoringLock lock;
  StopDropFiles stop(catalog);
  try {
    // Making the object can throw for lack of memory, which is shown to the user like an error
    // during the drag itself.
    RunDrag(new PhxOleItemIdDataObject(id), guidance);
  } catch (...) {
    ShowCaughtException();
  }
}

// Read from the user's Windows settings on each call, with 11 pixels when nothing is set there.
// The delay below falls back to 50 milliseconds in the same way.
int DragScrollInset() { return static_cast<int>(::GetProfileIntA("windows", "DragScrollInset", 11)); }

int DragScrollDelay() { return static_cast<int>(::GetProfileIntA("windows", "DragScrollDelay", 50)); }
