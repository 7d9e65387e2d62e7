/*
 * Translates between the stored 3-D text settings, the sheet's working copy and the renderer's
 * GlfContext. Settings are loaded into a Text3DWorkingSettings, scaled into the context by
 * FillText3DContext, and changed afterwards by setters that keep both copies in step. The setters
 * that return a bool report whether the letters must be rebuilt; the caller does the rebuild and
 * the redraw. Storing takes the pose from the context, where the mouse turns it, and everything
 * else from the working copy.
 */
#include <cstdio>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/filters/text3d/Text3DSheet.h"

namespace {

// One preset of the layout page: letter spacing, bend and the rotation of each letter about x, y
// and z. Item 2, for example, sets spacing 30 and z 90.
struct Alignment {
  int16_t spacing, bend, x, y, z;
};
const Alignment kAlignments[kText3DAlignItems] = {{15, 0, 0, 0, 0},   {20, 0, 0, 0, 45},   {30, 0, 0, 0, 90},
                                                       {30, 0, 0, -60, 0}, {15, 0, 0, -180, 0}, {20, 90, 0, 0, 0},
                                                       {20, 90, 90, 0, 0}, {15, 90, 30, -60, 0}, {70, 360, 0, 0, 180},
                                                       {70, 360, -90, 0, -180}};
// The columns are face, edge, side and back, in the argument order of Text3DSetFaces.
const bool kShapes[kText3DShapeCount][4] = {{1, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 0, 0},
                                            {1, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}};

// Bit 1 of the material switches the colour on; without it the face is plain white. Colours are
// 0xRRGGBB, so 0xFF8000 gives 1.0, 0.502, 0.0. The fourth component is left as it was.
void ColourInto(uint32_t colour, uint32_t material, float out[4]) {
  if (material & 1) {
    out[0] = ((colour >> 16) & 0xFF) / 255.0f;
    out[1] = ((colour >> 8) & 0xFF) / 255.0f;
    out[2] = (colour & 0xFF) / 255.0f;
  } else {
    out[0] = out[1] = out[2] = 1.0f;
  }
}

// Bit 2 of the material switches the pattern on. The result only points at the worker's pixels, so
// it goes stale when the textures are released, and Text3DApplyMaterials must run again before the
// next drawing.
GlfTexture TextureOf(const Colorpctldef& t, uint32_t material) {
  if (!(material & 2) || !t.pixels) return GlfTexture{0, 0, nullptr};
  return GlfTexture{static_cast<int32_t>(t.width), static_cast<int32_t>(t.height), t.pixels};
}

}  // namespace

Text3DWorkingSettings Text3DLoadSettings() {
  // The stored values are repaired before any is read, so the working copy starts from the
  // repaired ones.
  RepairText3DSettings();
  Text3DWorkingSettings s{};
  s.poseX = Text3DPoseAxisX.Get(), s.poseY = Text3DPoseAxisY.Get(), s.poseZ = Text3DPoseAxisZ.Get();
  s.poseAngle = Text3DPoseAngle.Get();
  s.size = Text3DSize.Get(), s.brightness = Text3DBrightness.Get(), s.edgeWidth = Text3DEdgeWidth.Get();
  s.depth = Text3DDepth.Get(), s.direction = Text3DDirection.Get(), s.replace = Text3DReplace.Get();
  s.showBackground = Text3DShowBackground.Get();
  std::memcpy(s.fontFace, Text3DFontFace(), sizeof s.fontFace);
  // The last byte is forced to zero, so the face name is terminated whatever the stored bytes
  // hold.
  s.fontFace[32] = 0;
  s.charSetKind = Text3DCharSetKind.Get(), s.shape = Text3DShape.Get(), s.alignment = Text3DAlignment.Get();
  s.sameForAllFaces = Text3DSameForAllFaces.Get();
  s.faceColor = Text3DFaceColor.Get(), s.edgeColor = Text3DEdgeColor.Get(), s.sideColor = Text3DSideColor.Get();
  s.backColor = Text3DBackColor.Get(), s.commonColor = Text3DCommonColor.Get();
  s.faceMaterial = Text3DFaceMaterial.Get(), s.edgeMaterial = Text3DEdgeMaterial.Get();
  s.sideMaterial = Text3DSideMaterial.Get(), s.backMaterial = Text3DBackMaterial.Get();
  s.commonMaterial = Text3DCommonMaterial.Get();
  s.showFace = Text3DShowFace.Get(), s.edgeKind = Text3DEdgeKind.Get(), s.showSide = Text3DShowSide.Get();
  s.showBack = Text3DShowBack.Get(), s.spacing = Text3DSpacing.Get(), s.bend = Text3DBend.Get();
  s.rotX = Text3DCharRotX.Get(), s.rotY = Text3DCharRotY.Get(), s.rotZ = Text3DCharRotZ.Get();
  return s;
}

void Text3DStoreSettings(const Text3DWorkingSettings& s, const GlfContext& c) {
  // The axis is kept in hundredths and the cast cuts towards zero: 0.577 is stored as 57 and comes
  // back as 0.57.
  Text3DPoseAxisX.Set(static_cast<int16_t>(c.poseAxis[0] * 100));
  Text3DPoseAxisY.Set(static_cast<int16_t>(c.poseAxis[1] * 100));
  Text3DPoseAxisZ.Set(static_cast<int16_t>(c.poseAxis[2] * 100));
  Text3DPoseAngle.Set(static_cast<int16_t>(c.poseAngle));
  Text3DSize.Set(s.size), Text3DBrightness.Set(s.brightness), Text3DEdgeWidth.Set(s.edgeWidth);
  Text3DDepth.Set(s.depth), Text3DDirection.Set(s.direction), Text3DReplace.Set(s.replace);
  Text3DShowBackground.Set(s.showBackground);
  std::memcpy(Text3DFontFace(), s.fontFace, kText3DFontFaceSize);
  Text3DCharSetKind.Set(s.charSetKind), Text3DShape.Set(s.shape), Text3DAlignment.Set(s.alignment);
  Text3DSameForAllFaces.Set(s.sameForAllFaces);
  Text3DFaceColor.Set(s.faceColor), Text3DEdgeColor.Set(s.edgeColor), Text3DSideColor.Set(s.sideColor);
  Text3DBackColor.Set(s.backColor), Text3DCommonColor.Set(s.commonColor);
  Text3DFaceMaterial.Set(s.faceMaterial), Text3DEdgeMaterial.Set(s.edgeMaterial);
  Text3DSideMaterial.Set(s.sideMaterial), Text3DBackMaterial.Set(s.backMaterial);
  Text3DCommonMaterial.Set(s.commonMaterial);
  Text3DShowFace.Set(s.showFace), Text3DEdgeKind.Set(s.edgeKind), Text3DShowSide.Set(s.showSide);
  Text3DShowBack.Set(s.showBack), Text3DSpacing.Set(s.spacing), Text3DBend.Set(s.bend);
  Text3DCharRotX.Set(s.rotX), Text3DCharRotY.Set(s.rotY), Text3DCharRotZ.Set(s.rotZ);
}

void Text3DApplyMaterials(Text3D* worker, const Text3DWorkingSettings& s) {
  GlfContext* c = worker->context;
  const Colorpctldef* tex = worker->textures;
  // With one material for all faces, the four own colours and textures are overridden in the
  // context only. The working copy keeps them, so clearing the switch brings them back.
  if (s.sameForAllFaces) {
    for (float* colour : {c->faceColor, c->edgeColor, c->sideColor, c->backColor}) ColourInto(s.commonColor, s.commonMaterial, colour);
    const GlfTexture common = TextureOf(tex[kTexCommon], s.commonMaterial);
    c->faceTexture = c->edgeTexture = c->sideTexture = c->backTexture = common;
    return;
  }
  ColourInto(s.faceColor, s.faceMaterial, c->faceColor);
  ColourInto(s.edgeColor, s.edgeMaterial, c->edgeColor);
  ColourInto(s.sideColor, s.sideMaterial, c->sideColor);
  ColourInto(s.backColor, s.backMaterial, c->backColor);
  c->faceTexture = TextureOf(tex[kTexFace], s.faceMaterial);
  c->edgeTexture = TextureOf(tex[kTexEdge], s.edgeMaterial);
  c->sideTexture = TextureOf(tex[kTexSide], s.sideMaterial);
  c->backTexture = TextureOf(tex[kTexBack], s.backMaterial);
}

// Replaces the worker's font and points the context at the new one. The context does not own it,
// so both pointers must change together. The letters keep their old shape until Text3DRebuildFont
// runs.
void Text3DSetFontFace(Text3D* worker, const char* face) {
  // The worker's font is a plain member the destructor frees (see ~Text3D).
  if (worker->font) DeleteObject(worker->font);
  worker->font = CreateFontA(0, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, face);
  worker->context->font = worker->font;
}

void Text3DRebuildFont(Text3D* worker) {
  BeginWaitCursor();
  // Without a scene there is nothing to update yet, so a call before the renderer has started does
  // nothing.
  if (worker->context->scene) worker->entry.update(worker->context);
  EndWaitCursor();
}

// Scales the stored whole numbers into the renderer's units: depth 40 becomes 1.0, edge width 30
// becomes 0.075 and size 20 becomes 1.0. The sheet's setters use the same factors, which have to
// stay equal for the preview to match a later fill.
void FillText3DContext(Text3D* worker) {
  GlfContext* c = worker->context;
  const Text3DWorkingSettings s = Text3DLoadSettings();
  // The context points at the shared text buffer itself, so a new text put there needs only a
  // rebuild, not a new pointer.
  c->text = Text3DText();
  c->depth = s.depth * 0.025f;
  c->edgeWidth = s.edgeWidth * 0.0025f;
  c->charSet = s.charSetKind;
  c->spacing = s.spacing, c->bendAngle = s.bend;
  c->charRotX = s.rotX, c->charRotY = s.rotY, c->charRotZ = s.rotZ;
  c->showFace = s.showFace;
  // A stored kind above 10 means the edge is off with its kind remembered, for example 12 for kind
  // 2; the renderer is given 0 for it.
  c->edgeKind = s.edgeKind <= 10 ? s.edgeKind : 0;
  c->showSide = s.showSide, c->showBack = s.showBack;
  c->shininess = 4.0f;
  for (int i = 0; i < 4; ++i) c->specular[i] = c->ambient[i] = 1.0f;
  c->ambient[3] = 0;
  c->poseAxis[0] = s.poseX * 0.01f, c->poseAxis[1] = s.poseY * 0.01f, c->poseAxis[2] = s.poseZ * 0.01f;
  c->poseAngle = s.poseAngle;
  c->clearColor[0] = ((worker->fill >> 16) & 0xFF) / 255.0f;
  c->clearColor[1] = ((worker->fill >> 8) & 0xFF) / 255.0f;
  c->clearColor[2] = (worker->fill & 0xFF) / 255.0f;
  c->scale = s.size * 0.05f;
  c->showSphere = 0;
  c->lightOn[0] = 1;
  for (int i = 0; i < 3; ++i) c->lightDiffuse[0][i] = 0.4f, c->lightSpecular[0][i] = 0.1f;
  Text3DApplyMaterials(worker, s);
  // Brightness replaces the 1.0 which the loop above put into the first three ambient values: 40
  // gives 0.4.
  c->ambient[0] = c->ambient[1] = c->ambient[2] = s.brightness * 0.01f;
  // The preview is drawn into the picture target and shown from its pixels, on every
  // screen, not only on palette screens: under Wine (8, on Xvfb with its virtual desktop)
  // an OpenGL window target in the sheet never reaches the screen. Tried with the sheet
  // over a photo: the context is made and made current and every SwapBuffers succeeds,
  // yet the preview's area stays one flat colour on the X screen and in a capture of the
  // desktop, at size 20 and at 100; the picture target shows the letters there. The
  // preview then also shows the very pixels the final picture is made of. The 3-D text
  // journey looks for the letters in the preview on the screen.
  c->bitmapMode = 1;
  Text3DSetFontFace(worker, s.fontFace);
}

// Switches the four parts in both copies. The working copy remembers a hidden edge's kind by
// adding 10, while the context gets 0. Turning the edge on with 12 stored gives k = 2, which
// differs from the context's 0, so the context gets 2, the setting becomes 2 and the result is
// true. Only a change of the edge kind asks for a rebuild; face, side and back need just a redraw.
bool Text3DSetFaces(Text3D* worker, Text3DWorkingSettings* s, bool face, bool edge, bool side, bool back) {
  GlfContext* c = worker->context;
  c->showFace = face;
  const int16_t k = static_cast<int16_t>(s->edgeKind > 10 ? s->edgeKind - 10 : s->edgeKind);
  bool rebuild = false;
  if (edge && k != c->edgeKind) {
    c->edgeKind = k;
    rebuild = true;
  } else if (!edge && c->edgeKind != 0) {
    c->edgeKind = 0;
    rebuild = true;
  }
  c->showSide = side, c->showBack = back;
  s->showFace = face, s->showSide = side, s->showBack = back;
  s->edgeKind = static_cast<int16_t>(edge ? k : k + 10);
  return rebuild;
}

bool Text3DSetShape(Text3D* worker, Text3DWorkingSettings* s, int item) {
  if (item < 0 || item >= kText3DShapeCount) return false;
  s->shape = static_cast<int16_t>(item);
  bool rebuild = Text3DSetFaces(worker, s, kShapes[item][0], kShapes[item][1], kShapes[item][2], kShapes[item][3]);
  // Items 1 and 4 take the edge width to 0. Each other item puts back 30 when it finds 0, and
  // leaves a width the user chose alone.
  const bool noEdge = item == 1 || item == 4;
  if (noEdge && s->edgeWidth != 0) {
    s->edgeWidth = 0;
    rebuild = true;
  } else if (!noEdge && s->edgeWidth == 0) {
    s->edgeWidth = 30;
    rebuild = true;
  }
  worker->context->edgeWidth = s->edgeWidth * 0.0025f;
  return rebuild;
}

// Writes the preset into both copies. Nothing is returned because spacing, bend and rotations take
// effect with a redraw; the caller also has to refresh the layout page's rows.
void Text3DSetAlignment(Text3D* worker, Text3DWorkingSettings* s, int item) {
  if (item < 0 || item >= kText3DAlignItems) return;
  const Alignment& a = kAlignments[item];
  s->alignment = static_cast<int16_t>(item);
  s->spacing = a.spacing, s->bend = a.bend, s->rotX = a.x, s->rotY = a.y, s->rotZ = a.z;
  GlfContext* c = worker->context;
  c->spacing = a.spacing, c->bendAngle = a.bend, c->charRotX = a.x, c->charRotY = a.y, c->charRotZ = a.z;
}

// A press records its point, and later moves are compared with it. With Shift held, a press at
// (100, 100) and a move to (130, 110) give 30 against 10, so y goes back to 100; a tie keeps the
// horizontal move. Ctrl together with Shift leaves the move free. The point is static, so there is
// one for all callers.
void Text3DLockAxis(GlfContext* c, WPARAM keys, int* x, int* y, int32_t* message) {
  static int downX = 0, downY = 0;
  if (*message == WM_LBUTTONDOWN || *message == WM_RBUTTONDOWN || *message == WM_MBUTTONDOWN) {
    downX = *x, downY = *y;
    return;
  }
  if (!(keys & MK_SHIFT) || (keys & MK_CONTROL) || !c->dragging) return;
  // Shift: the drag keeps to the axis it moved along most.
  const int dx = *x - downX, dy = *y - downY;
  if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy))
    *y = downY;
  else
    *x = downX;
}

// The shorter side of the area bounds the picture, and whole-number division rounds down. In an
// area of 200 x 200 a 640 x 480 target gets 200 x 150 and a 480 x 640 target 150 x 200. A target
// without width or height gets the whole area.
void Text3DFitPreview(int wp, int hp, int targetWidth, int targetHeight, int* width, int* height) {
  const int m = wp < hp ? wp : hp;
  *width = wp, *height = hp;
  if (targetWidth <= 0 || targetHeight <= 0) return;
  if (targetWidth < targetHeight)
    *width = targetWidth * m / targetHeight;
  else
    *height = m * targetHeight / targetWidth;
}

// The blank flag in each format leaves room for a minus sign, so positive and negative numbers
// take the same width.
std::string Text3DPoseText(const GlfContext& c) {
  char text[96];
  std::snprintf(text, sizeof text, " % .2f, % .2f, % .2f, % 3.f", c.poseAxis[0], c.poseAxis[1], c.poseAxis[2], c.poseAngle);
  return text;
}
