// The document's side of the program's own layered file: what a document adds to a written
// file (its layers and stored masks) and takes from a read one.
#pragma once

struct QrpContent;
struct vdatadef;
class VDefData;

// Fills the layers (two or more) and stored masks of the document owning the picture; false
// without memory. Registered with the format host by every editable document.
bool DescribeNativeDocument(const vdatadef& picture, QrpContent& content);
// Gives a document that has just taken the file's picture its drawing colours, print
// settings, view, background colour, mask plane, stored masks and layers. Throws 6134
// without memory.
void TakeNativeContent(VDefData& document, QrpContent& content);
