// "別ウインドウ編集" (command 26): the floating selection opens as a picture of its own.
#pragma once

// The selection's image, as it floats now, becomes a new document in a window of its own
// with the picture's resolution, kind, palette and background colour; a selection that
// leaves part of its rectangle out brings that as the new picture's mask, shown and in
// effect. The selection itself is taken back, so the picture stays as it was. The new
// document is a clip document: closing it offers its picture to the clipboard. False
// without a selection or when the document could not be made.
bool EditSelectionInWindow();
