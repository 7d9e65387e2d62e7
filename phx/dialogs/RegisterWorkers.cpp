// The registration dialog's worker threads. Neither touches the catalog: the search worker
// sends each entry it finds to the dialog, which asks the catalog and fills the list; the
// insertion worker posts each selected entry to the dialog and waits until the window
// thread has registered it.
#include "phx/dialogs/RegisterWorkers.h"

#include <commctrl.h>

#include <cstring>
#include <exception>

#include "albumbase/PhxException.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"

namespace {

// A commit size, not a reservation: the search recurses and needs the default reserve.
constexpr SIZE_T kWorkerStackCommit = 4096;

// The thread gets the Worker itself as its parameter, so the object must stay alive until Run has
// returned; Run's result becomes the thread's exit code.
DWORD WINAPI WorkerMain(void* param) { return static_cast<FDialog::Worker*>(param)->Run(); }

// A format with one number leaves b at 0; wsprintf ignores an argument that the format doesn't
// use.
std::string Formatted(const std::string& format, int a, int b = 0) {
  char text[512];
  wsprintfA(text, format.c_str(), a, b);
  return text;
}

}  // namespace

// ---- Worker ---------------------------------------------------------------------------------

FDialog::Worker::Worker(FDialog* dialog, int32_t stopText)
    : owner(dialog), stopEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), stopTextId(stopText) {
  // The event is manual-reset and starts unset: once set it stays set, so a wait that begins after
  // the stop request also ends at once.
  if (!stopEvent) throw PhxException(kMsgNoMemory);
}

FDialog::Worker::~Worker() = default;

// Call this only on a fully built derived object, because the new thread goes straight into the
// virtual Run.
void FDialog::Worker::Start() {
  thread.Reset(::CreateThread(nullptr, kWorkerStackCommit, WorkerMain, this, 0, &threadId));
  if (!thread) throw PhxException(kMsgNoMemory);
}

// ---- Finder -----------------------------------------------------------------------------------

FDialog::Finder::Finder(FDialog* dialog, std::string start, int32_t choices, const XTDList* formats)
    : Worker(dialog, IDS_RF_STOPPING_SEARCH),
      startFolder(std::move(start)),
      searchingText(LoadMessageText(IDS_RF_SEARCHING_IN)),
      choices_(choices),
      formats_(formats) {
  for (int i = 0, n = PartsFileTypeCount(); i < n; ++i) {
    LIBFILETYPEINFO info{};
    PartsFileTypeInfo(i, &info);
    partsExtensions_.push_back(info.extension);
  }
  // The ids are consecutive and their order fixes the indexes Run uses: 0 nothing found, 1 parts
  // only, 2 folders only, 3 both, 4 failure.
  for (unsigned id = IDS_RF_NONE_FOUND; id <= IDS_RF_SEARCH_FAILED; ++id) texts_.push_back(LoadMessageText(id));
}

// Only what follows the last dot counts, without regard to case. A name with no dot, or with
// nothing after it, is no parts file.
bool FDialog::Finder::IsPartsName(const char* name) const {
  const char* dot = std::strrchr(name, '.');
  if (!dot || !dot[1]) return false;
  for (const std::string& ext : partsExtensions_)
    if (sjis::EqualsNoCase(dot + 1, ext.c_str())) return true;
  return false;
}

// SendMessage returns only after the window thread has answered, so the entry can live on this
// stack; the dialog must not keep its address. An answer other than 1 leaves the caller's counter
// as it is.
bool FDialog::Finder::Offer(const std::string& path, int32_t kind, int32_t count) {
  OfferedEntry entry{path, kind, count};
  return ::SendMessageA(owner->GetHandle(), kOfferEntryMessage, (WPARAM)&entry, 0) == 1;
}

// Goes depth first: a subfolder is offered while its parent is still being read, the parent after
// its own loop. With 3 pictures in A and 2 in A\B, B is offered with 2 and then A with 3, because
// each call counts its own pictures.
void FDialog::Finder::Search(const std::string& folder) {
  std::string prefix = folder;
  if (!EndsWithBackslash(prefix.c_str())) prefix += '\\';
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((prefix + "*.*").c_str(), &found));
  // A folder that can't be listed is passed over without a message, and the search goes on with
  // the next one.
  if (find.Get() == INVALID_HANDLE_VALUE) return;
  owner->SetMessage((folder + searchingText).c_str());
  int32_t pictures = 0;
  do {
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder) {
      // Entering "." or ".." would recurse without end. The hidden and system test below applies
      // to files only, so such folders are entered too.
      if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0 && (choices_ & 1))
        Search(prefix + found.cFileName);
    } else if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
      // The parts test comes first, so a file with a parts extension is not counted as a picture
      // even when bit 1 is off.
      if (IsPartsName(found.cFileName)) {
        if ((choices_ & 2) && Offer(prefix + found.cFileName, 1, 0)) ++partsListed;
      } else if (formats_ && formats_->CanRead(found.cFileName)) {
        ++pictures;
      }
    }
    // After a stop inside a subfolder, each enclosing call also breaks here as the recursion
    // unwinds.
    if (Stopping()) break;
  } while (::FindNextFileA(find.Get(), &found));
  if (pictures > 0) {
    std::string path = prefix;
    // A drive root keeps its backslash, since "C:" alone means the current folder of that drive.
    if (!IsDriveRoot(path.c_str())) path = WithoutBackslash(path);
    if (Offer(path, 0, pictures)) ++foldersListed;
  }
}

uint32_t FDialog::Finder::Run() {
  foldersListed = partsListed = 0;
  std::string result;
  // No exception may leave the thread function. Each outcome ends up as a text in result, and the
  // done message is posted after success and failure alike.
  try {
    if (!startFolder.empty()) Search(startFolder);
    if (foldersListed && partsListed)
      result = Formatted(texts_[3], foldersListed, partsListed);
    else if (foldersListed)
      result = Formatted(texts_[2], foldersListed);
    else if (partsListed)
      result = Formatted(texts_[1], partsListed);
    else
      result = texts_[0];
  } catch (const TXOwl& x) {
    result = x.what();
  } catch (...) {
    result = texts_[4];
  }
  owner->SetMessage(result.c_str());
  ::PostMessageA(owner->GetHandle(), WM_COMMAND, CM_RF_SEARCH_DONE, 0);
  return 0;
}

// ---- Inserter ---------------------------------------------------------------------------------

FDialog::Inserter::Inserter(FDialog* dialog, UINT message)
    : Worker(dialog, IDS_RF_STOPPING_REGISTER),
      registeringText(LoadMessageText(IDS_RF_REGISTERING)),
      alreadyText(LoadMessageText(IDS_RF_ALREADY)),
      handOverEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      requestMessage(message) {
  if (!handOverEvent) throw PhxException(kMsgNoMemory);
  // Here the order is 0 parts only, 1 folders only, 2 both, 3 failure; unlike in Finder there is
  // no text for nothing done.
  for (unsigned id = IDS_RF_PARTS_REGISTERED; id <= IDS_RF_REGISTER_FAILED; ++id) texts_.push_back(LoadMessageText(id));
}

FDialog::Inserter::~Inserter() = default;

// Rows are addressed by index throughout, so the list must not be sorted or lose rows while this
// runs. Each handled row is deselected, so after a stop the rows still selected are the ones not
// done.
uint32_t FDialog::Inserter::Run() {
  foldersRegistered = partsRegistered = 0;
  std::string result;
  HWND dialog = owner->GetHandle();
  HWND list = owner->List().GetHandle();
  FListView& view = owner->List();
  try {
    const int count = (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      if (Stopping()) break;
      if (!(::SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
      LVITEMA item{};
      item.mask = LVIF_PARAM;
      item.iItem = i;
      ::SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
      auto* data = reinterpret_cast<FListView::Sorter::Data*>(item.lParam);
      if (!data) continue;
      if (!data->notRegistered) {
        ::SendMessageA(list, LVM_ENSUREVISIBLE, i, FALSE);
        char text[600];
        wsprintfA(text, alreadyText.c_str(), data->Path().c_str());
        owner->SetMessage(text);
        ::WaitForSingleObject(stopEvent.Get(), 500);
      } else {
        ::ResetEvent(handOverEvent.Get());
        // The event is reset before the post; the other way round, a quick window thread could set
        // it first and the reset would wipe out the signal. The wait has no timeout and ignores
        // stopEvent, so the handler of requestMessage must set handOverEvent.
        if (::PostMessageA(dialog, requestMessage, i, 0)) ::WaitForSingleObject(handOverEvent.Get(), INFINITE);
        if (data->kind == 0)
          ++foldersRegistered;
        else
          ++partsRegistered;
        data->notRegistered = false;
      }
      // The view is opened to selection changes just for this one deselection, then gets its
      // former setting back.
      const uint8_t allowed = view.selectionChangesAllowed;
      view.selectionChangesAllowed = 1;
      LVITEMA state{};
      // state.state stays 0, so this mask clears the selection bit and leaves the focus and other
      // state bits alone.
      state.stateMask = LVIS_SELECTED;
      ::SendMessageA(list, LVM_SETITEMSTATE, i, (LPARAM)&state);
      view.selectionChangesAllowed = allowed;
    }
    ::PostMessageA(dialog, WM_COMMAND, CM_RF_FOCUS, 0);
    if (foldersRegistered && partsRegistered)
      result = Formatted(texts_[2], foldersRegistered, partsRegistered);
    else if (foldersRegistered)
      result = Formatted(texts_[1], foldersRegistered);
    else if (partsRegistered)
      result = Formatted(texts_[0], partsRegistered);
    else if (Stopping())
      result = " ";
  } catch (const TXOwl& x) {
    result = x.what();
  } catch (...) {
    result = texts_[3];
  }
  // An empty result means that nothing was registered and no stop was asked for; the last message,
  // such as the one for an entry already registered, then stays.
  if (!result.empty()) owner->SetMessage(result.c_str());
  ::PostMessageA(dialog, WM_COMMAND, CM_RF_REGISTER_DONE, 0);
  return 0;
}
