#include "LzwCodec.h"

namespace gif {

bool LzwDecoder::Start(xtd::FileReader* file, int minCodeSize) {
  if (minCodeSize < 1 || minCodeSize > 11) return false;
  file_ = file;
  minCodeSize_ = minCodeSize;
  clear_ = 1 << minCodeSize;
  end_ = clear_ + 1;
  ended_ = terminatorRead_ = false;
  bits_ = 0;
  bitCount_ = 0;
  blockSize_ = blockPos_ = 0;
  stackTop_ = 0;
  for (int i = 0; i < clear_; ++i) {
    prefix_[i] = 0;
    suffix_[i] = (uint8_t)i;
  }
  Reset();
  return true;
}

void LzwDecoder::Reset() {
  width_ = minCodeSize_ + 1;
  next_ = clear_ + 2;
  previous_ = -1;
}

// The next code, or -1 when the code stream ends (a zero-length sub-block or the end of
// the file).
int LzwDecoder::ReadCode() {
  while (bitCount_ < width_) {
    if (blockPos_ == blockSize_) {
      if (ended_) return -1;
      int length = file_->Byte();
      if (length <= 0) {
        ended_ = true;
        terminatorRead_ = length == 0;
        return -1;
      }
      if (!file_->Read(block_, (size_t)length)) {
        ended_ = true;
        return -1;
      }
      blockSize_ = length;
      blockPos_ = 0;
    }
    bits_ |= (uint32_t)block_[blockPos_++] << bitCount_;
    bitCount_ += 8;
  }
  const int code = (int)(bits_ & ((1u << width_) - 1));
  bits_ >>= width_;
  bitCount_ -= width_;
  return code;
}

LzwDecoder::Status LzwDecoder::DecodeRow(uint8_t* row, int32_t width) {
  int32_t x = 0;
  while (x < width) {
    if (stackTop_ > 0) {
      // What is left of a string carries over from one row to the next.
      while (stackTop_ > 0 && x < width) row[x++] = stack_[--stackTop_];
      continue;
    }
    const int code = ReadCode();
    if (code < 0 || code == end_) {
      ended_ = true;
      return kEnded;
    }
    if (code == clear_) {
      Reset();
      continue;
    }
    if (previous_ < 0) {  // the first code after a clear stands for itself
      if (code >= clear_) return kBadCode;
      firstByte_ = (uint8_t)code;
      previous_ = code;
      row[x++] = (uint8_t)code;
      continue;
    }
    if (code > next_) return kBadCode;
    if (next_ >= 4096) return kTableFull;  // a full table must be followed by a clear code
    int current = code;
    if (code == next_) {
      stack_[stackTop_++] = firstByte_;
      current = previous_;
    }
    while (current > clear_) {
      if (stackTop_ >= 4096) return kTableFull;
      stack_[stackTop_++] = suffix_[current];
      current = prefix_[current];
    }
    if (current == clear_ || stackTop_ >= 4096) return kBadCode;
    firstByte_ = suffix_[current];
    stack_[stackTop_++] = firstByte_;
    prefix_[next_] = (uint16_t)previous_;
    suffix_[next_] = firstByte_;
    ++next_;
    if (next_ == (1 << width_) && width_ < 12) ++width_;
    previous_ = code;
  }
  return kRow;
}

}  // namespace gif
