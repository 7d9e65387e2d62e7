// The retouch image file's LZW code stream over ifile and ofile.
#include "phx/imaging/QrpLzw.h"

#include "phx/core/base/ifile.h"
#include "phx/core/base/ofile.h"
#include "phx/imaging/ImagingError.h"

namespace {
// Packs bytes into LZW codes and unpacks them, with writer and reader growing the same string
// table in step. The writer is constructed, fed through Put in pieces of any size and closed by
// Finish; the reader is constructed, drained through Get and closed by ExpectEnd. The reader
// learns each string one code after the writer, so the limits and width changes of the two sides
// differ by one and must be changed together.
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kClearAt = 4094;   // the encoder starts again when its next code gets here
constexpr int kLastEntry = 4093; // the decoder never defines an entry past this one
constexpr int kMaxBits = 12;
}  // namespace

QrpLzwWriter::QrpLzwWriter(ofile& out) : out_(out) {
  Reset();
  Code(kClearCode);
}

void QrpLzwWriter::Reset() {
  for (int i = 0; i < 4096; ++i) {
    byte_[i] = uint8_t(i);
    child_[i] = -1;
    sibling_[i] = -1;
  }
  width_ = 9;
  next_ = kFirstFree;
  pending_ = -1;
}

void QrpLzwWriter::Code(uint32_t code) {
  // At most 7 bits are left over from the call before, so with a 12-bit code the buffer holds no
  // more than 19.
  bits_ = (bits_ << width_) | code;
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    bitCount_ -= 8;
    const uint8_t b = uint8_t(bits_ >> bitCount_);
    out_.Write(&b, 1);
    ++bytes_;
  }
  bits_ &= (1u << bitCount_) - 1;
}

// pending_ is the code of the longest known string matching the latest input, and it lives on
// between calls. Four bytes of 65 give code 65 (defining 258 as 65 65), then 258, and Finish
// writes the last 65.
void QrpLzwWriter::Put(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    if (pending_ < 0) {
      pending_ = b;
      continue;
    }
    int e = child_[pending_];
    while (e >= 0 && byte_[e] != b) e = sibling_[e];
    if (e >= 0) {
      pending_ = e;
      continue;
    }
    Code(uint32_t(pending_));
    byte_[next_] = b;
    child_[next_] = -1;
    // The new string goes to the front of its parent's child list.
    sibling_[next_] = child_[pending_];
    child_[pending_] = int16_t(next_);
    pending_ = b;
    ++next_;
    // Once entry 511 is defined, next_ is 512 and the following code takes 10 bits.
    if (next_ == (1 << width_) && width_ < kMaxBits) ++width_;
    if (next_ == kClearAt) {
      // Reset forgets the pending code, so it is written first; the clear code must still go out
      // at the old width, which the reader is using.
      Code(uint32_t(pending_));
      Code(kClearCode);
      Reset();
    }
  }
}

uint32_t QrpLzwWriter::Finish() {
  if (pending_ >= 0) {
    Code(uint32_t(pending_));
    // No string is defined here, but the reader defines one on this code, and the end code must
    // have the width it will then expect.
    ++next_;
    if (next_ == (1 << width_) && width_ < kMaxBits) ++width_;
    pending_ = -1;
  }
  Code(kEndCode);
  if (bitCount_ > 0) {
    // The remaining bits move to the top of the byte, with zeros below.
    const uint8_t b = uint8_t(bits_ << (8 - bitCount_));
    out_.Write(&b, 1);
    ++bytes_;
    bitCount_ = 0;
    bits_ = 0;
  }
  return bytes_;
}

QrpLzwReader::QrpLzwReader(ifile& in) : in_(in) {
  for (int i = 0; i < 256; ++i) {
    prefix_[i] = 0;
    byte_[i] = uint8_t(i);
    first_[i] = uint8_t(i);
  }
  if (Code() != kClearCode) Broken();
}

void QrpLzwReader::Broken() { throw ImagingError(kMsgReadFailed); }

int QrpLzwReader::Code() {
  while (bitCount_ < width_) {
    uint8_t b;
    in_.Read(&b, 1);
    ++consumed_;
    bits_ = (bits_ << 8) | b;
    bitCount_ += 8;
  }
  bitCount_ -= width_;
  const int code = int(bits_ >> bitCount_) & ((1 << width_) - 1);
  bits_ &= (1u << bitCount_) - 1;
  return code;
}

void QrpLzwReader::Get(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    // Bytes of a string that did not fit the previous call are still on the stack and come out
    // first.
    if (stackTop_ > 0) {
      out[done++] = stack_[--stackTop_];
      continue;
    }
    const int code = Code();
    if (code == kClearCode) {
      width_ = 9;
      next_ = kFirstFree;
      prev_ = -1;
      continue;
    }
    if (code == kEndCode) Broken();
    if (prev_ < 0) {
      // The first code after a clear has no predecessor, so it must be a plain byte and defines no
      // string.
      if (code > 255) Broken();
      stack_[stackTop_++] = uint8_t(code);
      prev_ = code;
      continue;
    }
    // A code past the one being defined, or a table that a sound stream would have
    // cleared: nothing an encoder of this stream writes.
    if (code > next_ || next_ > kLastEntry) Broken();
    // A code may name the very string being defined, which is the previous string plus its own
    // first byte. For codes 65, 258 the reader meets 258 while next_ is 258 and makes 65 65.
    const int firstByte = code == next_ ? first_[prev_] : first_[code];
    prefix_[next_] = uint16_t(prev_);
    byte_[next_] = uint8_t(firstByte);
    first_[next_] = first_[prev_];
    ++next_;
    // The table is one entry behind the writer's, hence the + 1: the width grows after entry 510
    // here.
    if (next_ + 1 == (1 << width_) && width_ < kMaxBits) ++width_;
    // Prefixes lead from the last byte to the first, so the stack turns the string round; each
    // prefix is an older code, so the walk ends.
    for (int c = code; ; c = prefix_[c]) {
      stack_[stackTop_++] = byte_[c];
      if (c < 256) break;
    }
    prev_ = code;
  }
}

void QrpLzwReader::ExpectEnd() {
  // Bytes left on the stack mean the plane held more than was asked for.
  if (stackTop_ > 0 || Code() != kEndCode) Broken();
}
