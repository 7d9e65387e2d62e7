// One layer of an editable document, or its transparency, edited in a window of its own;
// the Layer menu's commands that open those windows, insert a picture file as a layer and
// switch the tools to painting transparency. Window thread only.
//
// A layer window shows the layer's picture (its transparency as the window picture's
// mask); a transparency window shows the layer's alpha plane as a grey picture. Each names
// its layer by id, since undo re-creates layers; closed after a change and answered Yes,
// it writes its picture back into that layer. When the layer changed its size meanwhile
// only the part that still overlaps is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtx/core/base/RDataId.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/core/base/PictureRecord.h"

class VDefEditData;
class VDefLayer;
class VDefLayerList;

class VDefLayerWindowData : public VDefData, public RDataId {
 public:
  ~VDefLayerWindowData() override;
  // Without the ask flag, or unchanged: true. Else the question 10257: Cancel keeps the
  // window, No closes it without writing, Yes writes back and closes.
  bool CanClose(bool closing) override;
  void GetTitle(char* out) override;
  bool IsModified() override;

  VDefEditData* Owner() const { return owner_; }
  LayerId Layer() const { return layer_; }
  bool IsAlphaWindow() const { return alpha_; }
  // Into the owner's layer: the pixels (and the mask as its alpha) of a layer window, the
  // grey pixels as the alpha of a transparency window; the overlapping part when the sizes
  // differ. Nothing when the layer is gone. Throws 6134 when a needed alpha plane cannot
  // be made.
  void WriteBack();
  // Unlinks from a dying owner.
  void Detach() { owner_ = nullptr; }

 protected:
  VDefLayerWindowData(VDefEditData* owner, const VDefLayer* layer, bool alpha);

 private:
  VDefEditData* owner_;
  LayerId layer_;
  bool alpha_;
  std::string layerName_;  // the title's name when the layer is gone
};

// The layer's picture in a window.
class VDefLayerData : public VDefLayerWindowData {
 public:
  VDefLayerData(VDefEditData* owner, const VDefLayer* layer) : VDefLayerWindowData(owner, layer, false) {}
};

// The layer's alpha plane in a window, as an 8-bit grey picture (255 where the layer has no
// alpha plane).
class VDefAlphaData : public VDefLayerWindowData {
 public:
  VDefAlphaData(VDefEditData* owner, const VDefLayer* layer) : VDefLayerWindowData(owner, layer, true) {}
};

// The open layer and transparency windows of a document.
std::vector<VDefLayerWindowData*> LayerWindowsOf(const VDefEditData* owner);
bool HasLayerWindows(const VDefEditData* owner);
// The open window of the layer (alpha: its transparency window), or null.
VDefLayerWindowData* FindLayerWindow(const VDefEditData* owner, LayerId layer, bool alpha);
// Asks every transparency window and then every layer window of the document (only those
// of one layer when layer is not 0) to close, as closing them would; false at the first
// refusal. With remove, those that agree are deleted.
bool AskLayerWindowsToClose(VDefEditData* owner, LayerId layer, bool remove);
// Deletes the windows of one layer (0: all) without asking and without writing back.
void DropLayerWindows(VDefEditData* owner, LayerId layer);

// Activates the document's first window, on screen and in the framework's order.
void BringDocumentWindow(VDefData* document);
// Commands 206 (alpha false) and 207: activates the current layer's open window, else
// opens one. Throws the message of a failure.
void OpenLayerWindow(VDefEditData* owner, bool alpha);
// Command 204: the tools paint into the current layer's transparency (picture flag 0x10)
// or into its pixels again.
void ToggleDirectAlphaEdit(VDefData* document);

// Command 210: a picture file chosen in the image open dialog titled "ﾚｲﾔｰ挿入" becomes a
// new current layer centred on the document, named after the file, as one undo step.
// Nothing when the dialog is cancelled; throws the message of a failure.
void InsertLayerFromFile(VDefEditData* owner);
// How the file is asked for (tests replace it; null restores the image open dialog): 1
// with the full path in path (MAX_PATH bytes), anything else for a cancel.
using LayerFileChooser = int (*)(char* path, const char* title);
void SetLayerFileChooser(LayerFileChooser chooser);
