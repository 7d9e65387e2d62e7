// Simseek: picture features and likeness scores for the album program's similar search.
//
// A feature set describes a picture by five features; weights (five doubles under a
// feeling name) say how much each feature counts; a score is the weighted sum of the
// per-feature distances, 0 for identical pictures. Sets and weights serialise into caller
// memory as the two blocks below. The album program reaches the library only through the
// flat standard-call functions at the end of this header (bound by their decorated names);
// the classes are exported as well. Nothing throws across the library boundary: every
// failure is a code of tag_QIMS_ERROR_CODE.
#pragma once
#include <stdint.h>
#include <windows.h>

#ifdef SIMSEEK_BUILD
#define SIMSEEK_API __declspec(dllexport)
#else
#define SIMSEEK_API
#endif

enum tag_QIMS_ERROR_CODE : int32_t {
  QIMS_OK = 0,
  QIMS_ERR_CONVERT = 1,      // the picture could not be converted
  QIMS_ERR_MEMORY = 3,       // no memory for a picture representation
  QIMS_ERR_DATA = 4,         // bad block, failed feature, too few features, nothing to convert
  QIMS_ERR_WEIGHT = 5,       // a weight outside 0.0 to 1.0 (or not a number)
  QIMS_ERR_BITMAPLIB = 6,    // the bitmap library refused or is not there
  QIMS_ERR_NOTIMPL = -1,
};

enum tag_QIMS_FeatureID : int32_t {
  ColorContent = 0,
  RegionColorContent = 1,
  BrightnessContent = 2,
  BrightnessStructure = 3,
  ColorStructure = 4,
};
constexpr int kQimsFeatureCount = 5;

// The memory image of a feature set (little-endian): this head, then count int32 record
// sizes (8 + data length each), then count records {int32 kind, int32 length, bytes}.
#pragma pack(push, 1)
struct QimsFeatureBlockHead {
  int32_t count;
  int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(QimsFeatureBlockHead) == 8, "feature block head");
constexpr uint32_t kQimsFullFeatureBlockSize = 708;

// The memory image of weights; count doubles from offset 264 (five at most).
#pragma pack(push, 1)
struct QimsWeightsBlock {
  int32_t count;
  int32_t headerSize;     // always 264
  uint16_t name[128];     // UTF-16, NUL-terminated
  double weights[5];
};
#pragma pack(pop)
static_assert(sizeof(QimsWeightsBlock) == 304, "weights block");
static_assert(offsetof(QimsWeightsBlock, name) == 8 && offsetof(QimsWeightsBlock, weights) == 264,
              "weights block offsets");
constexpr int32_t kQimsWeightsHeaderSize = 264;

// The outside bitmap library's bitmap: the holder reads these three fields only.
struct LibraryBitmap;
constexpr int kLibraryBitmapWidthOffset = 16;
constexpr int kLibraryBitmapHeightOffset = 20;
constexpr int kLibraryBitmapDepthOffset = 32;

struct tag_QIMS_FEELING_LEARNING_DATUM;

class PlanarColorImage;
class QIMS_CImage;

// One feature of a set: its kind (0 while cleared), data length and owned data.
class SIMSEEK_API QimsFeature {
 public:
  QimsFeature() = default;
  ~QimsFeature();
  QimsFeature(const QimsFeature&) = delete;
  QimsFeature& operator=(const QimsFeature&) = delete;

  // Clears, then makes a zero-filled block of the kind's length and fills it from the
  // image (when given). False on failure (feature left cleared) or an unknown kind
  // (feature left as it was).
  bool Compute(int32_t kind, const PlanarColorImage* image);
  double Distance(const QimsFeature& other) const;
  void Clear();

  int32_t kind = 0;
  int32_t length = 0;
  uint8_t* data = nullptr;
};

class SIMSEEK_API QIMS_CFeatureSet {
 public:
  QIMS_CFeatureSet();
  ~QIMS_CFeatureSet();
  QIMS_CFeatureSet(const QIMS_CFeatureSet&) = delete;
  QIMS_CFeatureSet& operator=(const QIMS_CFeatureSet&) = delete;

  static QIMS_CFeatureSet* Create();
  static tag_QIMS_ERROR_CODE Delete(QIMS_CFeatureSet* set);
  uint32_t GetWriteSize() const;
  tag_QIMS_ERROR_CODE WriteMemory(void* buffer) const;
  tag_QIMS_ERROR_CODE ReadMemory(const void* block);
  tag_QIMS_ERROR_CODE CalcValueByDIB(const BITMAPINFO* header, const void* bits);
  tag_QIMS_ERROR_CODE CalcValueByBMD(LibraryBitmap* bitmap);
  tag_QIMS_ERROR_CODE CalcValueByTAKE(QIMS_CImage* image);
  tag_QIMS_ERROR_CODE GetScore(const QIMS_CFeatureSet& other, const class QIMS_CFeatureWeights& weights,
                               double* out) const;
  tag_QIMS_ERROR_CODE GetSingleScore(const QIMS_CFeatureSet& other, tag_QIMS_FeatureID id, double* out) const;

  int32_t count = kQimsFeatureCount;
  QimsFeature features[kQimsFeatureCount];

 private:
  tag_QIMS_ERROR_CODE ComputeFrom(PlanarColorImage& image);
};

class SIMSEEK_API QIMS_CFeatureWeights {
 public:
  QIMS_CFeatureWeights();
  QIMS_CFeatureWeights(const QIMS_CFeatureWeights& other);
  QIMS_CFeatureWeights& operator=(const QIMS_CFeatureWeights& other);
  ~QIMS_CFeatureWeights();

  static QIMS_CFeatureWeights* Create();
  static tag_QIMS_ERROR_CODE Delete(QIMS_CFeatureWeights* weights);
  int GetSize() const { return size; }
  tag_QIMS_ERROR_CODE SetValue(tag_QIMS_FeatureID id, double value);
  double GetValue(tag_QIMS_FeatureID id) const;
  void SetFeelingName(const uint16_t* name);
  const uint16_t* GetFeelingName() const { return name; }
  uint32_t GetWriteSize() const;
  tag_QIMS_ERROR_CODE WriteMemory(void* buffer) const;
  tag_QIMS_ERROR_CODE ReadMemory(const void* block);
  tag_QIMS_ERROR_CODE LearnWeights(const tag_QIMS_FEELING_LEARNING_DATUM* data, int count);
  tag_QIMS_ERROR_CODE ValidateWeights(const tag_QIMS_FEELING_LEARNING_DATUM* data, double limit);

  int32_t size = kQimsFeatureCount;
  uint16_t name[128] = {};
  double* values = nullptr;
};

// The flat functions the album program binds (standard call; exported under the decorated
// names "_QIMS_<Class>_<Member>@<argument bytes>").
extern "C" {
QIMS_CFeatureSet* WINAPI QIMS_FeatureSet_Create();
int32_t WINAPI QIMS_FeatureSet_Delete(QIMS_CFeatureSet* set);
uint32_t WINAPI QIMS_FeatureSet_GetWriteSize(QIMS_CFeatureSet* set);
int32_t WINAPI QIMS_FeatureSet_WriteMemory(QIMS_CFeatureSet* set, void* buffer);
int32_t WINAPI QIMS_FeatureSet_ReadMemory(QIMS_CFeatureSet* set, const void* block);
int32_t WINAPI QIMS_FeatureSet_CalcValueByBMD(QIMS_CFeatureSet* set, LibraryBitmap* bitmap);
int32_t WINAPI QIMS_FeatureSet_CalcValueByDIB(QIMS_CFeatureSet* set, const BITMAPINFO* header,
                                                          const void* bits);
int32_t WINAPI QIMS_FeatureSet_GetScore(QIMS_CFeatureSet* set, QIMS_CFeatureSet* other,
                                                    QIMS_CFeatureWeights* weights, double* out);
int32_t WINAPI QIMS_FeatureSet_GetSingleScore(QIMS_CFeatureSet* set, QIMS_CFeatureSet* other,
                                                          int32_t id, double* out);
QIMS_CFeatureWeights* WINAPI QIMS_FeatureWeights_Create();
int32_t WINAPI QIMS_FeatureWeights_Delete(QIMS_CFeatureWeights* weights);
uint32_t WINAPI QIMS_FeatureWeights_GetWriteSize(QIMS_CFeatureWeights* weights);
int32_t WINAPI QIMS_FeatureWeights_WriteMemory(QIMS_CFeatureWeights* weights, void* buffer);
int32_t WINAPI QIMS_FeatureWeights_ReadMemory(QIMS_CFeatureWeights* weights, const void* block);
int32_t WINAPI QIMS_FeatureWeights_GetSize(QIMS_CFeatureWeights* weights);
int32_t WINAPI QIMS_FeatureWeights_SetValue(QIMS_CFeatureWeights* weights, int32_t id, double value);
double WINAPI QIMS_FeatureWeights_GetValue(QIMS_CFeatureWeights* weights, int32_t id);
}
