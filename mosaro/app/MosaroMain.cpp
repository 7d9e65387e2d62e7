// The composition program's one application object; the document face's entry runs it.
#include "mosaro/app/MosaroApp.h"

namespace {

mosaro::MosaroApp theApp;

}  // namespace
