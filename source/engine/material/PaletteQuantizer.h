#pragma once
// ePaletteQuantizer: true colour to 8-bit indices and a palette, by median cut, a k-d tree over the boxes,
// a bounded nearest-colour search and a third of the Floyd-Steinberg error diffusion.
#include <cstdint>

class ePaletteQuantizer {
 public:
  static constexpr int32_t MAX_COLOURS = 256;

  ePaletteQuantizer();
  ~ePaletteQuantizer();
  ePaletteQuantizer(const ePaletteQuantizer&) = delete;
  ePaletteQuantizer& operator=(const ePaletteQuantizer&) = delete;

  // Pixels are 32-bit values of bytes 0..3 (R, G, B, A); wanted is at most MAX_COLOURS.
  void run(const uint32_t* pixels, int32_t width, int32_t height, int32_t wanted);

  // width x height bytes, valid until the next run.
  const uint8_t* indices() const { return m_indices; }
  // MAX_COLOURS x 4 bytes; entries past boxCount() are not written.
  const uint8_t* palette() const { return m_palette; }
  int32_t boxCount() const { return m_boxCount; }

 private:
  struct Entry;
  struct Box;
  struct Node;

  void findColours(const uint32_t* pixels, int64_t count);
  void computeBounds(Box& box);
  void split();
  void buildPalette();
  void map(const uint32_t* pixels, int32_t width, int32_t height);
  void search(const Node* node, const uint8_t colour[4]);

  uint32_t m_squares[256][256];
  Entry* m_entries = nullptr;
  int32_t m_entryCount = 0;
  uint8_t m_palette[MAX_COLOURS * 4];
  uint8_t* m_indices = nullptr;
  int64_t m_indexCapacity = 0;
  Box* m_boxes = nullptr;
  Node* m_nodes = nullptr;
  int32_t m_nodeCount = 0;
  int32_t m_wanted = 0;
  int32_t m_boxCount = 0;
  int64_t m_totalPixels = 0;
  Node* m_root = nullptr;
  int32_t m_radius = 0;
  uint32_t m_bestDistance = 0;
  int32_t m_bestIndex = 0;
};
