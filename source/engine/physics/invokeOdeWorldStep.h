#pragma once
// The physics step and its scratch memory: the stepper's temporaries come from scratch blocks that the frame opens
// before its sub-steps and closes after them; allocation bumps a pointer, release rewinds it to a mark. The first
// block is a fixed buffer; a step that needs more grows the scratch by further blocks, kept for later steps.
#include <cstddef>
#include <cstdint>

constexpr int32_t ODE_MEM_BUFFER_SIZE = 0x100000;
constexpr int32_t ODE_MEM_ALIGNMENT = 16;
// The most the scratch grows to, the fixed buffer included.
constexpr int64_t ODE_MEM_MAX_SIZE = int64_t(1) << 30;

// Opens the window when a world exists; the bump pointer restarts at the buffer start.
void odeScratchBegin();
// Closes the window; the world's stepper gives back the memory it kept over the window's steps.
void odeScratchEnd();
// Past the end of the scratch's blocks a further block is added; fatal when that would pass ODE_MEM_MAX_SIZE.
void* odeScratchAlloc(size_t size);
// Frees the block and everything allocated after it; a pointer at or above the bump pointer changes nothing.
void odeScratchFree(void* block);
// A block shrinks in place; the last one gives its tail back.
void odeScratchShrink(void* block, size_t size, size_t smaller);
bool odeScratchIsOpen();
// Bytes in use and the highest use since start, counted from the buffer start over the whole of earlier blocks.
size_t odeScratchUsed();
size_t odeScratchHighWater();
// Bytes the scratch holds, the fixed buffer included.
size_t odeScratchCapacity();
// Gives the grown blocks back; only while the window is closed.
void odeScratchRelease();

// Steps the world by dt seconds when one exists; warns and does nothing while the window is closed.
void invokeOdeWorldStep(float dt);
