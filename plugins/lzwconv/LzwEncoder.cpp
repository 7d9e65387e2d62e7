#include "LzwCodec.h"

namespace gif {

void LzwEncoder::Start(int minCodeSize, Sink sink, void* context) {
  sink_ = sink;
  context_ = context;
  minCodeSize_ = minCodeSize;
  clear_ = 1 << minCodeSize;
  accumulator_ = 0;
  accumulated_ = 0;
  blockSize_ = 0;
  ok_ = true;
  prefix_ = -1;
  ResetTable();
  Put(clear_);
}

void LzwEncoder::ResetTable() {
  width_ = minCodeSize_ + 1;
  next_ = clear_ + 2;
  maximum_ = 1 << width_;
  for (int i = 0; i < kSlots; ++i) code_[i] = -1;
}

bool LzwEncoder::FlushBlock() {
  if (blockSize_ == 0) return ok_;
  uint8_t length = (uint8_t)blockSize_;
  ok_ = ok_ && sink_(context_, &length, 1) && sink_(context_, block_, (size_t)blockSize_);
  blockSize_ = 0;
  return ok_;
}

bool LzwEncoder::Put(int code) {
  accumulator_ |= (uint32_t)code << accumulated_;
  accumulated_ += width_;
  while (accumulated_ >= 8) {
    block_[blockSize_++] = (uint8_t)accumulator_;
    accumulator_ >>= 8;
    accumulated_ -= 8;
    if (blockSize_ == 255 && !FlushBlock()) return false;
  }
  return ok_;
}

bool LzwEncoder::Add(const uint8_t* indices, int32_t count) {
  int32_t i = 0;
  if (prefix_ < 0 && count > 0) prefix_ = indices[i++];
  for (; i < count; ++i) {
    const int b = indices[i];
    int slot = prefix_ ^ (b << 4);
    const int step = slot == 0 ? 1 : kSlots - slot;
    bool found = false;
    while (code_[slot] >= 0) {
      if (prefixOf_[slot] == prefix_ && byteOf_[slot] == b) {
        found = true;
        break;
      }
      slot -= step;
      if (slot < 0) slot += kSlots;
    }
    if (found) {
      prefix_ = code_[slot];
      continue;
    }
    code_[slot] = (int16_t)next_;
    prefixOf_[slot] = (int16_t)prefix_;
    byteOf_[slot] = (uint8_t)b;
    if (!Put(prefix_)) return false;
    prefix_ = b;
    ++next_;
    if (next_ > maximum_) {
      if (width_ == 12) {
        // The table is full: a clear code at full width, and the table starts again.
        if (!Put(clear_)) return false;
        ResetTable();
      } else {
        ++width_;
        maximum_ = width_ == 12 ? 4095 : maximum_ * 2;
      }
    }
  }
  return ok_;
}

bool LzwEncoder::Finish() {
  if (prefix_ >= 0) {
    if (!Put(prefix_)) return false;
    // For this last code the decoder adds the table entry that the encoder never makes
    // (unless it is the first code after a clear); when that entry fills the width, the
    // decoder reads the end code one bit wider, so it is written that wide.
    if (next_ > clear_ + 2 && next_ == maximum_ && width_ < 12) ++width_;
  }
  if (!Put(clear_ + 1)) return false;
  if (accumulated_ > 0) {
    block_[blockSize_++] = (uint8_t)accumulator_;
    accumulator_ = 0;
    accumulated_ = 0;
    if (blockSize_ == 255 && !FlushBlock()) return false;
  }
  return FlushBlock();
}

}  // namespace gif
