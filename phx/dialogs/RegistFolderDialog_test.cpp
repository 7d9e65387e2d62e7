// The folder registration dialog over folders under the test's scratch folder, driven
// through its tree's and buttons' messages: the start folder, the order and merging of the
// shell tree's nodes, OK and the count for folders and for My Computer, the options, and
// the medium check of removable drives on a settable volume query.
#include "phx/dialogs/RegistFolderDialog.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/dialogs/ShellFolderTree.h"
#include "phx/windows/ShellNamespace.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Labels come back in sibling order, so callers can compare the result with the order shown. A
// placeholder child gives an empty string.
std::vector<std::string> ChildLabels(HWND tree, HTREEITEM node) {
  std::vector<std::string> labels;
  for (HTREEITEM c = TreeView_GetChild(tree, node); c; c = TreeView_GetNextSibling(tree, c)) {
    char text[MAX_PATH] = {};
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = c;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item);
    labels.push_back(text);
  }
  return labels;
}

// Walks the children and the labels in step, so the labels must be those of this very node, taken
// since its last change. With labels a2, b, C, hid and the name b, it moves on once and returns
// the second child. An unknown name gives null, and of two equal labels the first wins.
HTREEITEM ChildNamed(HWND tree, HTREEITEM node, const std::vector<std::string>& labels, const std::string& name) {
  HTREEITEM c = TreeView_GetChild(tree, node);
  for (const std::string& l : labels) {
    if (l == name) return c;
    c = TreeView_GetNextSibling(tree, c);
  }
  return nullptr;
}

// The notification the tree sends when the user opens a node.
void Expanding(HWND dialog, HTREEITEM node) {
  NMTREEVIEWA nm = {};
  nm.hdr.hwndFrom = GetDlgItem(dialog, IDC_REGIST_TREE);
  nm.hdr.idFrom = IDC_REGIST_TREE;
  nm.hdr.code = TVN_ITEMEXPANDINGA;
  nm.action = TVE_EXPAND;
  nm.itemNew.hItem = node;
  // The message goes straight to the dialog and reaches TvnItemExpanding through the response
  // table. The control itself neither opens the node nor marks it, so a test can ask for a new
  // reading as often as it likes.
  SendMessageA(dialog, WM_NOTIFY, IDC_REGIST_TREE, (LPARAM)&nm);
}

std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The counting and the interface answers of a COM object of one interface.
template <class Interface, const IID* kIid>
class Counted : public Interface {
 public:
  // Release deletes through this class, and COM interfaces have no virtual destructor of their
  // own. Without this one the derived destructors, which release the real objects, would not run.
  virtual ~Counted() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // A refused interface still clears the out pointer, as COM requires of QueryInterface.
    if (iid != IID_IUnknown && iid != *kIid) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at 1: a new object already belongs to its maker, and one Release without any AddRef
  // ends it. The count is a plain integer, so an object must stay on one thread.
  ULONG refs_ = 1;
};

// A shell folder that hands every call to a real one, except that its enumeration fails
// once `items` items were given.
class CutEnumeration : public Counted<IEnumIDList, &IID_IEnumIDList> {
 public:
  // Takes over the reference that EnumObjects handed out, so there is no AddRef here to match the
  // Release in the destructor.
  CutEnumeration(IEnumIDList* real, int items) : real_(real), left_(items) {}
  ~CutEnumeration() override { real_->Release(); }
  STDMETHODIMP Next(ULONG n, LPITEMIDLIST* items, ULONG* fetched) override {
    // The limit counts calls, and the failure replaces even the normal end. With 4 items allowed
    // and 4 folders present, all four are given and the fifth call returns E_FAIL where the real
    // enumeration would say S_FALSE.
    if (left_ <= 0) return E_FAIL;
    --left_;
    // At most one item is given for each call, so that left_ goes down by one for each item even
    // if the caller asks for several.
    return real_->Next(n > 1 ? 1 : n, items, fetched);
  }
  STDMETHODIMP Skip(ULONG n) override { return real_->Skip(n); }
  STDMETHODIMP Reset() override { return real_->Reset(); }
  STDMETHODIMP Clone(IEnumIDList** out) override { return real_->Clone(out); }

 private:
  IEnumIDList* real_;
  int left_;
};

// Only the enumeration is cut. Folders bound through this one are the real ones, and names,
// attributes and comparisons come from the real folder too.
class CutFolder : public Counted<IShellFolder, &IID_IShellFolder> {
 public:
  // The caller keeps its own reference to the real folder, so this object adds one for itself.
  CutFolder(IShellFolder* real, int items) : real_(real), items_(items) { real_->AddRef(); }
  ~CutFolder() override { real_->Release(); }
  STDMETHODIMP ParseDisplayName(HWND w, LPBC bc, LPOLESTR name, ULONG* eaten, LPITEMIDLIST* list,
                                ULONG* attributes) override {
    return real_->ParseDisplayName(w, bc, name, eaten, list, attributes);
  }
  STDMETHODIMP EnumObjects(HWND w, DWORD flags, LPENUMIDLIST* out) override {
    IEnumIDList* real = nullptr;
    const HRESULT r = real_->EnumObjects(w, flags, &real);
    // A folder that gives no enumeration has its own result passed on, since there is nothing to
    // wrap.
    if (r != S_OK || !real) return r;
    *out = new CutEnumeration(real, items_);
    return S_OK;
  }
  STDMETHODIMP BindToObject(LPCITEMIDLIST list, LPBC bc, REFIID iid, void** out) override {
    return real_->BindToObject(list, bc, iid, out);
  }
  STDMETHODIMP BindToStorage(LPCITEMIDLIST list, LPBC bc, REFIID iid, void** out) override {
    return real_->BindToStorage(list, bc, iid, out);
  }
  STDMETHODIMP CompareIDs(LPARAM column, LPCITEMIDLIST a, LPCITEMIDLIST b) override {
    return real_->CompareIDs(column, a, b);
  }
  STDMETHODIMP CreateViewObject(HWND w, REFIID iid, void** out) override { return real_->CreateViewObject(w, iid, out); }
  STDMETHODIMP GetAttributesOf(UINT n, LPCITEMIDLIST* lists, ULONG* attributes) override {
    return real_->GetAttributesOf(n, lists, attributes);
  }
  STDMETHODIMP GetUIObjectOf(HWND w, UINT n, LPCITEMIDLIST* lists, REFIID iid, UINT* reserved, void** out) override {
    return real_->GetUIObjectOf(w, n, lists, iid, reserved, out);
  }
  STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST list, DWORD flags, LPSTRRET name) override {
    return real_->GetDisplayNameOf(list, flags, name);
  }
  STDMETHODIMP SetNameOf(HWND w, LPCITEMIDLIST list, LPCOLESTR name, DWORD flags, LPITEMIDLIST* out) override {
    return real_->SetNameOf(w, list, name, flags, out);
  }

 private:
  IShellFolder* real_;
  int items_;
};

// A data object that gives one "Net Resource" block.
class NetResourceData : public Counted<IDataObject, &IID_IDataObject> {
 public:
  // A null remote name is kept as an empty string, which GetData turns back into a null
  // lpRemoteName.
  NetResourceData(const char* remote, DWORD displayType) : remote_(remote ? remote : ""), displayType_(displayType) {}
  STDMETHODIMP GetData(FORMATETC* asked, STGMEDIUM* medium) override {
    if (asked->cfFormat != ::RegisterClipboardFormatA("Net Resource") || !(asked->tymed & TYMED_HGLOBAL))
      return DV_E_FORMATETC;
    // The count, one resource, then its remote name, given as an offset from the start.
    const size_t at = offsetof(NRESARRAY, nr), text = at + sizeof(NETRESOURCEA);
    // The block holds the header, the resource and the text with its terminator. In a 32-bit build
    // the resource starts at 4 and takes 32 bytes, so the text starts at 36, and the 8 characters
    // of \\SUZUKI make a block of 45 bytes.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text + remote_.size() + 1);
    auto* bytes = static_cast<unsigned char*>(::GlobalLock(block));
    const UINT count = 1;
    std::memcpy(bytes, &count, sizeof count);
    NETRESOURCEA first = {};
    first.dwDisplayType = displayType_;
    // This is an offset dressed as a pointer: the reader must add the start of the locked block
    // before using it. A missing name stays null, so it can't be taken for an offset.
    first.lpRemoteName = remote_.empty() ? nullptr : reinterpret_cast<char*>(text);
    std::memcpy(bytes + at, &first, sizeof first);
    std::memcpy(bytes + text, remote_.c_str(), remote_.size() + 1);
    ::GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // With no release object named, the receiver owns the memory and frees it with
    // ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override { return out->ptd = nullptr, E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::string remote_;
  DWORD displayType_;
};

// The items of a network folder as the shell hands them: each a one-byte item id naming
// its row of the table; none of them is in the file system.
struct NetRow {
  const char* name;
  const char* remote;  // none: no remote name
  DWORD displayType;
};

// Hands out the row numbers from 0 up to the count, one for each call, whatever number of items is
// asked for. The row travels in one byte, so a table can have at most 256 rows.
class NetEnumeration : public Counted<IEnumIDList, &IID_IEnumIDList> {
 public:
  explicit NetEnumeration(int count) : count_(count) {}
  STDMETHODIMP Next(ULONG, LPITEMIDLIST* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (at_ >= count_) return S_FALSE;
    // An item list is a run of sized items closed by a zero size. The first two bytes hold the
    // size 3, which counts itself and the row byte, so row 2 becomes 03 00 02 00 00. The receiver
    // frees the list, hence the COM allocator.
    auto* list = static_cast<unsigned char*>(::CoTaskMemAlloc(5));
    list[0] = 3;
    list[1] = 0;
    list[2] = static_cast<unsigned char>(at_++);
    list[3] = list[4] = 0;
    *items = reinterpret_cast<LPITEMIDLIST>(list);
    if (fetched) *fetched = 1;
    return S_OK;
  }
  STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return at_ = 0, S_OK; }
  STDMETHODIMP Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  int count_, at_ = 0;
};

// Serves a fixed table of rows as a shell folder. An item leads back to its row through the byte
// that NetEnumeration put into its id, and the row supplies the name and the network resource. No
// item can be opened, as BindToObject fails for all of them.
class NetFolder : public Counted<IShellFolder, &IID_IShellFolder> {
 public:
  explicit NetFolder(std::vector<NetRow> rows) : rows_(std::move(rows)) {}
  // Skips the two size bytes and reads the row. It is valid only for a list made by NetEnumeration
  // and relative to this folder.
  static int Row(LPCITEMIDLIST list) { return reinterpret_cast<const unsigned char*>(list)[2]; }
  STDMETHODIMP ParseDisplayName(HWND, LPBC, LPOLESTR, ULONG*, LPITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumObjects(HWND, DWORD, LPENUMIDLIST* out) override {
    *out = new NetEnumeration(static_cast<int>(rows_.size()));
    return S_OK;
  }
  STDMETHODIMP BindToObject(LPCITEMIDLIST, LPBC, REFIID, void** out) override { return *out = nullptr, E_FAIL; }
  STDMETHODIMP BindToStorage(LPCITEMIDLIST, LPBC, REFIID, void** out) override { return *out = nullptr, E_NOTIMPL; }
  STDMETHODIMP CompareIDs(LPARAM, LPCITEMIDLIST a, LPCITEMIDLIST b) override {
    // The order travels in the low 16 bits of the result as a signed short. Row 0 against row 2
    // gives -2, stored as 0xFFFE, and a caller that reads it back as a short sees a negative
    // number.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, static_cast<USHORT>(static_cast<short>(Row(a) - Row(b))));
  }
  STDMETHODIMP CreateViewObject(HWND, REFIID, void** out) override { return *out = nullptr, E_NOTIMPL; }
  // The caller passes in the attributes it asks about and gets back those that hold.
  // SFGAO_FILESYSTEM is not in the mask, so it is cleared and the items count as lying outside the
  // file system.
  STDMETHODIMP GetAttributesOf(UINT, LPCITEMIDLIST*, ULONG* attributes) override {
    *attributes &= SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
    return S_OK;
  }
  STDMETHODIMP GetUIObjectOf(HWND, UINT n, LPCITEMIDLIST* lists, REFIID iid, UINT*, void** out) override {
    *out = nullptr;
    // Only a data object for a single item is offered, because a NetResourceData describes one
    // row.
    if (n != 1 || iid != IID_IDataObject) return E_NOINTERFACE;
    const NetRow& row = rows_[static_cast<size_t>(Row(lists[0]))];
    *out = static_cast<IDataObject*>(new NetResourceData(row.remote, row.displayType));
    return S_OK;
  }
  // The text goes into the caller's own structure, so there is no string for the caller to free.
  STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST list, DWORD, LPSTRRET name) override {
    name->uType = STRRET_CSTR;
    std::strncpy(name->cStr, rows_[static_cast<size_t>(Row(list))].name, MAX_PATH - 1);
    return S_OK;
  }
  STDMETHODIMP SetNameOf(HWND, LPCITEMIDLIST, LPCOLESTR, DWORD, LPITEMIDLIST*) override { return E_NOTIMPL; }

 private:
  std::vector<NetRow> rows_;
};

// The desktop as the shell gives it, whose items are the network alone (a desktop without
// the network shows it so).
class OneItemEnumeration : public Counted<IEnumIDList, &IID_IEnumIDList> {
 public:
  // The item is borrowed, not copied, so its owner must keep it alive as long as the enumeration.
  // Next gives out a clone, which the receiver may free.
  explicit OneItemEnumeration(LPCITEMIDLIST item) : item_(item) {}
  STDMETHODIMP Next(ULONG, LPITEMIDLIST* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (given_) return S_FALSE;
    given_ = true;
    *items = ILClone(item_);
    if (fetched) *fetched = 1;
    return S_OK;
  }
  STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return given_ = false, S_OK; }
  STDMETHODIMP Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  LPCITEMIDLIST item_;
  bool given_ = false;
};

// Replaces the list of the desktop's items and the attributes of the one item shown, while the
// inherited calls still reach the real desktop.
class DesktopOf : public CutFolder {
 public:
  // The 1 passed to CutFolder limits nothing here, since EnumObjects below makes its own
  // enumeration. The item list is borrowed and must outlive this object.
  DesktopOf(IShellFolder* desktop, LPCITEMIDLIST only) : CutFolder(desktop, 1), only_(only) {}
  STDMETHODIMP EnumObjects(HWND, DWORD, LPENUMIDLIST* out) override {
    *out = new OneItemEnumeration(only_);
    return S_OK;
  }
  STDMETHODIMP GetAttributesOf(UINT n, LPCITEMIDLIST* lists, ULONG* attributes) override {
    // The shown item gets fixed attributes without asking the real desktop, again without
    // SFGAO_FILESYSTEM. A question about several items at once goes to the real desktop.
    if (n == 1 && ILIsEqual(lists[0], only_)) return *attributes &= SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER, S_OK;
    return CutFolder::GetAttributesOf(n, lists, attributes);
  }

 private:
  LPCITEMIDLIST only_;
};

// Gives each test a scratch folder with known subfolders and runs the real dialog modally over it.
// What the dialog holds at its end is copied into the fixture, so that a test can check it after
// Run.
class RegistFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    ::CoInitialize(nullptr);
    // The order matters for the last name: CreateDirectoryA makes only the final part of a path,
    // so b must exist before b\deep.
    for (const char* name : {"b", "C", "a2", "hid", "b\\deep"}) ::CreateDirectoryA(Sub(name).c_str(), nullptr);
    ::SetFileAttributesA(Sub("hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // A plain file beside the folders, which must not show up among the tree's nodes.
    suitetest::WriteAll(Sub("x.txt"), "x", 1);
  }
  void TearDown() override {
    ::SetFileAttributesA(Sub("hid").c_str(), FILE_ATTRIBUTE_NORMAL);
    // The volume queries outlast a dialog and refer to local variables of the test that set them,
    // so they are taken back before another test can run into them.
    shelltree::SetVolumeQueries(nullptr, nullptr);
    ::CoUninitialize();
  }
  std::string Sub(const char* name) const { return tmp_.File(name); }
  // Runs the dialog from `start`; `whileOpen` gets the dialog and its tree control.
  int Run(const char* start, const std::function<void(RegistFolderDialog&, HWND)>& whileOpen,
          RegistFolderDialog** out = nullptr) {
    RegistFolderDialog dialog(nullptr, start);
    // A value that is neither IDOK nor IDCANCEL, so a dialog that never gave a result is noticed.
    int result = -1;
    EXPECT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND h) { whileOpen(dialog, h); }));
    // Path points into the dialog, which ends with this function, so the text is copied now.
    path_ = dialog.Path();
    options_ = dialog.Options();
    return result;
  }
  suitetest::TempFolder tmp_{"登録木"};
  std::string path_;
  // The value -1 is no set of options, so a 0 seen by a test must have come from the dialog.
  int32_t options_ = -1;
};

TEST_F(RegistFolder, StartsAtTheRememberedFolderListsFoldersInOrderAndMergesOnRereading) {
  const int result = Run(Sub("b\\deep").c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    // Nodes never read before were inserted down to the start folder, which is selected.
    HTREEITEM selected = TreeView_GetSelection(tv);
    ASSERT_TRUE(selected);
    EXPECT_EQ(tree->GetItemPath(selected), Sub("b\\deep"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    EXPECT_EQ(Text(h, IDC_REGIST_COUNT), PictureCountText(0));

    // The scratch folder's node: its folders by name, the hidden one too, no files.
    HTREEITEM b = TreeView_GetParent(tv, selected);
    // The start folder is b\deep, so two steps up lead from deep through b to the scratch folder.
    HTREEITEM top = TreeView_GetParent(tv, b);
    EXPECT_EQ(tree->GetItemPath(top), tmp_.Path());
    TreeView_Expand(tv, top, TVE_EXPAND);
    // The order ignores case. Comparing plain bytes would put C, 0x43, before a2, which starts
    // with 0x61.
    EXPECT_EQ(ChildLabels(tv, top), (std::vector<std::string>{"a2", "b", "C", "hid"}));
    // Filling the parent must find the node for b that was inserted on the way to the start
    // folder, and must not make a second one.
    EXPECT_EQ(ChildNamed(tv, top, ChildLabels(tv, top), "b"), b);
    EXPECT_EQ(tree->DataOf(b)->klass & 0xFF000000u, shelltree::kFolder);

    // Read again: a vanished folder goes, a new one comes in order, the rest keep their nodes.
    ::RemoveDirectoryA(Sub("C").c_str());
    ::CreateDirectoryA(Sub("ab").c_str(), nullptr);
    // TreeView_Expand announces only the first opening of a node, so the second reading has to be
    // asked for with the notification itself.
    Expanding(h, top);
    const std::vector<std::string> again = ChildLabels(tv, top);
    EXPECT_EQ(again, (std::vector<std::string>{"a2", "ab", "b", "hid"}));
    EXPECT_EQ(ChildNamed(tv, top, again, "b"), b);
    // The node below b is still the same one, which shows that a kept node keeps its subtree too.
    EXPECT_EQ(TreeView_GetChild(tv, b), selected);

    // The desktop's children: My Computer first, then by class, folders last.
    HTREEITEM desktop = tree->DesktopNode();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(TreeView_GetRoot(tv), desktop);
    HTREEITEM first = TreeView_GetChild(tv, desktop);
    ASSERT_TRUE(first);
    EXPECT_EQ(tree->DataOf(first)->klass, shelltree::kMyComputer);
    uint32_t previous = 0;
    for (HTREEITEM c = first; c; c = TreeView_GetNextSibling(tv, c)) {
      // Only the top and the low byte are compared. The byte from bit 16 holds the drive type for
      // drives and is left out, since it plays no part in the order checked here.
      const uint32_t masked = tree->DataOf(c)->klass & 0xFF0000FFu;
      EXPECT_LE(previous, masked);
      previous = masked;
    }
    // Drives under My Computer come by letter, with their drive class.
    Expanding(h, first);
    HTREEITEM drive = TreeView_GetChild(tv, first);
    ASSERT_TRUE(drive);
    // The low byte counts drive letters from A as 0, so C is 2. The test expects C to be the first
    // drive of the machine.
    EXPECT_EQ(tree->DataOf(drive)->klass & 0xFF0000FFu, shelltree::kDrive + 2);  // C:
    EXPECT_EQ(tree->GetItemPath(drive), "C:\\");

    // My Computer has no folder of its own: OK goes off, the count shows 0.
    TreeView_SelectItem(tv, first);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    EXPECT_EQ(Text(h, IDC_REGIST_COUNT), PictureCountText(0));
    EXPECT_EQ(tree->GetItemPath(first), "");

    // Back on a folder, OK takes it with the options checked.
    TreeView_SelectItem(tv, b);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    CheckDlgButton(h, IDC_REGIST_PARTS, BST_CHECKED);
    // The click makes the button send its command, so CmOk runs just as it does for a user.
    SendMessageA(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(path_, Sub("b"));
  EXPECT_EQ(options_, RegistFolderDialog::kPartsFiles);
}

// The shell failing part-way through a re-reading: the folders met before the failure keep
// their nodes, the rest go.
TEST_F(RegistFolder, AShellFailurePartWayKeepsTheFoldersMetBeforeIt) {
  // Each round first restores the full list by a normal reading, then reads again through a
  // CutFolder that fails after some items. The same node handles before and after show that nodes
  // were kept, not made anew.
  Run(Sub("b\\deep").c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    HTREEITEM top = TreeView_GetParent(tv, TreeView_GetParent(tv, TreeView_GetSelection(tv)));
    ASSERT_EQ(tree->GetItemPath(top), tmp_.Path());
    const COvShellFolder real(tree->AbsoluteOf(top));
    // The folders in the order the shell gives them.
    std::vector<std::string> given;
    COvEnumIDList all = real.Enumerate(h, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
    // The shell's order need not be the tree's sorted order, so which folders come before the
    // failure is taken from the real enumeration and not assumed.
    for (COvShellPidl c = all.Next(); !c.IsEmpty(); c = all.Next()) given.push_back(real.DisplayName(c, SHGDN_INFOLDER));
    ASSERT_EQ(given.size(), 4u);
    // Covers a failure after all the folders, half-way, and before the first one. With 4, no
    // folder is missing, yet the enumeration still ends in an error.
    for (const int met : {4, 2, 0}) {
      SCOPED_TRACE(met);
      Expanding(h, top);
      const std::vector<std::string> before = ChildLabels(tv, top);
      ASSERT_EQ(before, (std::vector<std::string>{"a2", "b", "C", "hid"}));
      std::vector<HTREEITEM> nodes;
      for (const std::string& l : before) nodes.push_back(ChildNamed(tv, top, before, l));
      // The result is 0 for a failed reading, however many folders were met and kept.
      EXPECT_EQ(tree->RefreshChildren(COvShellFolder(new CutFolder(real.Get(), met)), top), 0);
      std::vector<std::string> kept;
      for (size_t i = 0; i < before.size(); ++i) {
        // A label not found among the first met items is left out. If the shell gave a2, b, C, hid
        // and met is 2, then a2 and b are expected to stay.
        if (std::find(given.begin(), given.begin() + met, before[i]) == given.begin() + met) continue;
        kept.push_back(before[i]);
      }
      const std::vector<std::string> after = ChildLabels(tv, top);
      EXPECT_EQ(after, kept);
      // nodes runs parallel to before, so a label's place there leads to the handle it had before
      // the failure.
      for (const std::string& l : kept)
        EXPECT_EQ(ChildNamed(tv, top, after, l), nodes[std::find(before.begin(), before.end(), l) - before.begin()]) << l;
    }
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

// The items of the network that are not in the file system are told apart by the network
// resource the shell gives for them: with a remote name by its display type (kept inverted
// in the low byte of the class), without one as a plain network item.
TEST_F(RegistFolder, NetworkItemsAreClassedByTheirNetworkResource) {
  // Needs a network node under the desktop to hang the made-up rows on. If the desktop shows none,
  // it is read again through DesktopOf, which lists the network alone.
  Run(tmp_.Path().c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    HTREEITEM network = nullptr;
    const auto findNetwork = [&] {
      // Nodes may carry no data, so that is checked before the class is read.
      for (HTREEITEM c = TreeView_GetChild(tv, tree->DesktopNode()); c; c = TreeView_GetNextSibling(tv, c))
        if (tree->DataOf(c) && tree->DataOf(c)->klass == shelltree::kNetwork) network = c;
    };
    findNetwork();
    LPITEMIDLIST place = nullptr;
    if (!network && SUCCEEDED(SHGetSpecialFolderLocation(h, CSIDL_NETWORK, &place)) && place) {
      const COvShellFolder desktop;
      // DesktopOf borrows place, so the list is freed only when the lambda ends.
      tree->RefreshChildren(COvShellFolder(new DesktopOf(desktop.Get(), place)), tree->DesktopNode());
      findNetwork();
    }
    // Frees the list however the lambda is left, a failed ASSERT included. The list stays null
    // when the desktop showed the network from the start.
    struct Free {
      LPITEMIDLIST list;
      ~Free() { if (list) ILFree(list); }
    } freePlace{place};
    // A failed ASSERT leaves the lambda at once, so the dialog has to be cancelled before it.
    if (!network) SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_NE(network, nullptr) << "the desktop shows the network";
    const std::vector<NetRow> rows = {{"鈴木の机", "\\\\SUZUKI", RESOURCEDISPLAYTYPE_SERVER},
                                      {"家族", "\\\\SUZUKI\\写真", RESOURCEDISPLAYTYPE_SHARE},
                                      {"作業グループ", nullptr, RESOURCEDISPLAYTYPE_DOMAIN}};
    EXPECT_EQ(tree->RefreshChildren(COvShellFolder(new NetFolder(rows)), network), 3);
    const std::vector<std::string> labels = ChildLabels(tv, network);
    std::map<std::string, uint32_t> classes;
    for (const std::string& l : labels) classes[l] = tree->DataOf(ChildNamed(tv, network, labels, l))->klass;
    // A server has display type 2, inverted in one byte 0xFD; a share has 3, which gives 0xFC. In
    // ascending order of class shares thus come before servers.
    EXPECT_EQ(classes["鈴木の机"], shelltree::kNetItem | (~static_cast<uint32_t>(RESOURCEDISPLAYTYPE_SERVER) & 0xFF));
    EXPECT_EQ(classes["家族"], shelltree::kNetItem | (~static_cast<uint32_t>(RESOURCEDISPLAYTYPE_SHARE) & 0xFF));
    // The row does say domain, but without a remote name the display type is not used and the low
    // byte stays 0.
    EXPECT_EQ(classes["作業グループ"], shelltree::kNetItem);
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

// The box is ticked and the dialog then cancelled: the options stay 0 because only CmOk reads the
// boxes.
TEST_F(RegistFolder, ANetworkStartFolderLeavesTheTreeAtTheDesktop) {
  const int result = Run("\\\\server\\share\\photos", [&](RegistFolderDialog& d, HWND h) {
    HWND tv = d.Tree()->GetHandle();
    EXPECT_EQ(TreeView_GetSelection(tv), d.Tree()->DesktopNode());
    CheckDlgButton(h, IDC_REGIST_SUBFOLDERS, BST_CHECKED);
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(path_, "");
  EXPECT_EQ(options_, 0);
}

// The steps build on one another, since the tree remembers the serial seen last: 7 is noted, 8
// differs, a failed reading forgets it, 9 is noted as new, and 10 differs again. Moving or
// removing a step changes what the later ones expect.
TEST_F(RegistFolder, RemovableMediaCountAsChangedWhenTheirSerialChanges) {
  uint32_t serial = 7;
  bool readable = true;
  UINT type = DRIVE_CDROM;
  Run(tmp_.Path().c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    // Set only once the dialog is open, so that the tree's own first reading does not go through
    // these queries.
    shelltree::SetVolumeQueries(
        [&](const char* root, uint32_t& s) {
          // The root is asked for in capitals even when the path given is e:\photos, and a
          // question about another root fails the test.
          EXPECT_STREQ(root, "E:\\");
          s = serial;
          return readable;
        },
        [&](const char*) { return type; });

    struct Step {
      const char* path;
      UINT type;
      uint32_t serial;
      bool readable;
      bool changed;
    } steps[] = {
        {"e:\\photos", DRIVE_CDROM, 7, true, false},      // unknown before: not a change
        {"E:\\", DRIVE_CDROM, 7, true, false},            // the same disc
        {"E:\\", DRIVE_CDROM, 8, true, true},             // another disc
        {"E:\\", DRIVE_CDROM, 8, false, true},            // no disc
        {"E:\\", DRIVE_CDROM, 9, true, false},            // unknown again after the empty drive
        {"E:\\", DRIVE_REMOVABLE, 10, true, true},
        {"E:\\", DRIVE_FIXED, 11, true, false},           // fixed drives are never asked
        {"\\\\server\\share", DRIVE_CDROM, 12, true, false},
    };
    // The two queries hold references to these variables, so changing them changes the drive for
    // the next call.
    for (const Step& s : steps) {
      SCOPED_TRACE(s.path);
      type = s.type;
      serial = s.serial;
      readable = s.readable;
      EXPECT_EQ(tree->MediaChanged(s.path), s.changed);
    }
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

TEST_F(RegistFolder, AChangedDiscPutsTheDriveBackToAnUnreadNode) {
  // C: plays a CD-ROM drive whose disc can be changed.
  uint32_t serial = 1;
  // Set before the dialog opens, unlike in the test above, so that the node for C: is classed as a
  // CD-ROM drive from the beginning.
  shelltree::SetVolumeQueries(
      [&](const char*, uint32_t& s) {
        s = serial;
        return true;
      },
      [](const char* root) { return root[0] == 'C' ? UINT(DRIVE_CDROM) : UINT(DRIVE_FIXED); });
  Run(tmp_.Path().c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    // Climbs from the selected scratch folder to its drive, which works only if the scratch folder
    // lies on C:.
    HTREEITEM drive = TreeView_GetSelection(tv);
    while (drive && tree->GetItemPath(drive) != "C:\\") drive = TreeView_GetParent(tv, drive);
    ASSERT_TRUE(drive);
    // The drive type stands from bit 16 up: DRIVE_CDROM is 5, which adds 0x50000, and the letter C
    // adds 2.
    EXPECT_EQ(tree->DataOf(drive)->klass & 0xFFFF00FFu, shelltree::kDrive + (DRIVE_CDROM << 16) + 2);
    EXPECT_GT(ChildLabels(tv, drive).size(), 0u);
    EXPECT_NE(ChildLabels(tv, drive), std::vector<std::string>{""});

    // The new serial is noticed only when the node is opened, which is when the tree looks at the
    // drive again.
    serial = 2;
    Expanding(h, drive);
    EXPECT_EQ(ChildLabels(tv, drive), std::vector<std::string>{""}) << "only a placeholder";
    // The placeholder has class 0, which tells it from a node that was read from the shell.
    EXPECT_EQ(tree->DataOf(TreeView_GetChild(tv, drive))->klass, 0u);
    EXPECT_FALSE(TreeView_GetItemState(tv, drive, TVIS_EXPANDED) & TVIS_EXPANDED);

    // Opened again with the same disc, its folders are read anew.
    Expanding(h, drive);
    const std::vector<std::string> labels = ChildLabels(tv, drive);
    // A placeholder would count as one child, so more than one label and no empty one prove a real
    // reading.
    EXPECT_GT(labels.size(), 1u);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), ""), 0);
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

}  // namespace
