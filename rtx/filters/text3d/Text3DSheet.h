// The 3-D text sheet's working copy of the settings and the rules the sheet applies to
// the renderer's context: what the pages, the preview and the stored record agree on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DAlignList.h"
#include "rtx3dt/GlfContext.h"

constexpr int kText3DShapeCount = 7;

struct Text3DWorkingSettings {
  int16_t poseX, poseY, poseZ, poseAngle;
  int16_t size, brightness, edgeWidth, depth, direction, replace, showBackground;
  char fontFace[33];
  int16_t charSetKind, shape, alignment, sameForAllFaces;
  uint32_t faceColor, edgeColor, sideColor, backColor, commonColor;
  uint32_t faceMaterial, edgeMaterial, sideMaterial, backMaterial, commonMaterial;
  int16_t showFace, edgeKind, showSide, showBack, spacing, bend, rotX, rotY, rotZ;
};

// The stored record (damaged fields repaired first) as a working copy.
Text3DWorkingSettings Text3DLoadSettings();
// OK: the working copy with the pose as the preview left it (axis x 100 and degrees,
// truncated) into the stored record.
void Text3DStoreSettings(const Text3DWorkingSettings& s, const GlfContext& c);
// Writes the four part colours and textures into the context from the material words.
void Text3DApplyMaterials(Text3D* worker, const Text3DWorkingSettings& s);
// A font of the face (weight 400, default character set) into the worker and the
// context, then the renderer rebuilds the text.
void Text3DSetFontFace(Text3D* worker, const char* face);
void Text3DRebuildFont(Text3D* worker);
// The shape list's item: part switches from the shape table; the edge width becomes 0
// for the shapes without an edge and 30 for the others when it was 0. True when the
// geometry must be rebuilt.
bool Text3DSetShape(Text3D* worker, Text3DWorkingSettings* s, int item);
// The four part switches; true when the edge kind in the context changed (rebuild).
bool Text3DSetFaces(Text3D* worker, Text3DWorkingSettings* s, bool face, bool edge, bool side, bool back);
// The alignment list's item: spacing, bend and rotations from the table; an item
// outside 0..9 changes nothing.
void Text3DSetAlignment(Text3D* worker, Text3DWorkingSettings* s, int item);
// Shift locks a drag to the axis the mouse moved along most since the button went down.
void Text3DLockAxis(GlfContext* c, WPARAM keys, int* x, int* y, int32_t* message);
// The pose as the preview writes it in its corner: axis x, y, z and the angle in degrees.
std::string Text3DPoseText(const GlfContext& c);
// The preview fitted to the target's aspect inside a template of wp x hp.
void Text3DFitPreview(int wp, int hp, int targetWidth, int targetHeight, int* width, int* height);
