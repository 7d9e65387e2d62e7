/*
 * Builds a line of text as solid, lit characters in OpenGL display lists, draws it along an arc
 * and lets the mouse turn it. Rebuild splits the text into codes and has BuildCharacter turn each
 * new glyph outline into lists and a width; DrawCharacters then places the characters from those
 * widths, for the shaded picture and the mask alike. Mouse drags accumulate in a quaternion that
 * is written back to the shared GlfContext as axis and angle, which drawing reads. Building,
 * drawing and destroying the scene need the right OpenGL context current, and building also needs
 * currentDC set.
 */
#include "rtx3dt/TextScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/Sjis.h"

namespace glf {
namespace {

constexpr double kPi = 3.14159265358979323846;

using TessCallback = void(CALLBACK*)();

// These callbacks pass the tessellator's triangles on as immediate-mode calls, which land in
// whichever display list is being compiled.
void CALLBACK TessBegin(GLenum mode) { glBegin(mode); }
void CALLBACK TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void CALLBACK TessEnd() { glEnd(); }

// Vertices that the tessellator keeps pointers to until the list is finished.
struct TessVertices {
  // A deque does not move its elements on push_back, so pointers handed to GLU stay valid; a
  // vector would move them as it grows.
  std::deque<std::array<GLdouble, 3>> store;
  GLdouble* Add(double x, double y, double z) {
    store.push_back({x, y, z});
    return store.back().data();
  }
};

// Contours that cross each other need new vertices where they meet; without them GLU
// drops the polygon, so the crossing gets one.
void CALLBACK TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* polygonData) {
  *out = static_cast<TessVertices*>(polygonData)->Add(coords[0], coords[1], coords[2]);
}

// One tessellated polygon of every contour, odd winding, at height z.
void TessellateFlat(const std::vector<const std::vector<Point>*>& contours, double z) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  // Has to live until gluTessEndPolygon returns, since GLU calls back with these pointers up to
  // then.
  TessVertices vertices;
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(TessVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(TessEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(TessCombine));
  // Giving the normal saves GLU from working it out; the contours all lie in a plane of constant
  // z.
  gluTessNormal(tess, 0, 0, 1);
  gluTessBeginPolygon(tess, &vertices);
  for (const std::vector<Point>* c : contours) {
    gluTessBeginContour(tess);
    const Point* last = nullptr;
    for (const Point& p : *c) {
      // OffsetOutline repeats the face point at a beveled corner; the repeat adds nothing to a
      // flat polygon.
      if (last && *last == p) continue;
      GLdouble* v = vertices.Add(p.x, p.y, z);
      gluTessVertex(tess, v, v);
      last = &p;
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
}

struct Vec3 {
  float x, y, z;
};

// A point on the cubic curve from the face outline at z 0 (t = 0) to the grown outline at z = -w
// (t = 1). Kind 1 leaves outwards and arrives going straight back, a rounded edge; the default
// goes back first and then outwards, a hollow one. Kind 2 doubles its end points, which makes a
// straight slope. With w = 0.025, kw is about 0.0138, so the third point of kind 1 lies at z =
// -0.0112.
Vec3 ProfilePoint(int kind, Point f, Point g, Point c, float w, float t) {
  const float kw = kQuarterCircle * w;
  Vec3 p[4];
  switch (kind) {
    case 1:
      p[0] = {f.x, f.y, 0}, p[1] = {c.x, c.y, 0}, p[2] = {g.x, g.y, kw - w}, p[3] = {g.x, g.y, -w};
      break;
    case 2:
      p[0] = {f.x, f.y, 0}, p[1] = {f.x, f.y, 0}, p[2] = {g.x, g.y, -w}, p[3] = {g.x, g.y, -w};
      break;
    default:
      p[0] = {f.x, f.y, 0}, p[1] = {f.x, f.y, -kw}, p[2] = {c.x, c.y, -w}, p[3] = {g.x, g.y, -w};
      break;
  }
  const float u = 1 - t;
  const float b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
  Vec3 r{0, 0, 0};
  for (int i = 0; i < 4; ++i) r.x += b[i] * p[i].x, r.y += b[i] * p[i].y, r.z += b[i] * p[i].z;
  return r;
}

// The normal is a x b, so the order of the arguments decides which way it points. Parallel or zero
// edges, as at the doubled face point of a bevel, have no cross product and get the front normal
// instead of a division by zero.
void NormalOf(Vec3 a, Vec3 b) {
  Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len > 0)
    glNormal3f(n.x / len, n.y / len, n.z / len);
  else
    glNormal3f(0, 0, 1);
}

// One quad strip for each side of each contour, running from the face back to the grown outline.
// The index k wraps round to join the last point to the first. Edge kinds outside 1 to 3 leave the
// list empty.
void EdgeBand(const std::vector<OffsetContour>& outline, int kind, float w) {
  if (kind < 1 || kind > 3) return;
  const int m = ProfileSteps(kind);
  for (const OffsetContour& oc : outline) {
    const size_t n = oc.face.size();
    for (size_t i = 0; i < n; ++i) {
      const size_t k = (i + 1) % n;
      std::vector<Vec3> pa(m + 1), pb(m + 1);
      for (int j = 0; j <= m; ++j) {
        pa[j] = ProfilePoint(kind, oc.face[i], oc.grown[i], oc.control[i], w, float(j) / m);
        pb[j] = ProfilePoint(kind, oc.face[k], oc.grown[k], oc.control[k], w, float(j) / m);
      }
      glBegin(GL_QUAD_STRIP);
      glNormal3f(0, 0, 1);
      glVertex3f(pa[0].x, pa[0].y, pa[0].z);
      glVertex3f(pb[0].x, pb[0].y, pb[0].z);
      for (int j = 0; j < m; ++j) {
        // Edge first, then profile step: on a clockwise outer contour this points outwards. For an
        // edge (0, 1, 0) and a flat step (-1, 0, -1) the cross product is (-1, 0, 1), out to the
        // left and towards the front.
        NormalOf(Vec3{pb[j].x - pa[j].x, pb[j].y - pa[j].y, pb[j].z - pa[j].z},
                 Vec3{pa[j + 1].x - pa[j].x, pa[j + 1].y - pa[j].y, pa[j + 1].z - pa[j].z});
        glVertex3f(pa[j + 1].x, pa[j + 1].y, pa[j + 1].z);
        glVertex3f(pb[j + 1].x, pb[j + 1].y, pb[j + 1].z);
      }
      glEnd();
    }
  }
}

// Walls stand on the grown outline and start at z = -w, where the edge band ends. The normal (-dy,
// dx) points out of a clockwise outer contour and into a counter-clockwise hole, so it relies on
// NormaliseContours having set the directions.
void SideWalls(const std::vector<OffsetContour>& outline, float w, float depth) {
  glBegin(GL_QUADS);
  for (const OffsetContour& oc : outline) {
    const size_t n = oc.grown.size();
    for (size_t i = 0; i < n; ++i) {
      const Point a = oc.grown[i], b = oc.grown[(i + 1) % n];
      const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      if (len > 0.000001f)
        glNormal3f(-dy / len, dx / len, 0);
      else
        glNormal3f(0, 0, 0);
      glVertex3f(a.x, a.y, -w);
      glVertex3f(a.x, a.y, -w - depth);
      glVertex3f(b.x, b.y, -w - depth);
      glVertex3f(b.x, b.y, -w);
    }
  }
  glEnd();
}

// The order matters: the product stands for the turn d followed by the turn p.
Quaternion Multiply(const Quaternion& p, const Quaternion& d) {
  Quaternion r;
  r.x = p.w * d.x + d.w * p.x + (p.y * d.z - p.z * d.y);
  r.y = p.w * d.y + d.w * p.y + (p.z * d.x - p.x * d.z);
  r.z = p.w * d.z + d.w * p.z + (p.x * d.y - p.y * d.x);
  r.w = p.w * d.w - (p.x * d.x + p.y * d.y + p.z * d.z);
  return r;
}

// The quaternion takes half the angle, hence 360 and not 180: 90 degrees about z gives z and w of
// about 0.707 each. A zero axis is left as it is rather than divided by its length.
Quaternion FromAxisAngle(double ax, double ay, double az, double degrees) {
  const double len = std::sqrt(ax * ax + ay * ay + az * az);
  if (len > 0) ax /= len, ay /= len, az /= len;
  const double h = degrees * kPi / 360.0;
  return Quaternion{std::sin(h) * ax, std::sin(h) * ay, std::sin(h) * az, std::cos(h)};
}

// Height of the trackball over a point: a sphere of radius 0.9 near the centre, a falling curve
// further out. They meet at d = 0.636, where both give 0.636. The height is never zero, so points
// outside the ball still give a usable direction.
double TrackballZ(double s, double t) {
  const double r = 0.9, d = std::sqrt(s * s + t * t), edge = r * std::sqrt(0.5);
  return d < edge ? std::sqrt(r * r - d * d) : edge * edge / d;
}

}  // namespace

// Copies whole characters only and keeps the last byte for the terminator. A two-byte character
// that would not fit, or a lead byte with nothing after it, ends the copy. A null text gives an
// empty string, and with charSet 2 each byte counts as a character.
void CopyText(const char* text, int32_t charSet, char out[kTextBytes]) {
  size_t n = 0;
  while (text && text[n] && n < kTextBytes - 1) {
    const bool lead = charSet != 2 && sjis::IsLeadByte(static_cast<unsigned char>(text[n]));
    if (lead) {
      if (n + 2 > size_t{kTextBytes - 1} || !text[n + 1]) break;
      n += 2;
    } else {
      ++n;
    }
  }
  if (text) std::memcpy(out, text, n);
  out[n] = 0;
}

// A two-byte character becomes one code with the lead byte high, so 0x82 0xA0 gives 0x82A0, the
// form GetGlyphOutlineA takes. Stopping at kMaxCharacters keeps indexes within the per-character
// arrays. The text must not be null.
std::vector<uint32_t> CharacterCodes(const char* text, int32_t charSet) {
  std::vector<uint32_t> codes;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && codes.size() < kMaxCharacters;) {
    if (charSet != 2 && sjis::IsLeadByte(*p) && p[1]) {
      codes.push_back(p[0] * 256u + p[1]);
      p += 2;
    } else {
      codes.push_back(*p++);
    }
  }
  return codes;
}

// Only the pointer is kept, so the context must outlive the scene.
TextScene::TextScene(GlfContext* context) : context_(context) {}

// The context that holds the lists must be current here; GLFterminate sees to that.
TextScene::~TextScene() { ReleaseCharacters(0); }

// Frees the eight lists of each slot from this index on and zeroes the slot, which DrawCharacters
// then skips.
void TextScene::ReleaseCharacters(int from) {
  for (int i = from < 0 ? 0 : from; i < kMaxCharacters; ++i) {
    if (listBase_[i]) glDeleteLists(listBase_[i], 8);
    listBase_[i] = 0;
  }
}

// Characters in the common start of the old and new text keep their lists. Going from "abc" to
// "abcde" gives k = 3 and builds two; cutting "xbcde" to "xbc" builds none and only frees the
// tail.
int32_t TextScene::Rebuild() {
  CopyText(context_->text, context_->charSet, current_);
  const std::vector<uint32_t> now = CharacterCodes(current_, context_->charSet);
  const std::vector<uint32_t> before = CharacterCodes(previous_, context_->charSet);
  size_t k = 0;
  while (k < now.size() && k < before.size() && now[k] == before[k]) ++k;
  // An unchanged text rebuilds everything: that is how changed settings take effect.
  if (!everBuilt_ || (k == now.size() && k == before.size())) k = 0;
  std::memcpy(previous_, current_, kTextBytes);
  everBuilt_ = true;
  ReleaseCharacters(static_cast<int>(k));
  count_ = static_cast<int32_t>(now.size());
  halfWidth_.assign(count_ + 1, 0.0f);
  lineWidth_ = 0;
  lastBuilt = 0;
  int32_t result = 1;
  for (int32_t i = 0; i < count_; ++i) {
    if (static_cast<size_t>(i) >= k) {
      ++lastBuilt;
      // A failed character borrows the size of the one before it, or zero at the start, so the
      // rest of the line is still built and laid out while the result reports 0.
      if (!BuildCharacter(now[i], i, metrics_[i])) {
        result = 0;
        metrics_[i][0] = i ? metrics_[i - 1][0] : 0;
        metrics_[i][1] = i ? metrics_[i - 1][1] : 0;
      }
    }
    halfWidth_[i] = metrics_[i][0] / 2;
    lineWidth_ += metrics_[i][0];
  }
  return result;
}

// Lists base + 4 to base + 7 hold the face, edge, sides and back in glyph coordinates; base to
// base + 3 wrap them in the same order with a shift into place. DrawCharacters calls the wrappers.
bool TextScene::BuildCharacter(uint32_t code, int index, float metrics[2]) {
  metrics[0] = metrics[1] = 0;
  const GLuint base = glGenLists(8);
  if (!base) return false;
  // Stored at once, so that the lists are released later even if a step below fails.
  listBase_[index] = base;
  LOGFONTA lf{};
  if (!context_->font || !GetObjectA(context_->font, sizeof lf, &lf)) return false;
  // A cell height of 256 times kOutlineScale gives kCellSize, 2.56; width 0 keeps the font's own
  // proportions.
  lf.lfHeight = 256;
  lf.lfWidth = 0;
  HFONT outlineFont = CreateFontIndirectA(&lf);
  if (!outlineFont) return false;
  HDC dc = context_->currentDC;
  HGDIOBJ old = SelectObject(dc, outlineFont);
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  // The first call only asks for the size. Zero is a valid answer for a blank glyph, so only
  // GDI_ERROR counts as failure.
  const DWORD size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, nullptr, &identity);
  std::vector<uint8_t> buffer;
  bool ok = size != GDI_ERROR;
  if (ok && size) {
    buffer.resize(size);
    ok = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, size, buffer.data(), &identity) != GDI_ERROR;
  }
  // The outline font must be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(outlineFont);
  if (!ok) return false;

  std::vector<Contour> contours;
  std::vector<OffsetContour> outline;
  const float w = context_->edgeWidth;
  // The depth setting is a fraction of a cell: 0.25 becomes 0.64.
  const float depth = context_->depth * kCellSize;
  Box ink;
  if (!buffer.empty() && ParseNativeOutline(buffer.data(), buffer.size(), &contours)) {
    NormaliseContours(&contours);
    for (const Contour& c : contours) {
      OffsetContour oc = OffsetOutline(c, w);
      if (oc.face.size() < 3) continue;
      // Measured on the grown outline, so the character's width includes its edge band.
      for (Point p : oc.grown) ink.Add(p);
      outline.push_back(std::move(oc));
    }
  }
  if (!ink.valid) {
    // A character without outline (a space) takes the font's advance width.
    ink.Add(Point{0, 0});
    ink.Add(Point{gm.gmCellIncX * kOutlineScale, 0});
  }
  std::vector<const std::vector<Point>*> faces, backs;
  for (const OffsetContour& oc : outline) faces.push_back(&oc.face), backs.push_back(&oc.grown);

  glNewList(base + 4, GL_COMPILE);
  glNormal3f(0, 0, 1);
  TessellateFlat(faces, 0);
  glEndList();
  glNewList(base + 5, GL_COMPILE);
  EdgeBand(outline, context_->edgeKind, w);
  glEndList();
  glNewList(base + 6, GL_COMPILE);
  SideWalls(outline, w, depth);
  glEndList();
  glNewList(base + 7, GL_COMPILE);
  glNormal3f(0, 0, -1);
  TessellateFlat(backs, -depth - w);
  // The normal is OpenGL state that outlasts the list, so it is turned back to the front for
  // whatever is drawn next.
  glNormal3f(0, 0, 1);
  glEndList();
  for (GLuint i = 0; i < 4; ++i) {
    glNewList(base + i, GL_COMPILE);
    glPushMatrix();
    // Moves the left edge of the ink to x = 0 and centres the depth. With depth 0.64 and w 0.025
    // the solid runs from z = 0.32 back to -0.345. The baseline is not moved, so characters still
    // line up.
    glTranslatef(-ink.minX, 0, depth / 2);
    glCallList(base + 4 + i);
    glPopMatrix();
    glEndList();
  }
  metrics[0] = ink.maxX - ink.minX;
  metrics[1] = ink.maxY - ink.minY;
  return true;
}

// Uploads the picture each time it is called; the caller's glPushAttrib puts back the settings
// made here. Without usable pixels, texturing is switched off and the plain colour shows.
void TextScene::BindTexture(const GlfTexture& t) {
  if (!t.pixels || t.width <= 0 || t.height <= 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  // Texture coordinates are the glyph's own x and y, so the picture repeats once per unit, 2.56
  // times across a cell, and follows the character as it turns.
  static const GLfloat sPlane[4] = {1, 0, 0, 0}, tPlane[4] = {0, 1, 0, 0};
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, t.width, t.height, 0, GL_RGB, GL_UNSIGNED_BYTE, t.pixels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The default minifying filter needs mipmaps; with just this one level uploaded, the texture
  // would not be applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
}

void TextScene::DrawCharacters() {
  const GlfContext& c = *context_;
  const float cell = kCellSize;
  // Spacing is a percentage of the cell: 2 gives 0.0512.
  const float spacing = c.spacing * cell * 0.01f;
  const float L = lineWidth_ + (count_ - 1) * spacing;
  // A bend of zero is replaced by 0.01 degrees, because the radius L / a would otherwise divide by
  // zero; the line then looks straight.
  const double a = (c.bendAngle ? c.bendAngle : 0.01) * kPi / 180.0;
  const double R = L / a;
  float cursor = 0;
  for (int i = 0; i < 6; ++i) box_[i] = 0;
  const GlfTexture* textures[4] = {&c.faceTexture, &c.edgeTexture, &c.sideTexture, &c.backTexture};
  const float* colours[4] = {c.faceColor, c.edgeColor, c.sideColor, c.backColor};
  const bool on[4] = {c.showFace != 0, c.edgeKind != 0, c.showSide != 0, c.showBack != 0};
  for (int i = 0; i < count_; ++i) {
    const double d = halfWidth_[i] + cursor;
    // The middle of the line, d = L / 2, lands on the top of the arc at pi / 2, where x is 0; the
    // two ends lie half the bend to either side.
    const double theta = L != 0 ? a * (d / L - 0.5) + kPi / 2 : kPi / 2;
    const double x = -R * std::cos(theta);
    // Centres the arc between its top and its ends and lowers it by a quarter of a cell. With
    // almost no bend, y comes to about -0.64.
    const double y = R * std::sin(theta) - (R * (1 + std::sin((kPi - a) / 2)) + cell / 2) / 2;
    glPushMatrix();
    glTranslated(x, y, 0);
    glRotatef(float(c.charRotX), 1, 0, 0);
    glRotatef(float(c.charRotY), 0, 1, 0);
    glRotatef(float(c.charRotZ), 0, 0, 1);
    // Steps back half a width after the turns, so the character turns about its middle and not its
    // left edge.
    glTranslatef(-halfWidth_[i], 0, 0);
    if (listBase_[i]) {
      for (int part = 0; part < 4; ++part) {
        if (!on[part]) continue;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        // Textures are left out during a drag; DrawMask sets dragging to get the same effect.
        if (!c.dragging) BindTexture(*textures[part]);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colours[part]);
        glCallList(listBase_[i] + part);
        glPopAttrib();
      }
    }
    glPopMatrix();
    // The box of this character, turned as it is drawn, for the guide sphere.
    const double rx = c.charRotX * kPi / 180, ry = c.charRotY * kPi / 180, rz = c.charRotZ * kPi / 180;
    // The three bits of corner choose the signs of x, y and z, so 5 is right, bottom, front before
    // turning. Corner 0 restarts the box, so after the loop box_ describes the last character.
    for (int corner = 0; corner < 8; ++corner) {
      double px = (corner & 1 ? 1 : -1) * cell / 2, py = (corner & 2 ? 1 : -1) * cell / 2,
             pz = (corner & 4 ? 1 : -1) * cell * c.depth / 2;
      double t1 = py * std::cos(rx) - pz * std::sin(rx), t2 = py * std::sin(rx) + pz * std::cos(rx);
      py = t1, pz = t2;
      t1 = px * std::cos(ry) + pz * std::sin(ry), t2 = -px * std::sin(ry) + pz * std::cos(ry);
      px = t1, pz = t2;
      t1 = px * std::cos(rz) - py * std::sin(rz), t2 = px * std::sin(rz) + py * std::cos(rz);
      px = t1 + x, py = t2 + y;
      const float v[3] = {float(px), float(py), float(pz)};
      for (int k = 0; k < 3; ++k) {
        if (corner == 0 || v[k] < box_[k]) box_[k] = v[k];
        if (corner == 0 || v[k] > box_[k + 3]) box_[k + 3] = v[k];
      }
    }
    cursor += 2 * halfWidth_[i] + spacing;
  }
}

// OpenGL transforms light positions by the current modelview matrix, so Draw calls this under an
// identity matrix to keep the lights fixed to the viewer while the text turns.
void TextScene::Lights() {
  const GlfContext& c = *context_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_LIGHTING);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c.ambient);
  static const float positions[5][4] = {
      {200, 200, -200, 1}, {200, -200, -200, 0}, {-200, -200, -200, 1}, {-200, 200, -200, 0}, {0, 0, 200, 1}};
  static const float colours[5][4] = {
      {0.1f, 0.1f, 0.14f, 0}, {0.1f, 0.14f, 0.1f, 0}, {0.14f, 0.14f, 0.1f, 0}, {0.1f, 0.1f, 0.1f, 0}, {0.2f, 0.2f, 0.2f, 0}};
  // Draw's glScalef shortens the normals by 1 / scale, and they are not renormalised here; this
  // factor makes up for it in the diffuse light. At scale 2, a colour of 0.1 becomes 0.4 and meets
  // normals of half length.
  const float k = 2 * c.scale;
  for (int i = 0; i < 5; ++i) {
    const GLenum light = GL_LIGHT0 + i;
    float diffuse[4] = {colours[i][0] * k, colours[i][1] * k, colours[i][2] * k, colours[i][3]};
    float specular[4] = {diffuse[0], diffuse[1], diffuse[2], i == 4 ? 0.2f : colours[i][3]};
    glEnable(light);
    glLightfv(light, GL_POSITION, positions[i]);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    if (i == 4) {
      static const float direction[3] = {0, 0, -1};
      glLightf(light, GL_SPOT_CUTOFF, 45);
      glLightfv(light, GL_SPOT_DIRECTION, direction);
    }
  }
  glMaterialfv(GL_FRONT, GL_SPECULAR, c.specular);
  glMaterialf(GL_FRONT, GL_SHININESS, c.shininess);
}

void TextScene::BackgroundAndGrid() {
  const GlfContext& c = *context_;
  if (c.finalRender) return;
  if (c.backgroundPixels && c.backgroundWidth > 0 && c.backgroundHeight > 0) {
    // With the depth test off the background leaves the depth buffer untouched, so it cannot hide
    // the text.
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelZoom(float(c.viewWidth) / c.backgroundWidth, float(c.viewHeight) / c.backgroundHeight);
    glDrawPixels(c.backgroundWidth, c.backgroundHeight, GL_RGB, GL_UNSIGNED_BYTE, c.backgroundPixels);
    glEnable(GL_DEPTH_TEST);
  }
  glBegin(GL_LINES);
  for (int i = 0; i < 20; ++i) {
    const float v = -5 + 0.5f * i;
    // Steps of 0.5 are exact in binary, so i = 10 gives exactly 0 and the two axes come out red.
    if (v == 0)
      glColor3f(1, 0, 0);
    else
      glColor3f(0, 0, 0.9f);
    glVertex3f(v, -5, 0), glVertex3f(v, 5, 0);
    glVertex3f(-5, v, 0), glVertex3f(5, v, 0);
  }
  glEnd();
}

void TextScene::Draw() {
  // Keeps a nested call from drawing into a half-finished picture.
  if (drawing_) return;
  drawing_ = true;
  const GlfContext& c = *context_;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glTranslatef(0, 0, -5);
  BackgroundAndGrid();
  glPopMatrix();
  glPopAttrib();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushMatrix();
  glPushMatrix();
  glLoadIdentity();
  Lights();
  glPopMatrix();
  glTranslatef(0, 0, -5);
  // The angle is negated because the stored pose is the inverse of the turn on screen; DragStep
  // and Multiply depend on this.
  glRotatef(-c.poseAngle, c.poseAxis[0], c.poseAxis[1], c.poseAxis[2]);
  glScalef(c.scale, c.scale, c.scale);
  glNormal3f(0, 0, 1);
  DrawCharacters();
  // Has to follow DrawCharacters, which fills box_; the far corner of that box sets the radius.
  if (c.showSphere && !c.finalRender) {
    if (GLUquadric* q = gluNewQuadric()) {
      glDisable(GL_LIGHTING);
      glDisable(GL_TEXTURE_2D);
      glColor3f(0, 0, 0.9f);
      gluQuadricDrawStyle(q, GLU_LINE);
      gluQuadricNormals(q, GLU_SMOOTH);
      gluSphere(q, std::sqrt(box_[3] * box_[3] + box_[4] * box_[4] + box_[5] * box_[5]), 16, 8);
      gluDeleteQuadric(q);
    }
  }
  glPopMatrix();
  glPopAttrib();
  glFinish();
  drawing_ = false;
}

// Uses the same shift, turn and scale as Draw, so the mask covers exactly the text of the picture.
// Lighting and textures are off, leaving every drawn pixel pure white.
void TextScene::DrawMask() {
  GlfContext& c = *context_;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glPushMatrix();
  glTranslatef(0, 0, -5);
  glRotatef(-c.poseAngle, c.poseAxis[0], c.poseAxis[1], c.poseAxis[2]);
  glScalef(c.scale, c.scale, c.scale);
  glColor3f(1, 1, 1);
  const int32_t wasDragging = c.dragging;
  c.dragging = 1;
  DrawCharacters();
  c.dragging = wasDragging ? 1 : 0;
  glPopMatrix();
  glPopAttrib();
  glFinish();
}

void TextScene::ReloadPose() {
  const GlfContext& c = *context_;
  pose_ = FromAxisAngle(c.poseAxis[0], c.poseAxis[1], c.poseAxis[2], c.poseAngle);
  drag_ = Quaternion{};
}

// Maps pixels to -1 to 1 with y upwards: in a view 200 wide, x = 140 gives 0.4. A size of zero or
// less counts as 1, which avoids a division by zero.
void TextScene::NormalisedPoint(int32_t mx, int32_t my, double* s, double* t) const {
  const double W = context_->viewWidth > 0 ? context_->viewWidth : 1, H = context_->viewHeight > 0 ? context_->viewHeight : 1;
  *s = (2.0 * mx - W) / W;
  *t = (H - 2.0 * my) / H;
}

void TextScene::DragStep(int32_t mx, int32_t my) {
  double sa, ta, sb, tb;
  NormalisedPoint(lastX_, lastY_, &sa, &ta);
  NormalisedPoint(mx, my, &sb, &tb);
  if (sa == sb && ta == tb) {
    drag_ = Quaternion{};
    return;
  }
  double pa[3] = {sa, ta, TrackballZ(sa, ta)}, pb[3] = {sb, tb, TrackballZ(sb, tb)};
  for (double* p : {pa, pb}) {
    const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 3; ++i) p[i] /= len;
  }
  // The axis is new x old, the reverse of the drag, to match the negated angle in Draw.
  const double axis[3] = {pb[1] * pa[2] - pb[2] * pa[1], pb[2] * pa[0] - pb[0] * pa[2], pb[0] * pa[1] - pb[1] * pa[0]};
  double dot = pb[0] * pa[0] + pb[1] * pa[1] + pb[2] * pa[2];
  // Rounding can push the product just past 1, where acos would return NaN.
  dot = dot > 1 ? 1 : (dot < -1 ? -1 : dot);
  drag_ = FromAxisAngle(axis[0], axis[1], axis[2], std::acos(dot) * 180.0 / kPi);
  // The next step starts from here, so each step holds only the movement since the last one.
  lastX_ = mx;
  lastY_ = my;
  dragValid_ = true;
}

int32_t TextScene::MouseEvent() {
  GlfContext& c = *context_;
  int32_t result = 0;
  switch (c.mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      lastX_ = c.mouseX;
      lastY_ = c.mouseY;
      dragValid_ = false;
      c.dragging = 1;
      DragStep(c.mouseX, c.mouseY);
      break;
    case WM_MOUSEMOVE:
      if (c.dragging) DragStep(c.mouseX, c.mouseY);
      break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      if (c.dragging) {
        // Returns 1 even when the mouse has not moved, so that the caller redraws with textures
        // again.
        DragStep(c.mouseX, c.mouseY);
        result = 1;
      }
      c.dragging = 0;
      dragValid_ = false;
      break;
    default:
      break;
  }
  if (dragValid_ && drag_.w != 1.0) {
    // As the drawn turn is the inverse, having drag_ on the right makes the new step act last,
    // about the viewer's axes and not the text's.
    Quaternion p = Multiply(pose_, drag_);
    double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
    if (len == 0)
      p = Quaternion{};
    else
      p.x /= len, p.y /= len, p.z /= len, p.w /= len;
    pose_ = p;
    const double v = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A pose without rotation has no axis, so the old one stays in the context and only the angle
    // becomes 0.
    if (v > 0) {
      c.poseAxis[0] = float(p.x / v), c.poseAxis[1] = float(p.y / v), c.poseAxis[2] = float(p.z / v);
    }
    const double w = p.w > 1 ? 1 : (p.w < -1 ? -1 : p.w);
    c.poseAngle = float(2 * std::acos(w) * 180.0 / kPi);
    result = 1;
  }
  return result;
}

}  // namespace glf
