#include "engine/physics/invokeOdeWorldStep.h"

#include <cstdio>

#include "core/platform/Log.h"
#include "engine/physics/OdeWorld.h"

namespace {
alignas(ODE_MEM_ALIGNMENT) unsigned char s_buffer[ODE_MEM_BUFFER_SIZE];
unsigned char* s_start = nullptr;
unsigned char* s_end = nullptr;
unsigned char* s_bump = nullptr;
unsigned char* s_highWater = nullptr;

size_t roundUp(size_t size) { return (size + ODE_MEM_ALIGNMENT - 1) & ~size_t(ODE_MEM_ALIGNMENT - 1); }
}  // namespace

void odeScratchBegin() {
  if (!theOdeWorld.exists()) return;
  s_start = s_buffer;
  s_end = s_buffer + ODE_MEM_BUFFER_SIZE;
  s_bump = s_buffer;
}

void odeScratchEnd() { s_start = s_end = s_bump = nullptr; }

bool odeScratchIsOpen() { return s_start != nullptr; }

void* odeScratchAlloc(size_t size) {
  const size_t rounded = roundUp(size);
  if (!s_start || rounded > size_t(s_end - s_bump)) {
    eLogf_SetLocation("invokeOdeWorldStep", __LINE__);
    eLogf_Error("OdeMem: buffer overrun... ODE_MEM_BUFFER_SIZE=%i, sz=%i.", ODE_MEM_BUFFER_SIZE, int(rounded));
  }
  unsigned char* block = s_bump;
  s_bump += rounded;
  if (s_bump > s_highWater) s_highWater = s_bump;
  return block;
}

void odeScratchFree(void* block) {
  auto* p = static_cast<unsigned char*>(block);
  if (p && p < s_bump) s_bump = p;
}

void odeScratchShrink(void* block, size_t size, size_t smaller) {
  auto* p = static_cast<unsigned char*>(block);
  if (p && p + roundUp(size) == s_bump) s_bump = p + roundUp(smaller);
}

size_t odeScratchUsed() { return s_start ? size_t(s_bump - s_start) : 0; }

size_t odeScratchHighWater() { return s_highWater ? size_t(s_highWater - s_buffer) : 0; }

void invokeOdeWorldStep(float dt) {
  if (!theOdeWorld.exists()) return;
  if (!odeScratchIsOpen()) {
    printf("WARNING: no memory for invokeOdeWorldStep.\n");
    return;
  }
  const unsigned char* before = s_highWater;
  theOdeWorld.step(dt);
  if (s_highWater > before) printf("OdeMem: max = %i\n", int(s_highWater - s_start));
}
