/*
 * Reads and writes a state's four colours, shininess and lit switch, compares two states for
 * merging and prints them as text. The archive version decides which fields the stream holds. On
 * loading, a field the stream lacks gets a fixed value, so no earlier content of the object
 * survives a load.
 */
#include "engine/material/MaterialState.h"

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eMaterialState, eMaterialState, &defaultClassHandler)

namespace {
const ePoint4 DEFAULT_COLOUR{0.5f, 0.5f, 0.5f, 1};

void serializeColour(Archive& ar, ePoint4& c) {
  ar.serializeFloat(c.x);
  ar.serializeFloat(c.y);
  ar.serializeFloat(c.z);
  ar.serializeFloat(c.w);
}

bool exactlyEqual(const ePoint4& a, const ePoint4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

bool isBlack(const ePoint4& c) {
  return std::fabs(c.x) < eMaterialState::BLACK_SPECULAR && std::fabs(c.y) < eMaterialState::BLACK_SPECULAR &&
         std::fabs(c.z) < eMaterialState::BLACK_SPECULAR;
}

void printColour(std::ostream& os, const char* label, const ePoint4& c) {
  os << label << "(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ")\n";
}
}  // namespace

eMaterialState::eMaterialState() { ++s_liveCount; }

eMaterialState::~eMaterialState() { --s_liveCount; }

void eMaterialState::serialize(Archive& ar) {
  serializeColour(ar, diffuse);
  serializeColour(ar, ambient);
  // The eight floats are read even when they are then replaced: they stand in the stream, and the
  // fields after them would otherwise be read from the wrong place.
  if (ar.isLoading() && ar.version() < VERSION_COLOURS) ambient = diffuse = DEFAULT_COLOUR;
  if (ar.version() >= VERSION_EMISSIVE_SPECULAR) {
    serializeColour(ar, emissive);
    serializeColour(ar, specular);
  } else if (ar.isLoading()) {
    // Alpha is 0 here but 1 in a newly constructed state, and equals compares the alpha of
    // emissive too.
    emissive = specular = ePoint4{0, 0, 0, 0};
  }
  if (ar.version() >= VERSION_SHININESS) ar.serializeFloat(shininess);
  else if (ar.isLoading()) shininess = 0;
  if (ar.version() >= VERSION_LIT) ar.serializeByte(m_lit);
  else if (ar.isLoading()) m_lit = 1;
}

// Ambient and diffuse take no part, so states that differ only in those count as equal.
bool eMaterialState::equals(const eMaterialState* other) const {
  if (!other) return false;
  if (!exactlyEqual(emissive, other->emissive) || m_lit != other->m_lit) return false;
  // Without a highlight the shininess has no effect and is not compared. Speculars (0.00005, 0, 0,
  // 1) and (0, 0, 0, 0) match even with shininess 10 and 80, since isBlack also leaves alpha out.
  if (isBlack(specular) && isBlack(other->specular)) return true;
  return exactlyEqual(specular, other->specular) && shininess == other->shininess;
}

eString eMaterialState::toString() const {
  return eString::format(
      "MS: 0x%08X: %sE:[%4.2f,%4.2f,%4.2f,%4.2f] A:[%4.2f,%4.2f,%4.2f,%4.2f] D:[%4.2f,%4.2f,%4.2f,%4.2f] "
      "S:[%4.2f,%4.2f,%4.2f,%4.2f]/%6.2f.",
      uint32_t(uintptr_t(this)), m_lit ? "[A3D]" : "[---]", emissive.x, emissive.y, emissive.z, emissive.w,
      ambient.x, ambient.y, ambient.z, ambient.w, diffuse.x, diffuse.y, diffuse.z, diffuse.w, specular.x,
      specular.y, specular.z, specular.w, shininess);
}

void eMaterialState::print(std::ostream& os) const {
  printColour(os, "material ambient:  ", ambient);
  printColour(os, "material diffuse:  ", diffuse);
  printColour(os, "material specular: ", specular);
  printColour(os, "material emissive: ", emissive);
  os << "material shinines: " << shininess << "\n";
}
