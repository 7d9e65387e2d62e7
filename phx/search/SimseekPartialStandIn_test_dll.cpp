// A library that offers seven of the eight functions the similar search binds (the score of
// one feature, which the search never calls, is missing): a library of another version.
#include <windows.h>

#include <cstdint>

extern "C" {
void* WINAPI PartialSetCreate() { return nullptr; }
int32_t WINAPI PartialSetCalc(void*, const void*, const void*) { return 1; }
int32_t WINAPI PartialSetDelete(void*) { return 0; }
void* WINAPI PartialWeightsCreate() { return nullptr; }
int32_t WINAPI PartialWeightsSetValue(void*, int32_t, double) { return 0; }
int32_t WINAPI PartialSetGetScore(void*, void*, void*, double*) { return 4; }
int32_t WINAPI PartialWeightsDelete(void*) { return 0; }
}
