#pragma once
// The record that libgl_modelist.so exports through QueryInterface: the launcher's view of the display modes.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DisplayModeInterface {
  uint32_t recordSize;     /* sizeof(DisplayModeInterface) */
  uint32_t operationsSize; /* size of the six operation pointers after the description */
  const char* description;
  int32_t (*enumerateDisplayModes)(void);
  void (*releaseDisplayModes)(void);
  void (*getDisplayMode)(int32_t* width, int32_t* height, int32_t* bitsPerPixel, int32_t* windowed,
                         int32_t index);
  int32_t (*getDesktopBitsPerPixel)(void);
  int32_t (*getRefreshRateCount)(int32_t index);
  int32_t (*getRefreshRate)(int32_t index, int32_t k);
} DisplayModeInterface;

typedef const DisplayModeInterface* (*QueryInterfaceFunction)(int32_t unused);

#define DISPLAY_MODE_EXPORT_NAME "QueryInterface"
#define DISPLAY_MODE_OPERATIONS_SIZE (6 * sizeof(void (*)(void)))

#ifdef __cplusplus
}
#endif
