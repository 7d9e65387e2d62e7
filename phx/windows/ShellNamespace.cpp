/*
 * Wraps the shell's item-ID lists, folders and item enumerators in objects that free or release
 * them on their own. A folder is bound from an absolute list, Enumerate hands out an enumerator,
 * and its Next fills list objects that can be named, compared or bound in turn. List objects copy
 * their bytes, while copies of a folder or an enumerator share one COM reference through a common
 * counter. The list objects also share gMalloc, which must be held whenever a list is copied,
 * grown or freed.
 */
#include "phx/windows/ShellNamespace.h"

#include <cstring>

#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"

namespace {

IMalloc* gMalloc = nullptr;
int gListObjects = 0;

// Counts the object even when the shell gives no allocator, so that each LetAllocator has its
// match; the next list object then asks again.
void TakeAllocator() {
  ++gListObjects;
  if (!gMalloc && FAILED(::SHGetMalloc(&gMalloc))) gMalloc = nullptr;
}

void LetAllocator() {
  if (--gListObjects == 0 && gMalloc) {
    gMalloc->Release();
    gMalloc = nullptr;
  }
}

// Each item starts with a 16-bit size that includes itself, and a size of 0 ends the list. The sum
// leaves out that 2-byte terminator: items of 20 and 30 bytes give 50, and Duplicate allocates 52.
// A null list gives 0.
size_t ItemsBytes(LPCITEMIDLIST list) {
  size_t n = 0;
  for (const BYTE* p = reinterpret_cast<const BYTE*>(list); list && reinterpret_cast<const SHITEMID*>(p)->cb;) {
    const USHORT cb = reinterpret_cast<const SHITEMID*>(p)->cb;
    n += cb;
    p += cb;
  }
  return n;
}

LPITEMIDLIST Duplicate(LPCITEMIDLIST list) {
  if (!list || !gMalloc) return nullptr;
  const size_t n = ItemsBytes(list) + 2;
  auto* copy = static_cast<LPITEMIDLIST>(gMalloc->Alloc(n));
  if (copy) std::memcpy(copy, list, n);
  return copy;
}

// Keeps `text` to at most 259 bytes, never ending inside a double-byte character.
std::string Cut259(const char* text) {
  size_t keep = 0;
  for (const char* p = text; *p;) {
    const char* next = sjis::Next(p);
    // MAX_PATH is 260, which leaves 259 bytes of text. After 258 single bytes a double-byte
    // character would end at 260, so it is dropped whole and 258 bytes stay.
    if (static_cast<size_t>(next - text) > MAX_PATH - 1) break;
    keep = static_cast<size_t>(next - text);
    p = next;
  }
  return std::string(text, keep);
}

}  // namespace

// ---- COvShellPidl --------------------------------------------------------------------------

COvShellPidl::COvShellPidl() { TakeAllocator(); }

// The default constructor runs first, because Duplicate needs the allocator to be held. If the
// copy cannot be allocated, the new object has no list.
COvShellPidl::COvShellPidl(const COvShellPidl& other) : COvShellPidl() { list_ = Duplicate(other.list_); }

COvShellPidl::COvShellPidl(LPITEMIDLIST adopt) : COvShellPidl() { list_ = adopt; }

COvShellPidl::~COvShellPidl() {
  // Must come before LetAllocator, which may release the allocator that frees the list.
  Clear();
  LetAllocator();
}

COvShellPidl& COvShellPidl::operator=(const COvShellPidl& other) {
  if (this != &other) {
    LPITEMIDLIST copy = Duplicate(other.list_);
    Clear();
    list_ = copy;
  }
  return *this;
}

void COvShellPidl::Attach(LPITEMIDLIST adopt) {
  // Attaching the list already held must do nothing, as Clear would free the very list to be kept.
  if (adopt == list_) return;
  Clear();
  list_ = adopt;
}

void COvShellPidl::Clear() {
  if (list_ && gMalloc) gMalloc->Free(list_);
  list_ = nullptr;
}

LPITEMIDLIST* COvShellPidl::Out() {
  Clear();
  return &list_;
}

COvShellPidl& COvShellPidl::operator+=(const COvShellPidl& other) {
  if (!other.list_ || !gMalloc) return *this;
  if (!list_) {
    list_ = Duplicate(other.list_);
    return *this;
  }
  // `own` leaves out the terminator and `more` includes the other one's, so the copy overwrites
  // the old terminator and brings a new one. With 50 bytes of items here and 30 there, the block
  // grows to 82 and 32 bytes go in at offset 50.
  const size_t own = ItemsBytes(list_), more = ItemsBytes(other.list_) + 2;
  auto* grown = static_cast<LPITEMIDLIST>(gMalloc->Realloc(list_, own + more));
  // A failed Realloc leaves the old block valid, so list_ stays as it was.
  if (!grown) return *this;
  std::memcpy(reinterpret_cast<BYTE*>(grown) + own, other.list_, more);
  list_ = grown;
  return *this;
}

COvShellPidl COvShellPidl::operator+(const COvShellPidl& other) const {
  COvShellPidl joined(*this);
  joined += other;
  return joined;
}

// Compares bytes, not what the shell takes to be the same item; COvShellFolder::Compare asks the
// shell. Two objects without a list are equal, but no list (size 0) differs from a bare terminator
// (size 2).
bool COvShellPidl::operator==(const COvShellPidl& other) const {
  const size_t n = Size();
  if (n != other.Size()) return false;
  return n == 0 || std::memcmp(list_, other.list_, n) == 0;
}

size_t COvShellPidl::Size() const { return list_ ? ItemsBytes(list_) + 2 : 0; }

int COvShellPidl::Count() const {
  int n = 0;
  for (const BYTE* p = reinterpret_cast<const BYTE*>(list_); list_ && reinterpret_cast<const SHITEMID*>(p)->cb; ++n)
    p += reinterpret_cast<const SHITEMID*>(p)->cb;
  return n;
}

bool COvShellPidl::IsEmpty() const { return !list_ || list_->mkid.cb == 0; }

COvShellPidl COvShellPidl::Item(int i) const {
  COvShellPidl one;
  if (!list_ || !gMalloc) return one;
  const BYTE* p = reinterpret_cast<const BYTE*>(list_);
  // Stops at the terminator when i is too large; cb is then 0 and the copy consists of the two
  // zero bytes added below.
  for (int k = 0; k < i && reinterpret_cast<const SHITEMID*>(p)->cb; ++k) p += reinterpret_cast<const SHITEMID*>(p)->cb;
  const USHORT cb = reinterpret_cast<const SHITEMID*>(p)->cb;
  auto* copy = static_cast<BYTE*>(gMalloc->Alloc(cb + 2u));
  if (!copy) return one;
  std::memcpy(copy, p, cb);
  copy[cb] = copy[cb + 1] = 0;
  one.list_ = reinterpret_cast<LPITEMIDLIST>(copy);
  return one;
}

std::string COvShellPidl::Path() const {
  char path[MAX_PATH] = {};
  if (!list_ || !::SHGetPathFromIDListA(list_, path)) return std::string();
  return path;
}

bool COvShellPidl::AllocatorHeld() { return gMalloc != nullptr; }

// ---- COvShellFolder ------------------------------------------------------------------------

COvShellFolder::COvShellFolder() {
  IShellFolder* desktop = nullptr;
  if (SUCCEEDED(::SHGetDesktopFolder(&desktop)) && desktop) {
    folder_ = desktop;
    refs_ = new LONG(1);
  }
}

COvShellFolder::COvShellFolder(const COvShellFolder& other) : folder_(other.folder_), refs_(other.refs_) {
  if (refs_) ::InterlockedIncrement(refs_);
}

COvShellFolder::COvShellFolder(IShellFolder* adopt) : folder_(adopt), refs_(adopt ? new LONG(1) : nullptr) {}

COvShellFolder::COvShellFolder(const COvShellPidl& absolute) : COvShellFolder() {
  if (!folder_) throw TXShell();
  const int n = absolute.Count();
  // Each bind takes one item relative to the folder reached so far, and the assignment lets go of
  // the previous folder. A list without items leaves the desktop. A throw still releases the
  // folder held, because the delegated constructor has finished and the destructor runs.
  for (int i = 0; i < n; ++i) {
    const COvShellPidl item = absolute.Item(i);
    IShellFolder* next = nullptr;
    if (FAILED(folder_->BindToObject(item.Get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&next))) ||
        !next)
      throw TXShell();
    *this = COvShellFolder(next);
  }
}

COvShellFolder::~COvShellFolder() { Let(); }

COvShellFolder& COvShellFolder::operator=(const COvShellFolder& other) {
  if (this != &other) {
    if (other.refs_) ::InterlockedIncrement(other.refs_);
    Let();
    folder_ = other.folder_;
    refs_ = other.refs_;
  }
  return *this;
}

// The counter stands for a single COM reference, so Release is called once, by the last sharer.
// Clearing both pointers makes a second call harmless.
void COvShellFolder::Let() {
  if (refs_ && ::InterlockedDecrement(refs_) == 0) {
    if (folder_) folder_->Release();
    delete refs_;
  }
  folder_ = nullptr;
  refs_ = nullptr;
}

COvShellFolder COvShellFolder::BindToChild(const COvShellPidl& child) const {
  IShellFolder* next = nullptr;
  if (folder_ && child.Get() &&
      SUCCEEDED(folder_->BindToObject(child.Get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&next))) && next)
    return COvShellFolder(next);
  return COvShellFolder();
}

int COvShellFolder::Compare(const COvShellPidl& a, const COvShellPidl& b) const {
  if (!a.Get() || !b.Get()) return (a.Get() && !b.Get()) ? 1 : -1;
  if (!folder_) return -1;
  const HRESULT r = folder_->CompareIDs(0, a.Get(), b.Get());
  // The order sits in the low 16 bits as a signed number, so 0xFFFF has to become -1 through the
  // cast to short.
  return static_cast<short>(HRESULT_CODE(r));
}

std::string COvShellFolder::DisplayName(const COvShellPidl& child, DWORD flags) const {
  STRRET name{};
  if (!folder_ || !child.Get() || FAILED(folder_->GetDisplayNameOf(child.Get(), flags, &name))) return std::string();
  switch (name.uType) {
    case STRRET_WSTR: {
      // Zeroed, with one byte held back from the conversion, so that the text ends in a 0 even
      // when it fills the buffer.
      char text[MAX_PATH * 2] = {};
      if (name.pOleStr) {
        ::WideCharToMultiByte(CP_OEMCP, 0, name.pOleStr, -1, text, sizeof text - 1, nullptr, nullptr);
        ::CoTaskMemFree(name.pOleStr);
      }
      return Cut259(text);
    }
    case STRRET_OFFSET:
      // The offset counts from the start of the child's own list, where the name is stored.
      return Cut259(reinterpret_cast<const char*>(child.Get()) + name.uOffset);
    case STRRET_CSTR:
      return Cut259(name.cStr);
    default:
      return std::string();
  }
}

COvEnumIDList COvShellFolder::Enumerate(HWND owner, DWORD flags) const {
  IEnumIDList* list = nullptr;
  // S_FALSE, the shell's answer when it has no enumerator to give, throws here just like a
  // failure.
  if (!folder_ || folder_->EnumObjects(owner, flags, &list) != S_OK || !list) throw TXShell();
  return COvEnumIDList(list);
}

void COvShellFolder::Attributes(const COvShellPidl& child, ULONG& attributes) const {
  LPCITEMIDLIST one = child.Get();
  if (!folder_ || !one || FAILED(folder_->GetAttributesOf(1, &one, &attributes))) throw TXShell();
}

// ---- COvEnumIDList -------------------------------------------------------------------------

COvEnumIDList::COvEnumIDList(const COvEnumIDList& other) : list_(other.list_), refs_(other.refs_) {
  // Copies share the enumerator and with it the position: a Next on one moves the other on as
  // well.
  if (refs_) ::InterlockedIncrement(refs_);
}

COvEnumIDList::COvEnumIDList(IEnumIDList* adopt) : list_(adopt), refs_(adopt ? new LONG(1) : nullptr) {}

COvEnumIDList::~COvEnumIDList() { Let(); }

COvEnumIDList& COvEnumIDList::operator=(const COvEnumIDList& other) {
  if (this != &other) {
    if (other.refs_) ::InterlockedIncrement(other.refs_);
    Let();
    list_ = other.list_;
    refs_ = other.refs_;
  }
  return *this;
}

void COvEnumIDList::Let() {
  if (refs_ && ::InterlockedDecrement(refs_) == 0) {
    if (list_) list_->Release();
    delete refs_;
  }
  list_ = nullptr;
  refs_ = nullptr;
}

int COvEnumIDList::Next(int n, COvShellPidl* items) {
  if (!list_) throw TXShell();
  int fetched = 0;
  for (; fetched < n; ++fetched) {
    ULONG got = 0;
    // Out() empties the slot before the shell fills it. With n = 5 and three items left, the
    // result is 3, items[3] is emptied by the call that finds the end, and items[4] is untouched.
    const HRESULT r = list_->Next(1, items[fetched].Out(), &got);
    if (FAILED(r)) throw TXShell();
    if (r != S_OK || got == 0) break;
  }
  return fetched;
}

COvShellPidl COvEnumIDList::Next() {
  COvShellPidl item;
  if (Next(1, &item) == 0) item.Clear();
  return item;
}

// ---- COvShellIconList ----------------------------------------------------------------------

COvShellIconList::COvShellIconList() = default;
COvShellIconList::~COvShellIconList() = default;

namespace {
constexpr UINT kIconFlags = SHGFI_SMALLICON | SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY | SHGFI_PIDL;
}

HIMAGELIST COvShellIconList::SystemImageList() const {
  // The two zero bytes of desktop_ form an empty item-ID list, which stands for the desktop. The
  // handle returned is the system's shared image list, so callers must not destroy it.
  SHFILEINFOA info{};
  return reinterpret_cast<HIMAGELIST>(
      ::SHGetFileInfoA(reinterpret_cast<const char*>(desktop_), 0, &info, sizeof info, kIconFlags));
}

int COvShellIconList::IconIndex(const COvShellPidl& absolute, UINT extra) const {
  SHFILEINFOA info{};
  if (!absolute.Get()) return -1;
  if (!::SHGetFileInfoA(reinterpret_cast<const char*>(absolute.Get()), 0, &info, sizeof info, kIconFlags | extra))
    return -1;
  return info.iIcon;
}

DWORD_PTR ShellFileInfo(const COvShellPidl& absolute, SHFILEINFOA& info, UINT flags) {
  // Cleared before the list is tested, so a caller gets zeros rather than old contents when there
  // is no list.
  std::memset(&info, 0, sizeof info);
  if (!absolute.Get()) return 0;
  const DWORD_PTR r =
      ::SHGetFileInfoA(reinterpret_cast<const char*>(absolute.Get()), 0, &info, sizeof info, flags | SHGFI_PIDL);
  if (info.dwAttributes == 0xFFFFFFFFu) info.dwAttributes = 0;
  return r;
}
