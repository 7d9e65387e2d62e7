// The lists and arrays are templates in CObList.h; this file gives the library one
// translation unit of them so that their instantiations are checked when it builds.
#include "platform/classlib/docview/CObList.h"

template class CTypedPtrListBase<CObject*>;
template class CTypedPtrListBase<CString>;
template class CArray<unsigned long, unsigned long>;
