#pragma once
// The physics step and its scratch memory: the stepper's temporaries come from one fixed buffer that the frame
// opens before its sub-steps and closes after them; allocation bumps a pointer, release rewinds it to a mark.
#include <cstddef>
#include <cstdint>

constexpr int32_t ODE_MEM_BUFFER_SIZE = 0x100000;
constexpr int32_t ODE_MEM_ALIGNMENT = 16;

// Opens the window when a world exists; the bump pointer restarts at the buffer start.
void odeScratchBegin();
void odeScratchEnd();
// Fatal when the rounded request passes the window end.
void* odeScratchAlloc(size_t size);
// Frees the block and everything allocated after it; a pointer at or above the bump pointer changes nothing.
void odeScratchFree(void* block);
// A block shrinks in place; the last one gives its tail back.
void odeScratchShrink(void* block, size_t size, size_t smaller);
bool odeScratchIsOpen();
// Bytes in use and the highest use since start, counted from the buffer start.
size_t odeScratchUsed();
size_t odeScratchHighWater();

// Steps the world by dt seconds when one exists; warns and does nothing while the window is closed.
void invokeOdeWorldStep(float dt);
