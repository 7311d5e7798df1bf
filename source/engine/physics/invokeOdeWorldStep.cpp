#include "engine/physics/invokeOdeWorldStep.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/platform/Log.h"
#include "engine/physics/OdeWorld.h"

namespace {
alignas(ODE_MEM_ALIGNMENT) unsigned char s_buffer[ODE_MEM_BUFFER_SIZE];

// A block of scratch memory and the bytes of all blocks before it.
struct Block {
  unsigned char* start;
  size_t size;
  size_t before;
};

// Blocks are used in order: everything allocated after a mark lies after it in its block or in a later block.
std::vector<Block> s_blocks{Block{s_buffer, ODE_MEM_BUFFER_SIZE, 0}};
size_t s_current = 0;             // the block the bump pointer lies in
unsigned char* s_bump = nullptr;  // null while the window is closed
size_t s_highWater = 0;

size_t roundUp(size_t size) { return (size + ODE_MEM_ALIGNMENT - 1) & ~size_t(ODE_MEM_ALIGNMENT - 1); }

unsigned char* blockEnd(const Block& b) { return b.start + b.size; }

size_t capacity() { return s_blocks.back().before + s_blocks.back().size; }

[[noreturn]] void overrun(size_t rounded) {
  eLogf_SetLocation("invokeOdeWorldStep", __LINE__);
  eLogf_Error("OdeMem: buffer overrun... ODE_MEM_BUFFER_SIZE=%i, sz=%i.", ODE_MEM_BUFFER_SIZE, int(rounded));
}

// Moves the bump pointer to the first later block that holds the request, adding one twice the scratch's size
// (or the request's) when none does.
void advanceFor(size_t rounded) {
  for (size_t i = s_current + 1; i < s_blocks.size(); ++i) {
    if (s_blocks[i].size < rounded) continue;
    s_current = i;
    s_bump = s_blocks[i].start;
    return;
  }
  const size_t held = capacity();
  size_t size = held > rounded ? held : rounded;
  if (held + size > size_t(ODE_MEM_MAX_SIZE)) size = size_t(ODE_MEM_MAX_SIZE) - held;
  void* start = size >= rounded ? std::aligned_alloc(ODE_MEM_ALIGNMENT, size) : nullptr;
  if (!start) overrun(rounded);
  s_blocks.push_back(Block{static_cast<unsigned char*>(start), size, held});
  s_current = s_blocks.size() - 1;
  s_bump = s_blocks.back().start;
}
}  // namespace

void odeScratchBegin() {
  if (!theOdeWorld.exists()) return;
  s_current = 0;
  s_bump = s_buffer;
}

void odeScratchEnd() {
  // The stepper keeps its arena from sub-step to sub-step; it goes back to the scratch, which the next window
  // restarts.
  if (s_bump && theOdeWorld.exists()) dWorldCleanupWorkingMemory(theOdeWorld.world());
  s_bump = nullptr;
}

bool odeScratchIsOpen() { return s_bump != nullptr; }

size_t odeScratchUsed() {
  return s_bump ? s_blocks[s_current].before + size_t(s_bump - s_blocks[s_current].start) : 0;
}

size_t odeScratchHighWater() { return s_highWater; }

size_t odeScratchCapacity() { return capacity(); }

void* odeScratchAlloc(size_t size) {
  const size_t rounded = roundUp(size);
  if (!s_bump) overrun(rounded);
  if (rounded > size_t(blockEnd(s_blocks[s_current]) - s_bump)) advanceFor(rounded);
  unsigned char* block = s_bump;
  s_bump += rounded;
  const size_t used = odeScratchUsed();
  if (used > s_highWater) s_highWater = used;
  return block;
}

void odeScratchFree(void* block) {
  auto* p = static_cast<unsigned char*>(block);
  if (!p || !s_bump) return;
  for (size_t i = s_current + 1; i-- > 0;) {
    const Block& b = s_blocks[i];
    if (p < b.start || p >= blockEnd(b)) continue;
    if (i < s_current || p < s_bump) {
      s_current = i;
      s_bump = p;
    }
    return;
  }
}

void odeScratchShrink(void* block, size_t size, size_t smaller) {
  auto* p = static_cast<unsigned char*>(block);
  if (p && p + roundUp(size) == s_bump) s_bump = p + roundUp(smaller);
}

void odeScratchRelease() {
  if (s_bump) return;
  for (size_t i = 1; i < s_blocks.size(); ++i) std::free(s_blocks[i].start);
  s_blocks.resize(1);
  s_current = 0;
}

void invokeOdeWorldStep(float dt) {
  if (!theOdeWorld.exists()) return;
  if (!odeScratchIsOpen()) {
    printf("WARNING: no memory for invokeOdeWorldStep.\n");
    return;
  }
  const size_t before = s_highWater;
  theOdeWorld.step(dt);
  if (s_highWater > before) printf("OdeMem: max = %i\n", int(s_highWater));
}
