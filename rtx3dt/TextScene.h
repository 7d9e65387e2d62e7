// The scene of the 3-D text renderer: the text last built, the characters' geometry as
// display lists (eight per character), their placement on a line or an arc, the pose of
// the whole text that the user turns like a trackball, and the two pictures it draws: the
// shaded text and the white-on-black silhouette.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "rtx3dt/GlfContext.h"
#include "rtx3dt/GlyphGeometry.h"

namespace glf {

constexpr int kMaxCharacters = 256;
constexpr int kTextBytes = 256;

// Copies at most 255 bytes of text into a 256-byte buffer, never half a double-byte
// character (symbol fonts, charSet 2, read one byte a character).
void CopyText(const char* text, int32_t charSet, char out[kTextBytes]);
// The character codes of a text: lead x 256 + trail for a double-byte character.
std::vector<uint32_t> CharacterCodes(const char* text, int32_t charSet);

struct Quaternion {
  double x = 0, y = 0, z = 0, w = 1;
};

class TextScene {
 public:
  explicit TextScene(GlfContext* context);
  ~TextScene();
  TextScene(const TextScene&) = delete;
  TextScene& operator=(const TextScene&) = delete;

  void Draw();
  void DrawMask();
  // 1 when every character was built.
  int32_t Rebuild();
  void ReloadPose();
  // 1 when the caller should redraw.
  int32_t MouseEvent();
  // Deletes every display list (with the context that made them current).
  void ReleaseCharacters(int from);

  // For tests: how many characters the last rebuild built anew.
  int32_t lastBuilt = 0;

 private:
  bool BuildCharacter(uint32_t code, int index, float metrics[2]);
  void DrawCharacters();
  void Lights();
  void BackgroundAndGrid();
  void BindTexture(const GlfTexture& t);
  void DragStep(int32_t mx, int32_t my);
  void NormalisedPoint(int32_t mx, int32_t my, double* s, double* t) const;

  GlfContext* context_;
  char current_[kTextBytes] = {};
  char previous_[kTextBytes] = {};
  bool everBuilt_ = false;
  int32_t count_ = 0;
  float metrics_[kMaxCharacters][2] = {};
  uint32_t listBase_[kMaxCharacters] = {};
  std::vector<float> halfWidth_;
  float lineWidth_ = 0;
  float box_[6] = {};
  bool drawing_ = false;
  bool dragValid_ = false;
  int32_t lastX_ = 0, lastY_ = 0;
  Quaternion pose_;
  Quaternion drag_;
};

}  // namespace glf
