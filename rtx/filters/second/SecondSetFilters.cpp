/*
 * Turns a filter id into a newly constructed filter through one switch, passing the same target
 * picture, palette and backup pointers on to whichever constructor is chosen. The test program
 * registers this function with the filter table and then creates its filters through that table,
 * working with the common FilterClass pointer. The object comes from new, so whoever receives it
 * has to see to its release; the tests do this with DeleteFilter.
 */
#include "rtx/filters/second/SecondSetFilters.h"

#include "rtx/filters/second/AutoBrightness.h"
#include "rtx/filters/second/ChannelConvert.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/ColorVariation.h"
#include "rtx/filters/second/CrossStreaks.h"
#include "rtx/filters/second/Displacement.h"
#include "rtx/filters/second/EdgeDecoration.h"
#include "rtx/filters/second/Kaleido.h"
#include "rtx/filters/second/Emboss.h"
#include "rtx/filters/second/OneColorAdjust.h"
#include "rtx/filters/second/SimilarColorAdjust.h"
#include "rtx/filters/second/Ripple.h"
#include "rtx/filters/second/Scroll.h"
#include "rtx/filters/second/ShapeFrame.h"
#include "rtx/filters/second/Texturize.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/filters/second/Woodcut.h"

FilterClass* MakeSecondSetFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterColorAdjust: return new ColorAdjust(target, palette, backup);
    case kFilterAutoBrightness: return new AutoBrightness(target, palette, backup);
    case kFilterWhiteBalance: return new WhiteBalance(target, palette, backup);
    case kFilterScroll: return new Scroll(target, palette, backup);
    case kFilterEmboss: return new DecoBoko(target, palette, backup);
    case kFilterChannelOff: return new ChanelOff(target, palette, backup);
    case kFilterChannelConvert: return new TransHSV(target, palette, backup);
    case kFilterToneCurve: return new ToneCurve(target, palette, backup);
    case kFilterColorVariation: return new ColorVariation(target, palette, backup);
    case kFilterOneColor: return new OneColorAdjust(target, palette, backup);
    case kFilterSimilarColor: return new SimilarColorAdjust(target, palette, backup);
    case kFilterWoodcut: return new DizaConvert(target, palette, backup);
    case kFilterRipple: return new Wave(target, palette, backup);
    case kFilterEdgeDecoration: return new EdgeDecrateter(target, palette, backup);
    case kFilterCross: return new Cross(target, palette, backup);
    case kFilterDisplace: return new ReplaceFilter(target, palette, backup);
    case kFilterTexturize: return new Texturize(target, palette, backup);
    // One class serves two ids: the last argument is true for the photo cutout and false for
    // framing, so the flag and not the type tells them apart.
    case kFilterPhotoCutout: return new ShapeFrame(target, palette, backup, true);
    case kFilterFraming: return new ShapeFrame(target, palette, backup, false);
    case kFilterKaleido: return new Kaleido(target, palette, backup);
    // Nothing is constructed here, so a caller has to test the result before using it.
    default: return nullptr;
  }
}
