// The folder registration dialog over folders under the test's scratch folder, driven
// through its tree's and buttons' messages: the start folder, the order and merging of the
// shell tree's nodes, OK and the count for folders and for My Computer, the options, and
// the medium check of removable drives on a settable volume query.
#include "phx/dialogs/RegistFolderDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/dialogs/ShellFolderTree.h"
#include "phx/windows/ShellNamespace.h"
#include "platform/testing/SuiteTest.h"

namespace {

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
  SendMessageA(dialog, WM_NOTIFY, IDC_REGIST_TREE, (LPARAM)&nm);
}

std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// A shell folder that hands every call to a real one, except that its enumeration fails
// once `items` items were given.
class CutEnumeration : public IEnumIDList {
 public:
  CutEnumeration(IEnumIDList* real, int items) : real_(real), left_(items) {}
  ~CutEnumeration() { real_->Release(); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IEnumIDList) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Next(ULONG n, LPITEMIDLIST* items, ULONG* fetched) override {
    if (left_ <= 0) return E_FAIL;
    --left_;
    return real_->Next(n > 1 ? 1 : n, items, fetched);
  }
  STDMETHODIMP Skip(ULONG n) override { return real_->Skip(n); }
  STDMETHODIMP Reset() override { return real_->Reset(); }
  STDMETHODIMP Clone(IEnumIDList** out) override { return real_->Clone(out); }

 private:
  IEnumIDList* real_;
  int left_;
  ULONG refs_ = 1;
};

class CutFolder : public IShellFolder {
 public:
  CutFolder(IShellFolder* real, int items) : real_(real), items_(items) { real_->AddRef(); }
  ~CutFolder() { real_->Release(); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IShellFolder) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP ParseDisplayName(HWND w, LPBC bc, LPOLESTR name, ULONG* eaten, LPITEMIDLIST* list,
                                ULONG* attributes) override {
    return real_->ParseDisplayName(w, bc, name, eaten, list, attributes);
  }
  STDMETHODIMP EnumObjects(HWND w, DWORD flags, LPENUMIDLIST* out) override {
    IEnumIDList* real = nullptr;
    const HRESULT r = real_->EnumObjects(w, flags, &real);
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
  ULONG refs_ = 1;
};

class RegistFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    ::CoInitialize(nullptr);
    for (const char* name : {"b", "C", "a2", "hid", "b\\deep"}) ::CreateDirectoryA(Sub(name).c_str(), nullptr);
    ::SetFileAttributesA(Sub("hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
    suitetest::WriteAll(Sub("x.txt"), "x", 1);
  }
  void TearDown() override {
    ::SetFileAttributesA(Sub("hid").c_str(), FILE_ATTRIBUTE_NORMAL);
    shelltree::SetVolumeQueries(nullptr, nullptr);
    ::CoUninitialize();
  }
  std::string Sub(const char* name) const { return tmp_.File(name); }
  // Runs the dialog from `start`; `whileOpen` gets the dialog and its tree control.
  int Run(const char* start, const std::function<void(RegistFolderDialog&, HWND)>& whileOpen,
          RegistFolderDialog** out = nullptr) {
    RegistFolderDialog dialog(nullptr, start);
    int result = -1;
    EXPECT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND h) { whileOpen(dialog, h); }));
    path_ = dialog.Path();
    options_ = dialog.Options();
    return result;
  }
  suitetest::TempFolder tmp_{"登録木"};
  std::string path_;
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
    HTREEITEM top = TreeView_GetParent(tv, b);
    EXPECT_EQ(tree->GetItemPath(top), tmp_.Path());
    TreeView_Expand(tv, top, TVE_EXPAND);
    EXPECT_EQ(ChildLabels(tv, top), (std::vector<std::string>{"a2", "b", "C", "hid"}));
    EXPECT_EQ(ChildNamed(tv, top, ChildLabels(tv, top), "b"), b);
    EXPECT_EQ(tree->DataOf(b)->klass & 0xFF000000u, shelltree::kFolder);

    // Read again: a vanished folder goes, a new one comes in order, the rest keep their nodes.
    ::RemoveDirectoryA(Sub("C").c_str());
    ::CreateDirectoryA(Sub("ab").c_str(), nullptr);
    Expanding(h, top);
    const std::vector<std::string> again = ChildLabels(tv, top);
    EXPECT_EQ(again, (std::vector<std::string>{"a2", "ab", "b", "hid"}));
    EXPECT_EQ(ChildNamed(tv, top, again, "b"), b);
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
      const uint32_t masked = tree->DataOf(c)->klass & 0xFF0000FFu;
      EXPECT_LE(previous, masked);
      previous = masked;
    }
    // Drives under My Computer come by letter, with their drive class.
    Expanding(h, first);
    HTREEITEM drive = TreeView_GetChild(tv, first);
    ASSERT_TRUE(drive);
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
    SendMessageA(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(path_, Sub("b"));
  EXPECT_EQ(options_, RegistFolderDialog::kPartsFiles);
}

// The shell failing part-way through a re-reading: the folders met before the failure keep
// their nodes, the rest go.
TEST_F(RegistFolder, AShellFailurePartWayKeepsTheFoldersMetBeforeIt) {
  Run(Sub("b\\deep").c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    HTREEITEM top = TreeView_GetParent(tv, TreeView_GetParent(tv, TreeView_GetSelection(tv)));
    ASSERT_EQ(tree->GetItemPath(top), tmp_.Path());
    const COvShellFolder real(tree->AbsoluteOf(top));
    // The folders in the order the shell gives them.
    std::vector<std::string> given;
    COvEnumIDList all = real.Enumerate(h, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
    for (COvShellPidl c = all.Next(); !c.IsEmpty(); c = all.Next()) given.push_back(real.DisplayName(c, SHGDN_INFOLDER));
    ASSERT_EQ(given.size(), 4u);
    for (const int met : {4, 2, 0}) {
      SCOPED_TRACE(met);
      Expanding(h, top);
      const std::vector<std::string> before = ChildLabels(tv, top);
      ASSERT_EQ(before, (std::vector<std::string>{"a2", "b", "C", "hid"}));
      std::vector<HTREEITEM> nodes;
      for (const std::string& l : before) nodes.push_back(ChildNamed(tv, top, before, l));
      EXPECT_EQ(tree->RefreshChildren(COvShellFolder(new CutFolder(real.Get(), met)), top), 0);
      std::vector<std::string> kept;
      for (size_t i = 0; i < before.size(); ++i) {
        if (std::find(given.begin(), given.begin() + met, before[i]) == given.begin() + met) continue;
        kept.push_back(before[i]);
      }
      const std::vector<std::string> after = ChildLabels(tv, top);
      EXPECT_EQ(after, kept);
      for (const std::string& l : kept)
        EXPECT_EQ(ChildNamed(tv, top, after, l), nodes[std::find(before.begin(), before.end(), l) - before.begin()]) << l;
    }
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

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

TEST_F(RegistFolder, RemovableMediaCountAsChangedWhenTheirSerialChanges) {
  uint32_t serial = 7;
  bool readable = true;
  UINT type = DRIVE_CDROM;
  Run(tmp_.Path().c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    shelltree::SetVolumeQueries(
        [&](const char* root, uint32_t& s) {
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
  shelltree::SetVolumeQueries(
      [&](const char*, uint32_t& s) {
        s = serial;
        return true;
      },
      [](const char* root) { return root[0] == 'C' ? UINT(DRIVE_CDROM) : UINT(DRIVE_FIXED); });
  Run(tmp_.Path().c_str(), [&](RegistFolderDialog& d, HWND h) {
    COvDirectoryTreeCtrl* tree = d.Tree();
    HWND tv = tree->GetHandle();
    HTREEITEM drive = TreeView_GetSelection(tv);
    while (drive && tree->GetItemPath(drive) != "C:\\") drive = TreeView_GetParent(tv, drive);
    ASSERT_TRUE(drive);
    EXPECT_EQ(tree->DataOf(drive)->klass & 0xFFFF00FFu, shelltree::kDrive + (DRIVE_CDROM << 16) + 2);
    EXPECT_GT(ChildLabels(tv, drive).size(), 0u);
    EXPECT_NE(ChildLabels(tv, drive), std::vector<std::string>{""});

    serial = 2;
    Expanding(h, drive);
    EXPECT_EQ(ChildLabels(tv, drive), std::vector<std::string>{""}) << "only a placeholder";
    EXPECT_EQ(tree->DataOf(TreeView_GetChild(tv, drive))->klass, 0u);
    EXPECT_FALSE(TreeView_GetItemState(tv, drive, TVIS_EXPANDED) & TVIS_EXPANDED);

    // Opened again with the same disc, its folders are read anew.
    Expanding(h, drive);
    const std::vector<std::string> labels = ChildLabels(tv, drive);
    EXPECT_GT(labels.size(), 1u);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), ""), 0);
    SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  });
}

}  // namespace
