/*
 * By default, remapping does nothing; modifiers holding per-vertex copies override it.
 */
#include "engine/geometry/Modifier.h"

#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_ABSTRACT(eModifier, eModifier, &defaultClassHandler)

void eModifier::remapVertices(const eGeoArray<uint16_t>*) {}
