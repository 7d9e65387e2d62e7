// The LZW code stream of the retouch image file's planes, run over the album program's own
// buffered streams: codes of 9 to 12 bits, most significant bit first; 256 clears the
// table, 257 ends a plane, strings take codes from 258. The encoder clears when its next
// free code reaches 4094, so a sound stream never fills the 4095-entry table.
//
// One object per plane. Failures throw the album program's exceptions: the streams' own,
// and 12001 for a broken code stream.
#pragma once

#include <cstddef>
#include <cstdint>

class ifile;
class ofile;

class QrpLzwWriter {
 public:
  explicit QrpLzwWriter(ofile& out);  // writes the clear code
  void Put(const uint8_t* data, size_t n);
  // Writes the pending code, the end code and the last partial byte; the stream's bytes.
  uint32_t Finish();

 private:
  void Code(uint32_t code);
  void Reset();

  ofile& out_;
  int width_ = 9;
  int next_ = 258;
  int pending_ = -1;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  uint32_t bytes_ = 0;
  // String table: byte, first child, next sibling.
  uint8_t byte_[4096];
  int16_t child_[4096];
  int16_t sibling_[4096];
};

class QrpLzwReader {
 public:
  explicit QrpLzwReader(ifile& in);  // the first code must be the clear code
  // Decodes exactly n bytes; an end code before them is a broken stream.
  void Get(uint8_t* out, size_t n);
  // The code after a plane must be the end code.
  void ExpectEnd();
  uint64_t Consumed() const { return consumed_; }

 private:
  int Code();
  [[noreturn]] static void Broken();

  ifile& in_;
  int width_ = 9;
  int next_ = 258;
  int prev_ = -1;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  uint64_t consumed_ = 0;
  uint16_t prefix_[4096];
  uint8_t byte_[4096];
  uint8_t first_[4096];
  uint8_t stack_[4096];
  int stackTop_ = 0;
};
