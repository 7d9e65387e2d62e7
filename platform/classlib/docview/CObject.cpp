/*
 * Keeps the run-time class records on one linked chain, which static registrars fill during
 * start-up, and uses it to find and make classes by name. Kinship is a separate walk along the
 * base pointers. The start of a new document is here too.
 */
#include "platform/classlib/docview/CObject.h"

#include <cstring>

namespace {
// The head of the registration chain; a function-local static so that registrars of other
// files may run first.
CRuntimeClass*& ChainHead() {
  static CRuntimeClass* head = nullptr;
  return head;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), nullptr, nullptr,
                                       nullptr};
static CRuntimeClassRegistrar registrarCObject(&CObject::classCObject);

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

CRuntimeClassRegistrar::CRuntimeClassRegistrar(CRuntimeClass* cls) {
  // Goes in at the front, so of two classes with the same name FromName finds the one registered
  // later.
  cls->m_pNextClass = ChainHead();
  ChainHead() = cls;
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Starts at the class itself, so a class counts as derived from itself; a null base gives false.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  for (const CRuntimeClass* c = ChainHead(); c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* name) {
  const CRuntimeClass* c = FromName(name);
  return c ? c->CreateObject() : nullptr;
}

DOCVIEW_IMPLEMENT_DYNAMIC(CDocument, CObject)

BOOL CDocument::OnNewDocument() {
  SetModifiedFlag(FALSE);
  return TRUE;
}
