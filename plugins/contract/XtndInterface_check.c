/* Compiles the plug-in contract as plain C on every target, so its layout checks run in
 * the 32-bit build too. */
#include "plugins/contract/XtndInterface.h"

int XtndInterfaceRequestSize(void) { return (int)sizeof(XTNDRequest); }
