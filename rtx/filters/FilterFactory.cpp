/*
 * Puts the makers of the filter sets in one ordered list and hands them to the filter table;
 * registering creates no filter, and a set's ids can be made only once its maker is listed.
 */
#include "rtx/filters/FilterFactory.h"

#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/cells/CellFilters.h"
#include "rtx/filters/custom/CustomMatrix.h"
#include "rtx/filters/deform/Distortion.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/effects/SimpleFilters.h"
#include "rtx/filters/noise/NoiseFilters.h"
#include "rtx/filters/second/SecondSetFilters.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/tones/ToneFilterSet.h"

namespace {

// Each set's maker answers null for ids it does not make.
const FilterMaker kFilterSets[] = {
    MakeSimpleFilter,
    MakeToneFilter,
    MakeBlurFilter,
    MakeSecondSetFilter,
    MakeCellFilter,
    MakeCustomFilter,
    MakeNoiseFilter,
    MakeDeformFilter,
    MakeText3DFilter,
};

}  // namespace

void RegisterBuiltInFilters() {
  // Makers go in list order, so if two sets answered for one id, the earlier would be asked first.
  for (FilterMaker make : kFilterSets) AddBuiltInFilterMaker(make);
}
