// Objects with run-time classes: each class that takes part names itself, its base and,
// when it can be made by name, a maker. A program asks an object for its class, tests
// kinship with IsKindOf, and creates a registered class from its name alone (the documents
// and engines are found that way). Also the document base without views.
#pragma once
#include <windows.h>

class CObject;
class CArchive;
class CView;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // registration chain

  // A new object of this class, or null when the class cannot be made by name.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // The registered class of that name (compared byte for byte), or null.
  static const CRuntimeClass* FromName(const char* name);
  static CObject* CreateObject(const char* name);
};

// Puts a class on the registration chain at start-up.
struct CRuntimeClassRegistrar {
  explicit CRuntimeClassRegistrar(CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() {}
  virtual const CRuntimeClass* GetRuntimeClass() const;
  // Objects of this library keep nothing in archives.
  virtual void Serialize(CArchive&) {}
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static CRuntimeClass classCObject;

 protected:
  CObject() {}
};

#define DOCVIEW_RUNTIME_CLASS(name) (&name::class##name)

// In the class body: the run-time class and, with DYNCREATE, the maker.
#define DOCVIEW_DECLARE_DYNAMIC(name) \
 public:                              \
  static CRuntimeClass class##name;   \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DOCVIEW_DECLARE_DYNCREATE(name) \
  DOCVIEW_DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define DOCVIEW_IMPLEMENT_RUNTIME(name, base, maker)                                         \
  CRuntimeClass name::class##name = {#name, (int)sizeof(name), maker,                       \
                                     DOCVIEW_RUNTIME_CLASS(base), nullptr};                 \
  static CRuntimeClassRegistrar registrar##name(&name::class##name);                        \
  const CRuntimeClass* name::GetRuntimeClass() const { return DOCVIEW_RUNTIME_CLASS(name); }

#define DOCVIEW_IMPLEMENT_DYNAMIC(name, base) DOCVIEW_IMPLEMENT_RUNTIME(name, base, nullptr)

#define DOCVIEW_IMPLEMENT_DYNCREATE(name, base)    \
  CObject* name::CreateObject() { return new name; } \
  DOCVIEW_IMPLEMENT_RUNTIME(name, base, name::CreateObject)

// A document without views, frames or templates: the modified flag and the start of a new
// document. Its command routing is empty: nothing is routed to it.
class CDocument : public CObject {
  DOCVIEW_DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() {}
  ~CDocument() override {}
  virtual BOOL OnNewDocument();
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  BOOL IsModified() const { return m_bModified; }

 private:
  BOOL m_bModified = FALSE;
};
