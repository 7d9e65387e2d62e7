// Feature sets: five features computed from one picture, their memory blocks and the
// weighted score of two sets.
#include <math.h>
#include <string.h>

#include <new>

#include "simseek/QimsFeatureKinds.h"
#include "simseek/QimsImage.h"

namespace {

// Copying the bytes lets p have any alignment; the value is in the machine's own byte order.
int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

void WriteInt(uint8_t* p, int32_t v) { memcpy(p, &v, sizeof v); }

bool ValidFeatureId(int32_t id) { return id >= 0 && id < kQimsFeatureCount; }

}  // namespace

// Gives every feature its kind, its length and a zeroed block without needing a picture.
// ReadMemory compares stored blocks with these lengths and copies into these blocks.
QIMS_CFeatureSet::QIMS_CFeatureSet() {
  for (int i = 0; i < kQimsFeatureCount; ++i) features[i].Compute(kQimsFeatureTable[i].kind, nullptr);
}

QIMS_CFeatureSet::~QIMS_CFeatureSet() = default;

// The constructor cannot report a failed Compute, so a missing data block is looked for here and
// the half-built set is discarded.
QIMS_CFeatureSet* QIMS_CFeatureSet::Create() {
  QIMS_CFeatureSet* set = new (std::nothrow) QIMS_CFeatureSet();
  if (!set) return nullptr;
  for (const QimsFeature& f : set->features)
    if (!f.data) {
      delete set;
      return nullptr;
    }
  return set;
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::Delete(QIMS_CFeatureSet* set) {
  delete set;
  return QIMS_OK;
}

// Counts 8 bytes of header, a 4-byte size per feature, and then 8 bytes plus the data for each
// feature. A full set holds 64 + 256 + 192 + 64 + 64 = 640 data bytes and needs 8 + 20 + 40 + 640
// = 708.
uint32_t QIMS_CFeatureSet::GetWriteSize() const {
  uint32_t size = 8 + 4 * (uint32_t)count;
  for (int32_t i = 0; i < count; ++i) size += 8 + (uint32_t)features[i].length;
  return size;
}

// Writes the count and a zero, the table of block sizes, then each block as kind, length and data.
// The buffer must hold GetWriteSize() bytes, and ReadMemory expects exactly this order.
tag_QIMS_ERROR_CODE QIMS_CFeatureSet::WriteMemory(void* buffer) const {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  WriteInt(p, count);
  WriteInt(p + 4, 0);
  for (int32_t i = 0; i < count; ++i) WriteInt(p + 8 + 4 * i, 8 + features[i].length);
  p += 8 + 4 * count;
  for (int32_t i = 0; i < count; ++i) {
    const QimsFeature& f = features[i];
    WriteInt(p, f.kind);
    WriteInt(p + 4, f.length);
    if (f.length > 0) memcpy(p + 8, f.data, (size_t)f.length);
    p += 8 + f.length;
  }
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::ReadMemory(const void* block) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const int32_t n = ReadInt(p);
  if (n < 1 || n > kQimsFeatureCount) return QIMS_ERR_DATA;
  // The whole size table is compared before any feature data is overwritten. Each size includes
  // the 8 bytes of kind and length, so a 64-byte feature is listed as 72.
  for (int32_t i = 0; i < n; ++i)
    if (ReadInt(p + 8 + 4 * i) != 8 + features[i].length) return QIMS_ERR_DATA;
  p += 8 + 4 * n;
  for (int32_t i = 0; i < n; ++i) {
    QimsFeature& f = features[i];
    if (ReadInt(p) != f.kind || ReadInt(p + 4) != f.length) return QIMS_ERR_DATA;
    if (f.length > 0) memcpy(f.data, p + 8, (size_t)f.length);
    p += 8 + f.length;
  }
  // The set takes over the stored count only after every block has matched; GetScore then refuses
  // weights that cover more features than this.
  count = n;
  return QIMS_OK;
}

// Resizes the given picture in place, so callers pass one that their own holder has made. If a
// feature fails, it is left empty, the ones before it keep their new data and the ones after it
// keep their old.
tag_QIMS_ERROR_CODE QIMS_CFeatureSet::ComputeFrom(PlanarColorImage& image) {
  // An empty picture is refused before any feature is touched.
  if (image.width <= 0 || image.height <= 0) return QIMS_ERR_CONVERT;
  image.ResizeTo(128, 128);  // without memory the features come from the picture's own size
  for (int32_t i = 0; i < count; ++i)
    if (!features[i].Compute(kQimsFeatureTable[i].kind, &image)) {
      features[i].Clear();
      return QIMS_ERR_DATA;
    }
  return QIMS_OK;
}

// The holder only borrows the caller's DIB. CreatetakeImage works from a private copy, and
// everything made here goes when the holder leaves scope.
tag_QIMS_ERROR_CODE QIMS_CFeatureSet::CalcValueByDIB(const BITMAPINFO* header, const void* bits) {
  QIMS_CImage holder;
  holder.AttachDIB(header, bits);
  const tag_QIMS_ERROR_CODE code = holder.CreatetakeImage();
  if (code != QIMS_OK) return code;
  return ComputeFrom(*holder.colorImage);
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::CalcValueByBMD(LibraryBitmap* bitmap) {
  if (!bitmap) return QIMS_ERR_CONVERT;
  QIMS_CImage holder;
  holder.AttachBMD(bitmap);
  // The bitmap is first turned into a DIB that the holder owns, so CreatetakeImage reads it
  // without copying it again. The caller's bitmap is merely attached and is not released here.
  tag_QIMS_ERROR_CODE code = holder.CreateDIB();
  if (code == QIMS_OK) code = holder.CreatetakeImage();
  if (code != QIMS_OK) return code;
  return ComputeFrom(*holder.colorImage);
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::CalcValueByTAKE(QIMS_CImage* image) {
  if (!image) return QIMS_ERR_CONVERT;
  // This may create and keep a colour image inside the caller's holder if it has none yet.
  PlanarColorImage* source = image->GetTakeImage();
  if (!source) return QIMS_ERR_CONVERT;
  QIMS_CImage holder;
  // A deep copy is needed because ComputeFrom resizes its picture, which would otherwise shrink
  // the caller's.
  if (holder.CreateTakeImage(source) != QIMS_OK) return QIMS_ERR_CONVERT;
  return ComputeFrom(*holder.colorImage);
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::GetScore(const QIMS_CFeatureSet& other, const QIMS_CFeatureWeights& weights,
                                               double* out) const {
  // The weights decide how many features take part, so both sets must hold at least that many.
  const int32_t n = weights.size;
  if (count < n || other.count < n) return QIMS_ERR_DATA;
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double w = weights.values[i];
    // A zero weight skips the distance altogether; with the default table only the correlogram is
    // compared. The sum is not divided by the total weight: distances 0.2 and 0.4 weighted 0.5
    // each give 0.3.
    if (w != 0.0) sum += w * features[i].Distance(other.features[i]);
  }
  *out = sum;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CFeatureSet::GetSingleScore(const QIMS_CFeatureSet& other, tag_QIMS_FeatureID id,
                                                     double* out) const {
  if (!ValidFeatureId(id)) return QIMS_ERR_DATA;
  *out = features[id].Distance(other.features[id]);
  return QIMS_OK;
}

// ---------------------------------------------------------------------------------------

QIMS_CFeatureWeights::QIMS_CFeatureWeights() {
  values = new double[kQimsFeatureCount];
  for (int i = 0; i < kQimsFeatureCount; ++i) values[i] = kQimsFeatureTable[i].defaultWeight;
}

QIMS_CFeatureWeights::QIMS_CFeatureWeights(const QIMS_CFeatureWeights& other) : size(other.size) {
  memcpy(name, other.name, sizeof name);
  values = new double[size];
  memcpy(values, other.values, sizeof(double) * size);
}

// The new array is allocated and filled before the old one is freed, so an allocation that throws
// leaves this object unchanged.
QIMS_CFeatureWeights& QIMS_CFeatureWeights::operator=(const QIMS_CFeatureWeights& other) {
  if (this != &other) {
    double* copy = new double[other.size];
    memcpy(copy, other.values, sizeof(double) * other.size);
    delete[] values;
    values = copy;
    size = other.size;
    memcpy(name, other.name, sizeof name);
  }
  return *this;
}

QIMS_CFeatureWeights::~QIMS_CFeatureWeights() { delete[] values; }

// The constructor allocates with a throwing new, so the exception is turned into a null result
// here.
QIMS_CFeatureWeights* QIMS_CFeatureWeights::Create() {
  try {
    return new QIMS_CFeatureWeights();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::Delete(QIMS_CFeatureWeights* weights) {
  delete weights;
  return QIMS_OK;
}

// A weight must lie within 0.0 and 1.0; a NaN is no such weight (it would make every
// score NaN and the ranked list meaningless).
static bool ValidWeight(double value) { return value >= 0.0 && value <= 1.0; }

// A bad id is reported before a bad weight, and in both cases the stored value stays as it was.
tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::SetValue(tag_QIMS_FeatureID id, double value) {
  if (!ValidFeatureId(id) || id >= size) return QIMS_ERR_DATA;
  if (!ValidWeight(value)) return QIMS_ERR_WEIGHT;
  values[id] = value;
  return QIMS_OK;
}

// An id out of range reads as 0.0, which a caller cannot tell from a weight that is really zero.
double QIMS_CFeatureWeights::GetValue(tag_QIMS_FeatureID id) const {
  if (!ValidFeatureId(id) || id >= size) return 0.0;
  return values[id];
}

// Keeps at most 127 units so that the terminating NUL fits into the 128; a null text gives an
// empty name.
void QIMS_CFeatureWeights::SetFeelingName(const uint16_t* text) {
  int i = 0;
  if (text)
    for (; i < 127 && text[i]; ++i) name[i] = text[i];
  name[i] = 0;
}

uint32_t QIMS_CFeatureWeights::GetWriteSize() const { return (uint32_t)kQimsWeightsHeaderSize + 8u * (uint32_t)size; }

tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::WriteMemory(void* buffer) const {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  WriteInt(p, size);
  WriteInt(p + 4, kQimsWeightsHeaderSize);
  // The name and its NUL; the units after it stay as they were.
  int i = 0;
  // The test comes after the copy so that the NUL itself is written, and an empty name still
  // writes one unit.
  do {
    memcpy(p + 8 + 2 * i, &name[i], 2);
  } while (name[i++] && i < 128);
  memcpy(p + kQimsWeightsHeaderSize, values, sizeof(double) * size);
  return QIMS_OK;
}

// Name and weights are first read into locals and checked, so a rejected block changes nothing. A
// block with three weights sets indices 0 to 2 and leaves the rest as they were.
tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::ReadMemory(const void* block) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const int32_t n = ReadInt(p);
  if (n < 1 || n > kQimsFeatureCount || ReadInt(p + 4) != kQimsWeightsHeaderSize) return QIMS_ERR_DATA;
  // The array starts zeroed and the loop stops at 127 units, so the name ends in a NUL even if the
  // stored one does not.
  uint16_t newName[128] = {};
  for (int i = 0; i < 127; ++i) {
    memcpy(&newName[i], p + 8 + 2 * i, 2);
    if (!newName[i]) break;
  }
  double newValues[kQimsFeatureCount];
  memcpy(newValues, p + kQimsWeightsHeaderSize, sizeof(double) * n);
  for (int32_t i = 0; i < n; ++i)
    if (!ValidWeight(newValues[i])) return QIMS_ERR_WEIGHT;
  memcpy(name, newName, sizeof name);
  for (int32_t i = 0; i < n; ++i) SetValue((tag_QIMS_FeatureID)i, newValues[i]);
  return QIMS_OK;
}

// Reports that learning is not implemented, whatever the arguments, and leaves the weights alone.
tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::LearnWeights(const tag_QIMS_FEELING_LEARNING_DATUM*, int) {
  return QIMS_ERR_NOTIMPL;
}

tag_QIMS_ERROR_CODE QIMS_CFeatureWeights::ValidateWeights(const tag_QIMS_FEELING_LEARNING_DATUM*, double) {
  return QIMS_ERR_NOTIMPL;
}
