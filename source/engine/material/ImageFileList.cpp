/*
 * Turns a text file of image names into a sequence of materials and picks one of them by time.
 * Loading fetches each bitmap through the resource storage, wraps it in a material and appends
 * that to m_frames, which the time lookup then only reads. One unit of time is one frame, and the
 * sequence repeats.
 */
#include "engine/material/ImageFileList.h"

#include <cmath>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/geometry/Geometry.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"

E_IMPLEMENT_TABLE_CLASS(eIfl, eIfl, &defaultClassHandler)

void readImageList(const eString& listPath, eArray<eString>& lines, eString& folder) {
  readLinesFromFile(lines, listPath.c_str());
  if (lines.count() == 0) eFatal("%s: list is empty.", listPath.c_str());
  // The folder keeps its separator, so names can be appended directly: "sky/day.ifl" gives "sky/",
  // and a bare file name gives an empty folder.
  int end = listPath.length();
  while (end > 0 && listPath[end - 1] != '\\' && listPath[end - 1] != '/') --end;
  folder = listPath.left(end);
}

eIfl::eIfl() = default;

eIfl::~eIfl() { m_frames.freeStorage(); }

void eIfl::load(const eString& listPath, int blendMode, bool alphaTest) {
  eArray<eString> lines;
  eString folder;
  readImageList(listPath, lines, folder);
  for (const eString& line : lines) {
    eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(folder + line, &loadBitmapResource);
    eRefPtr<eMaterial> material(new eMaterial(new eTexture(bitmap.get())));
    // The old blend bits are cleared first, as the new mode is merged in with an or.
    uint8_t flags = uint8_t(material->flags() & ~eMaterial::BLEND_MASK);
    flags |= uint8_t((blendMode << eMaterial::BLEND_SHIFT) & eMaterial::BLEND_MASK);
    material->setFlags(flags);
    material->setAlphaTest(alphaTest);
    material->setTwoSided(true);
    m_frames.append(material);
    material->uploadTextures();
  }
}

eMaterial* eIfl::getMaterialAt(float time) const {
  const int n = m_frames.count();
  if (n == 0) return nullptr;
  // Negative, infinite and undefined times show frame 0; fmod keeps times beyond the int range defined.
  const int frame = time > 0 && std::isfinite(time) ? int(std::fmod(std::floor(double(time)), double(n))) : 0;
  // With 4 frames, time 9.7 floors to 9 and shows frame 1.
  return m_frames[frame].get();
}

void eIfl::applyFrameMaterial(eGeometry* geometry, float time) const {
  // An empty list leaves the geometry's material as it is.
  if (eMaterial* material = getMaterialAt(time)) geometry->setMaterial(material);
}
