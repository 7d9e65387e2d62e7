// The flat standard-call functions: each forwards to the member of the same name with the
// object as its first argument.
#include "simseek/QimsImage.h"

extern "C" {

// Exposes the exported classes as plain functions over object pointers, so a caller needs no C++
// class layout. Create hands out an object that goes back through the matching Delete. Between the
// two, the other calls dereference the object pointer without testing it, so it must not be null.
// No state is kept here, and the members' result codes pass through unchanged as int32 values.
QIMS_CFeatureSet* WINAPI QIMS_FeatureSet_Create() { return QIMS_CFeatureSet::Create(); }
int32_t WINAPI QIMS_FeatureSet_Delete(QIMS_CFeatureSet* set) { return QIMS_CFeatureSet::Delete(set); }
uint32_t WINAPI QIMS_FeatureSet_GetWriteSize(QIMS_CFeatureSet* set) { return set->GetWriteSize(); }
int32_t WINAPI QIMS_FeatureSet_WriteMemory(QIMS_CFeatureSet* set, void* buffer) { return set->WriteMemory(buffer); }
int32_t WINAPI QIMS_FeatureSet_ReadMemory(QIMS_CFeatureSet* set, const void* block) { return set->ReadMemory(block); }
int32_t WINAPI QIMS_FeatureSet_CalcValueByBMD(QIMS_CFeatureSet* set, LibraryBitmap* bitmap) {
  return set->CalcValueByBMD(bitmap);
}
int32_t WINAPI QIMS_FeatureSet_CalcValueByDIB(QIMS_CFeatureSet* set, const BITMAPINFO* header, const void* bits) {
  return set->CalcValueByDIB(header, bits);
}
int32_t WINAPI QIMS_FeatureSet_GetScore(QIMS_CFeatureSet* set, QIMS_CFeatureSet* other, QIMS_CFeatureWeights* weights,
                                        double* out) {
  // The member takes references, so other and weights must both point at live objects; out travels
  // on as a pointer.
  return set->GetScore(*other, *weights, out);
}
int32_t WINAPI QIMS_FeatureSet_GetSingleScore(QIMS_CFeatureSet* set, QIMS_CFeatureSet* other, int32_t id,
                                              double* out) {
  // The cast does not check the range. An id such as 5 or -1 reaches the member as it is, and the
  // member answers it with code 4.
  return set->GetSingleScore(*other, (tag_QIMS_FeatureID)id, out);
}
QIMS_CFeatureWeights* WINAPI QIMS_FeatureWeights_Create() { return QIMS_CFeatureWeights::Create(); }
int32_t WINAPI QIMS_FeatureWeights_Delete(QIMS_CFeatureWeights* weights) { return QIMS_CFeatureWeights::Delete(weights); }
uint32_t WINAPI QIMS_FeatureWeights_GetWriteSize(QIMS_CFeatureWeights* weights) { return weights->GetWriteSize(); }
int32_t WINAPI QIMS_FeatureWeights_WriteMemory(QIMS_CFeatureWeights* weights, void* buffer) {
  return weights->WriteMemory(buffer);
}
int32_t WINAPI QIMS_FeatureWeights_ReadMemory(QIMS_CFeatureWeights* weights, const void* block) {
  return weights->ReadMemory(block);
}
int32_t WINAPI QIMS_FeatureWeights_GetSize(QIMS_CFeatureWeights* weights) { return weights->GetSize(); }
int32_t WINAPI QIMS_FeatureWeights_SetValue(QIMS_CFeatureWeights* weights, int32_t id, double value) {
  return weights->SetValue((tag_QIMS_FeatureID)id, value);
}
double WINAPI QIMS_FeatureWeights_GetValue(QIMS_CFeatureWeights* weights, int32_t id) {
  return weights->GetValue((tag_QIMS_FeatureID)id);
}

}  // extern "C"
