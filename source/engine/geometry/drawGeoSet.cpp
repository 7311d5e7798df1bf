// Drawing of a vertex set, one material layer at a time: vertex buffers, display lists or client arrays.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoGL.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"

namespace {
// The log reports this name and these numbers as the place of an error; they don't follow the
// lines of this code.
constexpr const char* DRAW_SOURCE_FILE = "TriMesh_ogl";
constexpr int NO_VERTEX_DATA_LINE = 728;
constexpr int NO_NORMAL_ARRAY_LINE = 731;
constexpr int NO_SKIN_VERTEX_DATA_LINE = 327;
constexpr int NO_SKIN_NORMAL_ARRAY_LINE = 330;

constexpr int KEY_STRIP_COLOURS = 'A';
constexpr int KEY_ENVMAP_DEBUG = 'Q';
constexpr int STRIP_COLOUR_STEP = 40;
constexpr float ENVMAP_SCALE = 0.49f;
constexpr float ENVMAP_CENTRE = 0.5f;

// Position and normal are interleaved as six floats, so the normal starts 12 bytes into each
// vertex.
constexpr int32_t BYTES_PER_POSITION_NORMAL = 24;
constexpr int32_t NORMAL_OFFSET = 12;
constexpr int32_t BYTES_PER_COLOUR = 4;
constexpr int32_t BYTES_PER_TEXCOORD = 8;
constexpr int32_t BYTES_PER_INDEX = 2;

// While a buffer is bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* bufferOffset(int64_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// The component * 255 truncated, low 8 bits kept; values no integer holds give 0.
uint8_t packColourByte(float component) {
  float v = component * 255;
  // Written as a negated test so that NaN, which fails every comparison, is caught as well;
  // converting such values to an integer is undefined. In range, 0.5 gives 127.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return uint8_t(int32_t(v) & 0xFF);
}

// The drawing methods enable normals and colours only when they have them and don't switch them
// off otherwise, so each draw must end here or the next one could read a stale array.
void disableClientArrays() {
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

bool isSkin(const eModifier* modifier) {
  return modifier && modifier->isKindOf(&eClassTable::record(eClassRow::ePhyTriMesh));
}
}  // namespace

// The GL names live as long as the last shared pointer to this object. A zero name was never
// generated, and abandoned objects are not deleted.
eGeoSetBuffers::~eGeoSetBuffers() {
  if (glObjectsAbandoned) return;
  if (vertexBuffer) glDeleteBuffersARB(1, &vertexBuffer);
  if (indexBuffer) glDeleteBuffersARB(1, &indexBuffer);
}

// A vertex buffer takes precedence, then a display list, then client arrays. The strip colours
// show only through client arrays, since the buffer path isn't told about them.
void eGeoSet::draw(eDrawContext& ctx, int layer) {
  if (m_vertexCount <= 0) return;
  bool listAllowed = m_displayListBase != 0 && layer >= 0 && layer < m_displayListCount;
  if (layer >= 0 && layer < m_texCoordSetCount && m_texGenModes[layer] == TEXGEN_ENVMAP) {
    computeEnvMapTexCoords(ctx, layer);
    // These coordinates depend on the node and the observer, so a compiled list would show old
    // ones.
    listAllowed = false;
  }
  // True on the third of every four presses: counts 3, 7, 11 and so on.
  bool debug = (getKeyPressCount(KEY_STRIP_COLOURS) & 3) == 3;
  if (debug) {
    glPushAttrib(GL_LIGHTING_BIT | GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    listAllowed = false;
  }
  if (vertexBuffer())
    drawVBO(layer);
  else if (listAllowed)
    glCallList(m_displayListBase + uint32_t(m_currentSlot * m_displayListCount + layer));
  else
    drawArrays(layer, debug);
  if (debug) glPopAttrib();
}

void eGeoSet::drawArrays(int layer, bool stripColours) {
  const e3fXArray* p = positions();
  // Arrays shorter than the vertex count are not handed to GL, which would read past their end.
  // Without positions nothing is drawn; the other arrays are just left out.
  if (!p || p->count() < m_vertexCount) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  // These are addresses in client memory, so no array buffer may be bound here; the buffer methods
  // unbind theirs before returning.
  glVertexPointer(4, GL_FLOAT, 0, p->data());
  const eTexCoordArray* uv = layer >= 0 && layer < m_texCoordSetCount ? m_texCoords[layer].get() : nullptr;
  if (uv && uv->count() >= m_vertexCount) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, uv->data());
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  const e3fXArray* n = normals();
  if (n && n->count() >= m_vertexCount) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, int(sizeof(ePoint4)), n->data());
  }
  // An enabled colour array would override the colour set for each strip.
  if (m_colours && m_colours->count() >= m_vertexCount && !stripColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, m_colours->data());
  }
  const uint16_t* index = m_indices ? m_indices->data() : nullptr;
  int32_t entries = entryCount();
  if (m_strips) {
    int32_t s = 0;
    for (int32_t i = 0; i < m_strips->count(); ++i) {
      int32_t length = (*m_strips)[i];
      // Strips lie one after another, with s the start of the current one. A length beyond the
      // remaining entries ends the drawing: with 8 entries, lengths 5 and 4 draw only the first
      // strip.
      if (length > entries - s) break;
      if (stripColours) {
        // Strip 7 gets 280 % 256 = 24, so its colour is (24, 64, 104) out of 255.
        int c = (STRIP_COLOUR_STEP * i) % 256;
        glColor3f(float(c) / 255, float((c + STRIP_COLOUR_STEP) % 256) / 255,
                  float((c + 2 * STRIP_COLOUR_STEP) % 256) / 255);
      }
      if (index)
        glDrawElements(GL_TRIANGLE_STRIP, length, GL_UNSIGNED_SHORT, index + s);
      else
        glDrawArrays(GL_TRIANGLE_STRIP, s, length);
      s += length;
    }
  } else if (index) {
    glDrawElements(GL_TRIANGLES, entries, GL_UNSIGNED_SHORT, index);
  } else {
    glDrawArrays(GL_TRIANGLES, 0, m_vertexCount);
  }
  disableClientArrays();
}

// Draws from the uploaded copy and relies on the offsets and counts stored with it, because the
// client colours and texture coordinates are released after the upload. The missing-data errors
// are only logged; drawing goes on.
void eGeoSet::drawVBO(int layer) {
  if (!m_buffers || !m_buffers->vertexBuffer) return;
  if (!(m_flags & HAS_POSITIONS)) {
    eLogf_SetLocation(DRAW_SOURCE_FILE, NO_VERTEX_DATA_LINE);
    eLogf_Error("No vertex data at eGeoSet::drawVBO");
  }
  if (!(m_flags & HAS_NORMALS)) {
    eLogf_SetLocation(DRAW_SOURCE_FILE, NO_NORMAL_ARRAY_LINE);
    eLogf_Error("No normal arary at eGeoSet::drawVBO");
  }
  const eGeoSetBuffers& b = *m_buffers;
  // Must precede the pointer calls: each of them records the buffer bound at that moment.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, b.vertexBuffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, BYTES_PER_POSITION_NORMAL, bufferOffset(0));
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, BYTES_PER_POSITION_NORMAL, bufferOffset(b.normalOffset));
  if (layer >= 0 && layer < b.texCoordSetsUploaded) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, bufferOffset(b.texCoordOffsets[layer]));
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (b.coloursUploaded) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, bufferOffset(b.colourOffset));
  }
  int32_t entries = entryCount();
  bool indexed = b.indexBuffer != 0 && m_indices;
  if (indexed) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, b.indexBuffer);
  if (m_strips) {
    int32_t s = 0;
    for (int32_t i = 0; i < m_strips->count(); ++i) {
      int32_t length = (*m_strips)[i];
      if (length > entries - s) break;
      // Offsets count bytes, so a strip starting at entry 10 begins at byte 20.
      if (indexed)
        glDrawElements(GL_TRIANGLE_STRIP, length, GL_UNSIGNED_SHORT, bufferOffset(int64_t(BYTES_PER_INDEX) * s));
      else
        glDrawArrays(GL_TRIANGLE_STRIP, s, length);
      s += length;
    }
  } else if (indexed) {
    glDrawElements(GL_TRIANGLES, entries, GL_UNSIGNED_SHORT, bufferOffset(0));
  } else {
    glDrawArrays(GL_TRIANGLES, 0, m_vertexCount);
  }
  // A buffer left bound would make GL take the client addresses in drawArrays for offsets.
  if (indexed) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  disableClientArrays();
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// Returns true only when new buffers were made and adopted. Existing buffers, missing or short
// positions or normals, too large a size or a failed upload all give false and leave the set as it
// was.
bool eGeoSet::createVertexBuffers(eTriMesh*, eModifier*) {
  if (m_buffers && m_buffers->vertexBuffer) return false;
  const e3fXArray* p = positions();
  const e3fXArray* n = normals();
  int32_t vc = m_vertexCount;
  if (vc <= 0 || !p || !n || p->count() < vc || n->count() < vc) return false;
  bool colours = (m_flags & HAS_COLOURS) && m_colours && m_colours->count() >= vc;
  int texSets = 0;
  // Counting stops at the first missing or short set, so the uploaded sets are the layers below
  // one number, which is all drawVBO compares with.
  if (m_flags & HAS_TEXCOORDS)
    while (texSets < m_texCoordSetCount && m_texCoords[texSets] && m_texCoords[texSets]->count() >= vc) ++texSets;

  auto buffers = std::make_shared<eGeoSetBuffers>();
  // The blocks follow one another. With 100 vertices, colours and two texture sets, positions and
  // normals take 2400 bytes, colours start at 2400, the texture sets at 2800 and 3600, and the
  // total is 4400.
  int64_t size = int64_t(BYTES_PER_POSITION_NORMAL) * vc;
  buffers->normalOffset = NORMAL_OFFSET;
  buffers->colourOffset = int32_t(size);
  if (colours) size += int64_t(BYTES_PER_COLOUR) * vc;
  for (int i = 0; i < texSets; ++i) {
    buffers->texCoordOffsets[i] = int32_t(size);
    size += int64_t(BYTES_PER_TEXCOORD) * vc;
  }
  // The offsets are 32-bit, so a larger total is refused before any of them is used.
  if (size > INT32_MAX) return false;
  auto* staging = static_cast<uint8_t*>(std::malloc(size_t(size)));
  if (!staging) memAllocFailed(size_t(size));
  float* pn = reinterpret_cast<float*>(staging);
  for (int32_t v = 0; v < vc; ++v) {
    const ePoint4& q = (*p)[v];
    const ePoint4& m = (*n)[v];
    float interleaved[6] = {q.x, q.y, q.z, m.x, m.y, m.z};
    std::memcpy(pn + 6 * v, interleaved, sizeof(interleaved));
  }
  if (colours) {
    uint8_t* c = staging + buffers->colourOffset;
    for (int32_t v = 0; v < vc; ++v) {
      const ePoint4& k = (*m_colours)[v];
      c[4 * v] = packColourByte(k.x);
      c[4 * v + 1] = packColourByte(k.y);
      c[4 * v + 2] = packColourByte(k.z);
      c[4 * v + 3] = packColourByte(k.w);
    }
  }
  for (int i = 0; i < texSets; ++i)
    std::memcpy(staging + buffers->texCoordOffsets[i], m_texCoords[i]->data(), size_t(BYTES_PER_TEXCOORD) * vc);

  glGenBuffersARB(1, &buffers->vertexBuffer);
  if (m_indices) glGenBuffersARB(1, &buffers->indexBuffer);
  GLint stored = 0;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers->vertexBuffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(size), staging, GL_STATIC_DRAW_ARB);
  // The buffer's size is read back because a failed upload reports nothing here. On a mismatch the
  // return drops the only pointer to the new object, whose destructor deletes the GL names.
  glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &stored);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  std::free(staging);
  if (stored != size) return false;
  if (m_indices) {
    int64_t indexBytes = int64_t(BYTES_PER_INDEX) * m_indices->count();
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers->indexBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(indexBytes), m_indices->data(), GL_STATIC_DRAW_ARB);
    stored = 0;
    glGetBufferParameterivARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &stored);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    if (stored != indexBytes) return false;
  }
  buffers->coloursUploaded = colours;
  buffers->texCoordSetsUploaded = texSets;
  // Adopted only after both uploads have passed, so draw never meets a half-filled buffer.
  m_buffers = buffers;
  // The client copies are released, yet the set still has colours and texture coordinates, now in
  // the buffer. The flags are set after the release so that they hold whatever it did to them.
  // Positions, normals and indices stay in memory.
  if (colours) {
    setColorArray(nullptr);
    m_flags |= HAS_COLOURS;
  }
  if (texSets > 0) {
    for (int i = 0; i < m_texCoordSetCount; ++i) m_texCoords[i].release();
    m_flags |= HAS_TEXCOORDS;
  }
  return true;
}

// Prepares the faster drawing path. A skin may get vertex buffers, a set without a modifier gets
// display lists, and any other modifier gets neither, so its set is drawn from client arrays.
void eGeoSet::createDisplayLists(eTriMesh* mesh, eModifier* modifier) {
  if (isSkin(modifier)) {
    const char* name = mesh ? mesh->name().c_str() : "";
    if (!(m_flags & HAS_POSITIONS)) {
      eLogf_SetLocation(DRAW_SOURCE_FILE, NO_SKIN_VERTEX_DATA_LINE);
      eLogf_Error("No vertex data in '%s'", name);
    }
    if (!(m_flags & HAS_NORMALS)) {
      eLogf_SetLocation(DRAW_SOURCE_FILE, NO_SKIN_NORMAL_ARRAY_LINE);
      eLogf_Error("No normal array in '%s'", name);
    }
    if (vboAvailable) {
      if (vertexBuffer()) return;
      bool envMapped = false;
      // One environment-mapped layer rules out buffers, as its coordinates are recomputed at each
      // draw and an uploaded copy would stay fixed.
      for (int i = 0; i < m_texCoordSetCount; ++i) envMapped |= m_texGenModes[i] == TEXGEN_ENVMAP;
      if (!envMapped && createVertexBuffers(mesh, modifier)) return;
    }
  }
  if (m_displayListBase || modifier) return;
  int n = displayListCount();
  uint32_t base = glGenLists(n);
  // Zero means that no lists could be made; the set then keeps drawing from client arrays.
  if (!base) return;
  eDrawContext* ctx = eDrawContext::global();
  for (int i = 0; i < n; ++i) {
    // Set before the list is opened, so that the material's GL calls aren't compiled into it.
    if (mesh && ctx) ctx->setMaterial(mesh->material(), i);
    glNewList(base + uint32_t(i), GL_COMPILE);
    drawArrays(i, false);
    glEndList();
  }
  m_displayListBase = base;
  m_displayListCount = n;
}

// Also gives up this set's share of the vertex buffers. The base returns to zero even when the
// lists were abandoned, so draw can't call them and new ones can be made.
void eGeoSet::deleteDisplayLists() {
  if (m_displayListBase && !glObjectsAbandoned) glDeleteLists(m_displayListBase, m_displayListCount);
  m_displayListBase = 0;
  m_displayListCount = 0;
  m_buffers.reset();
}

// Turns each normal by the node's rotation and the inverse of the camera's, then uses x and y as
// texture coordinates. Without enough normals the old coordinates stay.
void eGeoSet::computeEnvMapTexCoords(eDrawContext& ctx, int layer) {
  if (layer < 0 || layer >= MAX_TEXCOORD_SETS) return;
  const e3fXArray* n = normals();
  if (!n || n->count() < m_vertexCount) return;
  if (!m_texCoords[layer] || m_texCoords[layer]->count() < m_vertexCount) cowResize(m_texCoords[layer], m_vertexCount);
  eQuat node = ctx.currentTransform ? ctx.currentTransform->world().rot : eQuat::identity();
  eQuat camera = ctx.observer ? ctx.observer->world().rot : eQuat::identity();
  eMatrix4 r;
  // Transposing a rotation matrix inverts it, as conjugating does for a unit quaternion: the two
  // branches build the rotation by matrices or by quaternions.
  if (isKeyToggled(KEY_ENVMAP_DEBUG)) {
    eMatrix4 cameraRotation;
    cameraRotation.setRotation(camera).transpose();
    eMatrix4 nodeRotation;
    nodeRotation.setRotation(node);
    r = eMatrix4::multiply(cameraRotation, nodeRotation);
  } else {
    eQuat q;
    q.setProduct(node, quatConjugate(camera));
    r.setRotation(q);
  }
  ePoint2* uv = m_texCoords[layer]->data();
  for (int32_t v = 0; v < m_vertexCount; ++v) {
    const ePoint4& k = (*n)[v];
    ePoint3 t = r.rotateVector(ePoint3{k.x, k.y, k.z});
    // For unit normals the components -1, 0 and 1 map to 0.01, 0.5 and 0.99, just inside the
    // picture's edges.
    uv[v] = ePoint2{ENVMAP_SCALE * t.x + ENVMAP_CENTRE, ENVMAP_SCALE * t.y + ENVMAP_CENTRE};
  }
}
