/*
 * Ties each element type of eGeoArray to its class table record and reads and writes references to
 * e3fXArray. Saving goes through the archive's general reference path, while loading decodes the
 * tag here so that a new array can be created as e3fXArray.
 */
#include "core/lang/GeoArray.h"

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"

namespace {
// Tags from 2 up name an object loaded earlier: tag 5 means reference 3.
enum ObjectTag : int32_t { TAG_NEW = 0, TAG_NULL = 1, TAG_FIRST_INDEX = 2 };
}

// Clamps the size, since the 64-bit byte count may not fit where size_t is narrower.
void eGeoArrayAllocFailed(uint64_t bytes) { memAllocFailed(bytes > SIZE_MAX ? SIZE_MAX : size_t(bytes)); }

#define E_GEO_ARRAY_CLASS(Element, Row)                                                                  \
  template <>                                                                                           \
  eTypeInfo* eGeoArray<Element>::staticTypeInfo() {                                                     \
    return &eClassTable::record(eClassRow::Row);                                                        \
  }                                                                                                     \
  static eClassBinder s_binder_##Row(eGeoArray<Element>::staticTypeInfo(), &eCreateInstance<eGeoArray<Element>>, \
                                     &defaultClassHandler);

E_GEO_ARRAY_CLASS(uint16_t, eGeoArray_ushort)
E_GEO_ARRAY_CLASS(ePoint2, eGeoArray_ePoint2)
E_GEO_ARRAY_CLASS(ePoint3, eGeoArray_ePoint3)
E_GEO_ARRAY_CLASS(ePoint4, eGeoArray_ePoint4)
E_GEO_ARRAY_CLASS(eABB, eGeoArray_eABB)
E_GEO_ARRAY_CLASS(ePhyVertex, eGeoArray_ePhyVertex)
E_GEO_ARRAY_CLASS(uint32_t, eGeoArray_uint)

E_IMPLEMENT_TABLE_CLASS(e3fXArray, e3fXArray, &defaultClassHandler)

void e3fXArray::serializeRef(Archive& ar, eRefPtr<e3fXArray>& ref) {
  if (!ar.isLoading()) {
    ar.serializeRef(ref);
    return;
  }
  // The old array is dropped before the tag is read, so a null tag can return without assigning
  // anything.
  ref.release();
  int32_t tag = TAG_NULL;
  ar.serializeInt(tag);
  if (tag == TAG_NULL) return;
  if (tag >= TAG_FIRST_INDEX) {
    auto* object = static_cast<eObject*>(ar.loadedReference(tag - TAG_FIRST_INDEX, Archive::RefKind::Object));
    // The stored index may lead to an object of another class, so the kind is checked before the
    // cast.
    if (!object->isKindOf<e3fXArray>())
      eFatal("%s: object of class %s where %s is expected.", ar.name(), object->getTypeInfo()->name,
             staticTypeInfo()->name);
    ref = static_cast<e3fXArray*>(object);
    return;
  }
  // Null and index tags have returned by now, so a negative tag is what stops here.
  if (tag != TAG_NEW) eFatal("%s: invalid object tag %i.", ar.name(), tag);
  // Read to move the archive past it; the value does not affect which class is created.
  uint32_t storedClass = 0;
  ar.serializeUInt(storedClass);
  ref = new e3fXArray;
  // Later index tags count on this entry, so a new array is registered even when it turns out
  // empty.
  ar.AddReference(ref.get());
  int32_t n = 0;
  ar.serializeCount(n, int32_t(sizeof(ePoint4)));
  if (n > 0) {
    ref->resize(n);
    ar.SerializeBytes(ref->data(), n * int32_t(sizeof(ePoint4)));
  }
}
