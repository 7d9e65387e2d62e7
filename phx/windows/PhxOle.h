// PhxOle: the album program's side of OLE data transfer. It owns the program's OLE
// lifetime, the two private clipboard formats and their memory blocks, the data objects
// that carry marked photos or one album or group, their format enumerators, the drop
// source and the two drags (the marked photos of an album pane; one node of the album
// tree).
//
// The selected-pictures block carries addresses of the running program (the source pane
// and its entries); it never leaves the process, so it is declared once with the natural
// field sizes of the build and measured with sizeof. Drop targets must check that the pane
// is one of this program's live panes and that every pair still matches its list before
// they trust it (see SelectionMatchesPane).
#pragma once
#include <windows.h>
#include <ole2.h>

#include "platform/Scoped.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PhxPane;
class PhxItemInfo;
class PhxData;

// ---- formats and blocks ------------------------------------------------------------------

// Registered on first use, kept for the program's life.
uint16_t SelectedPicturesClipboardFormat();  // "Phoxion 選択画像"
uint16_t CategoryGroupIdClipboardFormat();   // "Phoxion 分類／グループID"

struct SelectedPicturesPair {
  int32_t index;       // place of the entry in the pane's entry array
  PhxItemInfo* entry;
};

struct SelectedPicturesBlock {
  PhxPane* pane;       // the pane whose marks made the block
  int32_t count;       // pairs that follow
  SelectedPicturesPair pairs[1];
};

constexpr size_t kSelectedPicturesHead = offsetof(SelectedPicturesBlock, pairs);
constexpr size_t SelectedPicturesBlockSize(size_t pairs) {
  return kSelectedPicturesHead + sizeof(SelectedPicturesPair) * pairs;
}
#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit program's block: 8 bytes of head and 8 per pair.
static_assert(kSelectedPicturesHead == 8 && sizeof(SelectedPicturesPair) == 8, "32-bit block layout");
#endif
static_assert(offsetof(SelectedPicturesBlock, pane) == 0, "the pane leads the block");
static_assert(offsetof(SelectedPicturesPair, index) == 0, "a pair starts with its index");

// A block of the pane's marked entries in pane order; none when allocation fails.
HGLOBAL MakeSelectedPicturesBlock(PhxPane* pane);
// The album-or-group id block (4 bytes); none when allocation fails.
HGLOBAL MakeItemIdBlock(int32_t id);
// The id held by such a block, -1 when it cannot be locked.
int32_t ReadItemIdBlock(HGLOBAL handle);

// A locked view of a selected-pictures block; it never frees the handle.
class PhxOleSelItems {
 public:
  explicit PhxOleSelItems(HGLOBAL handle);
  PhxOleSelItems(const PhxOleSelItems&) = delete;
  PhxOleSelItems& operator=(const PhxOleSelItems&) = delete;
  void Unlock();
  SelectedPicturesBlock* Block() const { return block_; }
  SelectedPicturesBlock* operator->() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // The size of the global memory, in bytes.
  size_t Size() const { return size_; }

 private:
  ScopedGlobalLock lock_;
  SelectedPicturesBlock* block_ = nullptr;
  size_t size_ = 0;
};

// Whether a block read from a data object is one this program may act on: its memory holds
// the whole count of pairs, its pane is one of the live panes given, and every {index,
// entry} pair names the entry at that index of the pane's list. Any other process can offer
// a block under the same format name, so a drop target checks this before using any
// address in it.
bool SelectionMatchesPane(const void* block, size_t size, const std::vector<PhxPane*>& livePanes);

// Makes the files of a locked selection reachable before they are copied or moved.
void LocateSelectionFiles(const SelectedPicturesBlock& selection, bool ask);

// ---- format lists --------------------------------------------------------------------------

enum PhxOleFormatList : int {
  kFormatsPrivateOnly = 0,       // selected pictures
  kFormatsWithFiles = 1,         // + shell file list
  kFormatsWithPicture = 2,       // + picture, metafile picture
  kFormatsWithClipArt = 3,       // + clip-art document, picture, metafile picture
};

// The list a picture data object offers for an album kind and its marks: `files` and
// `parts` marked entries of each sort, `clipArt` when a marked entry is a clip-art part,
// `platformMajor` the platform's major version.
int ChooseFormatList(int albumKind, int files, int parts, bool clipArt, int platformMajor);
// The entries of one list, in enumeration order.
std::vector<FORMATETC> FormatListEntries(int list);
// The list for a pane's album and marks on this platform.
int FormatListForPane(PhxPane* pane);

// The shell file list of a block: 20 bytes of DROPFILES head (point and non-client flag
// from the cursor), the full paths of the entries that are not parts in ANSI, each closed
// by a NUL, then one more NUL. None when allocation fails.
HGLOBAL MakeDropFilesList(const SelectedPicturesBlock& block);

// ---- COM objects ---------------------------------------------------------------------------

class PhxOleEnumFormatEtc : public IEnumFORMATETC {
 public:
  explicit PhxOleEnumFormatEtc(const std::vector<FORMATETC>& entries, ULONG position = 0);
  virtual ~PhxOleEnumFormatEtc();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumFORMATETC** out) override;

  ULONG Count() const { return count_; }
  const FORMATETC* Entries() const { return entries_; }
  // Whether an entry has the requested format, a medium sharing a bit, index and aspect.
  bool Offers(const FORMATETC& request) const;

 private:
  ULONG refs_ = 0;
  ULONG position_ = 0;
  ULONG count_ = 0;
  FORMATETC* entries_ = nullptr;  // from the task allocator
};

// Holds one entry: the album or group reference.
class PhxOleItemIdEnumFormatEtc : public PhxOleEnumFormatEtc {
 public:
  PhxOleItemIdEnumFormatEtc();
};

// The marked photos of a pane (list chosen from the album and its marks) or, through the
// item-id form, one album or group. Everything is rendered from the stored block on each
// request; the receiver owns what it gets.
class PhxOleDataObject : public IDataObject {
 public:
  // Takes the block (freed with the object) and offers the entries of the list.
  PhxOleDataObject(const std::vector<FORMATETC>& entries, HGLOBAL block);
  virtual ~PhxOleDataObject();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  STDMETHODIMP DUnadvise(DWORD connection) override;
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override;

  HGLOBAL Block() const { return block_.Get(); }

 protected:
  // Renders one accepted format into a new global block; none when it cannot.
  virtual HGLOBAL Render(const FORMATETC& format);

 private:
  ULONG refs_ = 0;
  PhxOleEnumFormatEtc formats_;
  ScopedGlobal block_;
};

class PhxOleItemIdDataObject : public PhxOleDataObject {
 public:
  explicit PhxOleItemIdDataObject(int32_t id);
};

// Makes the data object of a pane's marked photos; the class library's out-of-memory
// exception when the block cannot be had.
PhxOleDataObject* NewPictureDataObject(PhxPane* pane);

class PhxOleDropSource : public IDropSource {
 public:
  PhxOleDropSource() = default;
  virtual ~PhxOleDropSource() = default;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override;
  STDMETHODIMP GiveFeedback(DWORD effect) override;

 private:
  ULONG refs_ = 0;
};

// ---- program lifetime and drags -----------------------------------------------------------

// OLE for the program's life; the class library's exception with string 32767 when it
// cannot start.
class PhxOleInit {
 public:
  PhxOleInit();
  ~PhxOleInit();
  PhxOleInit(const PhxOleInit&) = delete;
  PhxOleInit& operator=(const PhxOleInit&) = delete;
};

// Turns shell file drops off for the main window and every album window of the catalog
// (and their first child, the pane) while it lives.
class StopDropFiles {
 public:
  explicit StopDropFiles(PhxData* catalog);
  ~StopDropFiles();
  StopDropFiles(const StopDropFiles&) = delete;
  StopDropFiles& operator=(const StopDropFiles&) = delete;

 private:
  void Set(bool accept);
  PhxData* catalog_;
};

// The platform's modal drag loop unless a test puts its own.
using DoDragDropFunction = HRESULT(WINAPI*)(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);
void SetDoDragDropFunction(DoDragDropFunction fn);

// The drag of the pane's marked photos; returns when the drag has ended.
void StartDragPictures(PhxPane* pane);
// The drag of one album or group with the caller's status-bar guidance text.
void StartDragAlbum(PhxData* catalog, int32_t id, const char* guidance);

// The edge band (pixels) and delay (ms) of drag scrolling, from WIN.INI's [windows].
int DragScrollInset();
int DragScrollDelay();
