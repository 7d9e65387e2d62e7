// OLE data transfer through its interfaces: the format lists, the selected-pictures block
// and its check, the shell file list bytes, the enumerators, the data objects, the drop
// source and a drag run through a stand-in for the platform's drag loop.
#include "phx/windows/PhxOle.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/WindowsTestSupport.h"

namespace {

// Width, height and order of rows or channels do not matter to a picture of one grey, so the
// bitmap test can judge it by its first byte, 0x80.
uint32_t Grey(int, int) { return 0x808080; }

// The result is as long as GlobalSize reports. If the lock fails, it holds that many zero bytes,
// so a comparison fails instead of passing on two empty vectors.
std::vector<unsigned char> GlobalBytes(HGLOBAL h) {
  std::vector<unsigned char> out(::GlobalSize(h));
  const void* p = ::GlobalLock(h);
  if (p) std::memcpy(out.data(), p, out.size());
  ::GlobalUnlock(h);
  return out;
}

// Puts a pane on a fresh folder album of three photos. The tests of this fixture never create the
// pane's window; entries, marks and blocks work without one, because the pane's constructor
// already reads the entries.
class OleTransfer : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies may use the album and the
  // indices 0 to 2 without checking them again.
  void SetUp() override {
    album = place.FolderAlbum(3, 8, 8, Grey);
    ASSERT_NE(album, nullptr);
    pane = std::make_unique<PhxPane>(nullptr, &place.catalog, album);
    ASSERT_EQ(pane->Count(), 3);
  }
  // Old marks are cleared first, so the list given is the whole marked set, and an empty list
  // means no marks. The marks go straight onto the entries, past the pane's own counts, so the
  // pane is refilled before a test relies on them.
  void Mark(std::initializer_list<int> which) {
    for (int i = 0; i < pane->Count(); ++i) pane->Entry(i)->SetMarked(false);
    for (int i : which) pane->Entry(i)->SetMarked(true);
    pane->RefillFromAlbum();
  }

  // Members are destroyed in reverse order: the pane goes first, while the catalog and album it
  // points to still exist. Keep place declared before pane.
  windowstest::AlbumPlace place;
  PhxCategory* album = nullptr;
  std::unique_ptr<PhxPane> pane;
};

// Pins the choice row by row. The two picture lists are expected for one marked part without a
// photo; two parts fall back to the private format. One photo among three parts still gives the
// file list, while platform major 3, or a kind other than the three named here, gives the private
// format alone.
TEST(OleFormats, ListPerAlbumKindAndMarks) {
  struct Case {
    int kind, files, parts;
    bool clipArt;
    int major, list;
  } cases[] = {
      {kFolderAlbum, 2, 0, false, 4, kFormatsWithFiles},
      {kFolderAlbum, 2, 0, false, 3, kFormatsPrivateOnly},
      {kPartsAlbum, 0, 1, false, 4, kFormatsWithPicture},
      {kPartsAlbum, 0, 1, true, 4, kFormatsWithClipArt},
      {kPartsAlbum, 0, 2, true, 4, kFormatsPrivateOnly},
      {kReferenceAlbum, 1, 0, false, 4, kFormatsWithFiles},
      {kReferenceAlbum, 1, 3, false, 4, kFormatsWithFiles},
      {kReferenceAlbum, 0, 1, false, 4, kFormatsWithPicture},
      {kReferenceAlbum, 0, 1, true, 4, kFormatsWithClipArt},
      {kReferenceAlbum, 0, 2, false, 4, kFormatsPrivateOnly},
      {7, 3, 0, false, 4, kFormatsPrivateOnly},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFormatList(c.kind, c.files, c.parts, c.clipArt, c.major), c.list)
        << c.kind << " " << c.files << "/" << c.parts << " clip " << c.clipArt << " v" << c.major;
}

TEST(OleFormats, EntriesInOrderWithContentAspectAndNoDevice) {
  const CLIPFORMAT selected = SelectedPicturesClipboardFormat();
  ASSERT_NE(selected, 0);
  // Registering a name again yields the number it already has, so the test can find the expected
  // formats from their names.
  EXPECT_EQ(selected, ::RegisterClipboardFormatA("Phoxion 選択画像"));
  EXPECT_EQ(CategoryGroupIdClipboardFormat(), ::RegisterClipboardFormatA("Phoxion 分類／グループID"));
  const CLIPFORMAT clip = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("Corvinaドキュメント"));
  // The rows stand in the order of the PhxOleFormatList values, because the loop below uses the
  // row number as the list. The metafile picture travels in its own medium, TYMED_MFPICT, not as
  // plain global memory.
  const std::vector<std::vector<std::pair<CLIPFORMAT, DWORD>>> expected = {
      {{selected, TYMED_HGLOBAL}},
      {{selected, TYMED_HGLOBAL}, {CF_HDROP, TYMED_HGLOBAL}},
      {{selected, TYMED_HGLOBAL}, {CF_DIB, TYMED_HGLOBAL}, {CF_METAFILEPICT, TYMED_MFPICT}},
      {{selected, TYMED_HGLOBAL}, {clip, TYMED_HGLOBAL}, {CF_DIB, TYMED_HGLOBAL}, {CF_METAFILEPICT, TYMED_MFPICT}},
  };
  for (int list = 0; list < 4; ++list) {
    const std::vector<FORMATETC> entries = FormatListEntries(list);
    // Fatal on purpose: the inner loop indexes the expected row by the size of the real one.
    ASSERT_EQ(entries.size(), expected[list].size()) << list;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].cfFormat, expected[list][i].first) << list << ":" << i;
      EXPECT_EQ(entries[i].tymed, expected[list][i].second) << list << ":" << i;
      EXPECT_EQ(entries[i].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
      EXPECT_EQ(entries[i].lindex, -1);
      EXPECT_EQ(entries[i].ptd, nullptr);
    }
  }
}

// Marks are set as 2, 0 and must come back as 0, 2. A pair's index is the place in the pane, not
// in the block, so the second pair carries 2 rather than 1.
TEST_F(OleTransfer, BlockHoldsMarkedPairsInPaneOrder) {
  Mark({2, 0});
  HGLOBAL h = MakeSelectedPicturesBlock(pane.get());
  ASSERT_NE(h, nullptr);
  // For two pairs this is 8 + 2 * 8 = 24 bytes in a 32-bit build. With 8-byte pointers, padding
  // makes it 16 + 2 * 16 = 48.
  EXPECT_EQ(::GlobalSize(h), SelectedPicturesBlockSize(2));
  {
    PhxOleSelItems items(h);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->pane, pane.get());
    ASSERT_EQ(items->count, 2);
    EXPECT_EQ(items->pairs[0].index, 0);
    EXPECT_EQ(items->pairs[0].entry, pane->Entry(0));
    EXPECT_EQ(items->pairs[1].index, 2);
    EXPECT_EQ(items->pairs[1].entry, pane->Entry(2));
    EXPECT_TRUE(SelectionMatchesPane(items.Block(), items.Size(), {pane.get()}));
    // Unlocking also drops the view's pointer, so the view tests false afterwards instead of
    // handing out an address that is no longer locked.
    items.Unlock();
    EXPECT_FALSE(items);
  }
  ::GlobalFree(h);
}

// Damages a copy of a good block in one place at a time and puts the value back before the next
// step, so each refusal has a single cause. The last check passes only if the repairs were
// complete.
TEST_F(OleTransfer, ForeignOrStaleBlocksAreRefused) {
  Mark({1, 2});
  HGLOBAL h = MakeSelectedPicturesBlock(pane.get());
  ASSERT_NE(h, nullptr);
  std::vector<unsigned char> bytes = GlobalBytes(h);
  ::GlobalFree(h);
  auto* block = reinterpret_cast<SelectedPicturesBlock*>(bytes.data());
  // A second pane on the same album lists the same entries, so the pairs would fit it too. Only
  // the pane address in the block tells the two apart.
  PhxPane other(nullptr, &place.catalog, album);
  EXPECT_TRUE(SelectionMatchesPane(bytes.data(), bytes.size(), {&other, pane.get()}));
  // Not one of the live panes.
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), bytes.size(), {&other}));
  // A pair whose index no longer names its entry.
  block->pairs[0].index = 0;
  // Index 0 lies inside the list but names another entry, so a range check alone would not catch
  // this.
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), bytes.size(), {pane.get()}));
  block->pairs[0].index = 1;
  // An index beyond the list.
  block->pairs[1].index = 3;
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), bytes.size(), {pane.get()}));
  block->pairs[1].index = 2;
  // More pairs than the memory holds, or a negative count.
  block->count = 3;
  // The memory holds two pairs; a count of 3 would make the check read past its end.
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), bytes.size(), {pane.get()}));
  block->count = -1;
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), bytes.size(), {pane.get()}));
  block->count = 2;
  // One byte less than the head, so the block has to be refused before a pair is looked at.
  EXPECT_FALSE(SelectionMatchesPane(bytes.data(), kSelectedPicturesHead - 1, {pane.get()}));
  EXPECT_TRUE(SelectionMatchesPane(bytes.data(), bytes.size(), {pane.get()}));
}

TEST_F(OleTransfer, ShellFileListLeavesPartsOut) {
  Mark({0, 1, 2});
  HGLOBAL h = MakeSelectedPicturesBlock(pane.get());
  ASSERT_NE(h, nullptr);
  // The middle entry as a part of a library: no file of its own for other programs.
  PhxItemInfo* middle = pane->Entry(1);
  // The block holds the addresses of entries, not copies, so a flag set after it was made still
  // decides what the file list contains.
  middle->Record().flags |= kItemPart;
  HGLOBAL list;
  {
    PhxOleSelItems items(h);
    list = MakeDropFilesList(*items.Block());
  }
  middle->Record().flags &= ~kItemPart;
  ASSERT_NE(list, nullptr);
  const std::string first = pane->Entry(0)->GetFullPath(), last = pane->Entry(2)->GetFullPath();
  const std::vector<unsigned char> bytes = GlobalBytes(list);
  // The head, each path with its closing NUL, and the one extra NUL that ends the list.
  ASSERT_EQ(bytes.size(), 20 + first.size() + 1 + last.size() + 1 + 1);
  // Offset 0 of DROPFILES says where the names begin; offset 16 is the wide-character flag, which
  // must be 0 for ANSI paths.
  EXPECT_EQ(catalogtest::Get(bytes, 0), 20);
  EXPECT_EQ(catalogtest::Get(bytes, 16), 0);  // ANSI
  // Adding single characters keeps the NULs in the string; a literal would be cut off at its first
  // NUL.
  const std::string expected = first + '\0' + last + '\0' + '\0';
  EXPECT_EQ(std::string(bytes.begin() + 20, bytes.end()), expected);
  // The platform's own reading of the list.
  char name[MAX_PATH] = {};
  // The index 0xFFFFFFFF asks for the number of files. With the middle entry left out, the name at
  // index 1 is that of the third entry.
  EXPECT_EQ(::DragQueryFileA(static_cast<HDROP>(list), 0xFFFFFFFF, nullptr, 0), 2u);
  ::DragQueryFileA(static_cast<HDROP>(list), 1, name, sizeof name);
  EXPECT_EQ(std::string(name), last);
  ::GlobalFree(list);
  ::GlobalFree(h);
}

TEST(OleEnumerator, NextSkipResetClone) {
  auto* e = new PhxOleEnumFormatEtc(FormatListEntries(kFormatsWithPicture));
  // The object starts with no references, so this first one belongs to the test and the last
  // Release below must return 0.
  e->AddRef();
  FORMATETC got[4]{};
  // A value that cannot be a real result shows that the count is written even when the call fails.
  ULONG fetched = 99;
  EXPECT_EQ(e->Next(1, nullptr, &fetched), E_INVALIDARG);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, SelectedPicturesClipboardFormat());
  // Four is more than the whole list of three, which is an error and leaves the position at 1; the
  // Skip(2) that follows can therefore still succeed.
  EXPECT_EQ(e->Skip(4), E_INVALIDARG);  // more than the list holds
  EXPECT_EQ(e->Skip(2), S_OK);          // exactly what is left
  EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(1), S_OK);
  // From position 1 two entries are left. Three is within the size of the list, so this is not an
  // error but a short skip that ends at the end.
  EXPECT_EQ(e->Skip(3), S_FALSE);  // stops at the end
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(2), S_OK);
  IEnumFORMATETC* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  // The clone starts at position 2 of 3, so of three entries asked for it returns one, and
  // S_FALSE.
  EXPECT_EQ(clone->Next(3, got, &fetched), S_FALSE);  // the clone keeps the position
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, CF_METAFILEPICT);
  EXPECT_EQ(clone->Release(), 0u);
  // Starts as a non-null pointer to show that a refused interface sets the result to null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(e->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Success adds a reference, which is why the next Release returns 1 and not 0.
  EXPECT_EQ(e->QueryInterface(IID_IEnumFORMATETC, &out), S_OK);
  EXPECT_EQ(e->Release(), 1u);
  EXPECT_EQ(e->Release(), 0u);
  // Lives on the stack, so its references are left alone; a Release down to zero is for objects
  // made with new.
  PhxOleItemIdEnumFormatEtc ids;
  ASSERT_EQ(ids.Count(), 1u);
  EXPECT_EQ(ids.Entries()[0].cfFormat, CategoryGroupIdClipboardFormat());
}

TEST_F(OleTransfer, DataObjectAnswers) {
  Mark({0, 2});
  PhxOleDataObject* data = NewPictureDataObject(pane.get());
  data->AddRef();
  FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Asks for two media at once. Sharing one of them with the offered entry is enough.
  FORMATETC selected{SelectedPicturesClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM};
  FORMATETC wrongMedium{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  FORMATETC notOffered{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(data->QueryGetData(&files), S_OK);
  EXPECT_EQ(data->QueryGetData(&selected), S_OK);
  EXPECT_EQ(data->QueryGetData(&wrongMedium), DV_E_FORMATETC);
  EXPECT_EQ(data->QueryGetData(&notOffered), DV_E_FORMATETC);
  STGMEDIUM medium{};
  EXPECT_EQ(data->GetData(&notOffered, &medium), DV_E_FORMATETC);
  EXPECT_EQ(medium.hGlobal, nullptr);
  // The private block: a byte-for-byte copy, new on every call.
  ASSERT_EQ(data->GetData(&selected, &medium), S_OK);
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  // The receiver frees what it gets, so handing out the object's own block would leave the object
  // with a freed handle.
  EXPECT_NE(medium.hGlobal, data->Block());
  EXPECT_EQ(GlobalBytes(medium.hGlobal), GlobalBytes(data->Block()));
  ::ReleaseStgMedium(&medium);
  ASSERT_EQ(data->GetData(&files, &medium), S_OK);
  EXPECT_EQ(::DragQueryFileA(static_cast<HDROP>(medium.hGlobal), 0xFFFFFFFF, nullptr, 0), 2u);
  ::ReleaseStgMedium(&medium);

  EXPECT_EQ(data->GetDataHere(&files, &medium), E_NOTIMPL);
  FORMATETC canonical{};
  EXPECT_EQ(data->GetCanonicalFormatEtc(&files, &canonical), DATA_S_SAMEFORMATETC);
  EXPECT_EQ(data->SetData(&files, &medium, FALSE), DV_E_FORMATETC);
  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
  FORMATETC got[3]{};
  ULONG n = 0;
  // Three are asked for and two exist: S_FALSE with a count of 2 is the normal end of an
  // enumeration.
  EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(got[1].cfFormat, CF_HDROP);
  e->Release();
  DWORD connection = 7;
  EXPECT_EQ(data->DAdvise(&files, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(connection, 0u);
  EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
  IEnumSTATDATA* advise = reinterpret_cast<IEnumSTATDATA*>(1);
  EXPECT_EQ(data->EnumDAdvise(&advise), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(advise, nullptr);
  // Zero shows that neither the enumerator nor the calls above left a reference behind.
  EXPECT_EQ(data->Release(), 0u);
}

TEST_F(OleTransfer, PictureOfTheFirstPair) {
  Mark({1});
  HGLOBAL block = MakeSelectedPicturesBlock(pane.get());
  // The data object takes over the block, so the test must not free it.
  auto* data = new PhxOleDataObject(FormatListEntries(kFormatsWithPicture), block);
  data->AddRef();
  FORMATETC dib{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&dib, &medium), S_OK);
  const std::vector<unsigned char> bytes = GlobalBytes(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
  // A 40-byte header, then 8 rows of 8 * 3 = 24 bytes; 24 is a multiple of 4, so the rows need no
  // padding.
  ASSERT_GE(bytes.size(), 40u + 8 * 24);
  EXPECT_EQ(catalogtest::Get(bytes, 4), 8);  // width
  EXPECT_EQ(catalogtest::Get(bytes, 8), 8);  // height
  EXPECT_EQ(bytes[40], 0x80);
  FORMATETC meta{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  ASSERT_EQ(data->GetData(&meta, &medium), S_OK);
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
  ::ReleaseStgMedium(&medium);
  data->Release();
}

// A picture dragged out of an album is the one the clipboard's copy of the entry holds:
// the same packed bitmap byte for byte, and a metafile picture of the same extent.
TEST_F(OleTransfer, ThePictureDraggedOutIsTheOneTheClipboardCopyHolds) {
  Mark({1});
  ImageRecord picture;
  ClearImage(picture);
  pane->Entry(1)->LoadPictureQuiet(picture, 0);
  HGLOBAL copied = ClipboardDib(picture);
  HGLOBAL copiedMeta = ClipboardMetafile(picture);
  FreeImage(picture);
  ASSERT_TRUE(copied && copiedMeta);
  const std::vector<unsigned char> want = GlobalBytes(copied);
  // Copied out because the release below destroys the metafile and its block. The metafile handle
  // in the copy is dead from then on; just the mapping mode and extents are compared.
  const METAFILEPICT wantMeta = *static_cast<const METAFILEPICT*>(::GlobalLock(copiedMeta));
  ::GlobalUnlock(copiedMeta);
  ::GlobalFree(copied);
  STGMEDIUM release{};
  // This medium type makes ReleaseStgMedium delete the metafile as well as the block that names
  // it; GlobalFree would free just the block.
  release.tymed = TYMED_MFPICT;
  release.hGlobal = copiedMeta;
  ::ReleaseStgMedium(&release);

  auto* data = new PhxOleDataObject(FormatListEntries(kFormatsWithPicture), MakeSelectedPicturesBlock(pane.get()));
  data->AddRef();
  FORMATETC dib{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&dib, &medium), S_OK);
  EXPECT_EQ(want, GlobalBytes(medium.hGlobal));
  ::ReleaseStgMedium(&medium);
  FORMATETC meta{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  ASSERT_EQ(data->GetData(&meta, &medium), S_OK);
  const METAFILEPICT got = *static_cast<const METAFILEPICT*>(::GlobalLock(medium.hGlobal));
  ::GlobalUnlock(medium.hGlobal);
  EXPECT_EQ(wantMeta.mm, got.mm);
  EXPECT_EQ(wantMeta.xExt, got.xExt);
  EXPECT_EQ(wantMeta.yExt, got.yExt);
  ::ReleaseStgMedium(&medium);
  data->Release();
}

TEST(OleDropSource, ContinueCancelOrDrop) {
  auto* s = new PhxOleDropSource;
  s->AddRef();
  EXPECT_EQ(s->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  // A second button pressed during the drag cancels it, even though the first is still down.
  EXPECT_EQ(s->QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(s->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(s->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(s->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_EQ(s->Release(), 0u);
}

// The drag function is a plain function pointer without room for a context, so what it sees is
// left in this global record.
struct DragLog {
  int runs = 0;
  DWORD allowed = 0;
  std::vector<CLIPFORMAT> formats;
  int32_t id = 0;
  // Carries a reference of its own; the test that reads it has to release it.
  IDataObject* kept = nullptr;
};
DragLog dragLog;

// Plays both the drag loop and a target: lists the formats, tries the id format, keeps the object,
// and ends with the source's answer to a released button.
HRESULT FakeDrag(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  ++dragLog.runs;
  dragLog.allowed = allowed;
  IEnumFORMATETC* e = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &e) == S_OK) {
    FORMATETC f{};
    while (e->Next(1, &f, nullptr) == S_OK) dragLog.formats.push_back(f.cfFormat);
    e->Release();
  }
  FORMATETC idFormat{CategoryGroupIdClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  // Fails for a picture drag, which does not offer this format, so the id then stays 0.
  if (data->GetData(&idFormat, &m) == S_OK) {
    dragLog.id = ReadItemIdBlock(m.hGlobal);
    ::ReleaseStgMedium(&m);
  }
  // A target that keeps the object past the drag.
  data->AddRef();
  dragLog.kept = data;
  *effect = DROPEFFECT_MOVE;
  return source->QueryContinueDrag(FALSE, 0);
}

TEST_F(OleTransfer, DragsOfferTheirObjects) {
  // Outlives both drags below.
  PhxOleInit ole;
  SetDoDragDropFunction(&FakeDrag);
  dragLog = {};
  Mark({});
  StartDragPictures(pane.get());
  EXPECT_EQ(dragLog.runs, 0);  // no marks, no drag
  Mark({1});
  StartDragPictures(pane.get());
  EXPECT_EQ(dragLog.runs, 1);
  EXPECT_EQ(dragLog.allowed, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
  EXPECT_EQ(dragLog.formats, (std::vector<CLIPFORMAT>{SelectedPicturesClipboardFormat(), CF_HDROP}));
  // The kept object outlives the drag and still renders.
  ASSERT_NE(dragLog.kept, nullptr);
  FORMATETC f{SelectedPicturesClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  ASSERT_EQ(dragLog.kept->GetData(&f, &m), S_OK);
  {
    PhxOleSelItems items(m.hGlobal);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->pane, pane.get());
    EXPECT_EQ(items->count, 1);
  }
  ::ReleaseStgMedium(&m);
  // Zero proves that the drag gave up its own references, leaving the one FakeDrag took.
  EXPECT_EQ(dragLog.kept->Release(), 0u);

  dragLog = {};
  StartDragAlbum(&place.catalog, 0x200003, "グループ 'x' を移動します。");
  EXPECT_EQ(dragLog.runs, 1);
  EXPECT_EQ(dragLog.formats, (std::vector<CLIPFORMAT>{CategoryGroupIdClipboardFormat()}));
  EXPECT_EQ(dragLog.id, 0x200003);
  EXPECT_EQ(dragLog.kept->Release(), 0u);
  // Tests that run later in the same process must not find FakeDrag still installed.
  SetDoDragDropFunction(nullptr);
}

TEST(OleBlocks, ItemIdBlock) {
  HGLOBAL h = MakeItemIdBlock(0x100005);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(::GlobalSize(h), 4u);
  EXPECT_EQ(ReadItemIdBlock(h), 0x100005);
  ::GlobalFree(h);
  // A null handle cannot be locked, so the answer is -1.
  EXPECT_EQ(ReadItemIdBlock(nullptr), -1);
}

}  // namespace
