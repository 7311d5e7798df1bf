/*
 * Reduces an image to a palette and one index byte per pixel. The pixels are first sorted into
 * distinct colours with counts; one box over all of them is then cut in two repeatedly, and each
 * cut adds a node to a binary tree. The average colour of each final box becomes a palette entry.
 * Mapping walks the tree to find a close entry for each pixel and spreads part of the error to its
 * neighbours. The steps share the member arrays and depend on the order set in run.
 */
#include "engine/material/PaletteQuantizer.h"

#include <cmath>
#include <cstring>

#include "core/platform/Log.h"

struct ePaletteQuantizer::Entry {
  uint32_t colour;
  int32_t count;
};

// A box owns the entries from first up to, not including, end. Its count is in pixels, the sum of
// its entries' counts, so it can be far larger than end - first.
struct ePaletteQuantizer::Box {
  int32_t first;
  int32_t end;
  int64_t count;
  uint16_t depth;
  uint8_t min[4];
  uint8_t max[4];
  uint32_t volume;
  int32_t paletteIndex;
  Node* leaf;
  int32_t radius;
};

// A node is a leaf exactly when box is set. Otherwise first leads to the half with the higher
// channel values and second to the lower half; values equal to split can lie in both.
struct ePaletteQuantizer::Node {
  int32_t channel;
  int32_t split;
  Node* first;
  Node* second;
  Node* parent;
  Box* box;
};

namespace {
constexpr int CHANNELS = 4;
// One root plus two nodes per cut: 256 boxes take 255 cuts, so 511 nodes. The arrays never grow,
// which keeps the pointers between boxes and nodes valid.
constexpr int MAX_NODES = 2 * ePaletteQuantizer::MAX_COLOURS;
// The share of the Floyd-Steinberg weights that is diffused: 7, 3, 5 and 1 of 48.
constexpr float RIGHT = 7.0f / 48, LOWER_LEFT = 3.0f / 48, LOWER = 5.0f / 48, LOWER_RIGHT = 1.0f / 48;

inline int channelOf(uint32_t colour, int c) { return int(colour >> (8 * c)) & 0xFF; }

// Sorts 32-bit values in descending order, a byte at a time.
void radixSortDescending(uint32_t* values, uint32_t* scratch, int64_t n) {
  // Starts with the lowest byte. Each pass keeps the order of equal bytes, so the work of earlier
  // passes survives the later ones.
  for (int shift = 0; shift < 32; shift += 8) {
    int64_t start[256] = {};
    for (int64_t i = 0; i < n; ++i) ++start[255 - ((values[i] >> shift) & 0xFF)];
    // Reads values[0], so n must be at least 1; run returns before sorting when there are no
    // pixels.
    if (start[255 - ((values[0] >> shift) & 0xFF)] == n) continue;  // every value shares this byte
    int64_t sum = 0;
    // Turns counts into start positions. For bytes 5, 9, 5, bucket 246 (the 9) starts at 0 and
    // bucket 250 (the 5s) at 1, giving 9, 5, 5.
    for (int64_t& s : start) {
      int64_t c = s;
      s = sum;
      sum += c;
    }
    for (int64_t i = 0; i < n; ++i) scratch[start[255 - ((values[i] >> shift) & 0xFF)]++] = values[i];
    memcpy(values, scratch, size_t(n) * sizeof(uint32_t));
  }
}
}  // namespace

ePaletteQuantizer::ePaletteQuantizer() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) m_squares[a][b] = uint32_t((b - a) * (b - a));
  m_boxes = new Box[MAX_COLOURS];
  m_nodes = new Node[MAX_NODES];
}

ePaletteQuantizer::~ePaletteQuantizer() {
  delete[] m_entries;
  delete[] m_indices;
  delete[] m_boxes;
  delete[] m_nodes;
}

void ePaletteQuantizer::run(const uint32_t* pixels, int32_t width, int32_t height, int32_t wanted) {
  if (wanted > MAX_COLOURS) eFatal("ePaletteQuantizer: %i colours wanted, MAX_COLOURS is %i.", wanted, MAX_COLOURS);
  const int64_t count = int64_t(width) * height;
  m_wanted = wanted;
  m_boxCount = 0;
  m_nodeCount = 0;
  m_root = nullptr;
  memset(m_palette, 0, sizeof m_palette);
  if (count > m_indexCapacity) {
    delete[] m_indices;
    m_indices = new uint8_t[size_t(count)];
    m_indexCapacity = count;
  }
  // An empty image ends here with a zeroed palette and no boxes.
  if (count <= 0) return;
  findColours(pixels, count);

  Box& box = m_boxes[0];
  box.first = 0;
  box.end = m_entryCount;
  box.count = count;
  box.depth = 0;
  computeBounds(box);
  m_root = &m_nodes[m_nodeCount++];
  *m_root = Node{0, 0, nullptr, nullptr, nullptr, &box};
  box.leaf = m_root;
  m_boxCount = 1;
  m_totalPixels = count;
  split();
  buildPalette();
  map(pixels, width, height);
  delete[] m_entries;
  m_entries = nullptr;
  m_entryCount = 0;
}

void ePaletteQuantizer::findColours(const uint32_t* pixels, int64_t count) {
  uint32_t* sorted = new uint32_t[size_t(count)];
  uint32_t* scratch = new uint32_t[size_t(count)];
  memcpy(sorted, pixels, size_t(count) * sizeof(uint32_t));
  radixSortDescending(sorted, scratch, count);
  delete[] scratch;
  int32_t distinct = 1;
  // Equal colours are neighbours after the sort, so counting the changes gives the exact size of
  // the entry array.
  for (int64_t i = 1; i < count; ++i) distinct += sorted[i] != sorted[i - 1];
  delete[] m_entries;
  m_entries = new Entry[size_t(distinct)];
  m_entryCount = 0;
  for (int64_t i = 0; i < count;) {
    int64_t j = i;
    while (j < count && sorted[j] == sorted[i]) ++j;
    m_entries[m_entryCount++] = Entry{sorted[i], int32_t(j - i)};
    i = j;
  }
  delete[] sorted;
}

void ePaletteQuantizer::computeBounds(Box& box) {
  for (int c = 0; c < CHANNELS; ++c) {
    box.min[c] = 255;
    box.max[c] = 0;
  }
  for (int32_t i = box.first; i < box.end; ++i) {
    uint32_t colour = m_entries[i].colour;
    for (int c = 0; c < CHANNELS; ++c) {
      uint8_t v = uint8_t(channelOf(colour, c));
      if (v < box.min[c]) box.min[c] = v;
      if (v > box.max[c]) box.max[c] = v;
    }
  }
  uint32_t volume = 1;
  for (int c = 0; c < CHANNELS; ++c) volume *= uint32_t(box.max[c] - box.min[c] + 1);
  // The full range on all four channels is 256^4 = 2^32, which wraps to 0 in 32 bits; the largest
  // value stands in, so that box still ranks as the biggest.
  box.volume = volume == 0 ? UINT32_MAX : volume;
}

void ePaletteQuantizer::split() {
  Entry* scratch = new Entry[size_t(m_entryCount)];
  while (m_boxCount < m_wanted && m_wanted > 1) {
    const int32_t n = m_boxCount;
    Box* chosen = nullptr;
    // Every third cut, when the box count is a multiple of 3, takes the shallowest box; the others
    // take the largest volume. Boxes of a single colour cannot be cut, so an image with few
    // colours ends with fewer boxes than wanted.
    for (int32_t i = 0; i < n; ++i) {
      Box& b = m_boxes[i];
      if (b.end - b.first < 2) continue;
      if (!chosen) chosen = &b;
      else if (n % 3 == 0 ? b.depth < chosen->depth : b.volume > chosen->volume) chosen = &b;
    }
    if (!chosen) break;
    Box& old = *chosen;

    // The widest channel wins. The strict comparison settles ties in the order 2, 1, 0, 3.
    int axis = 2;
    for (int c : {1, 0, 3})
      if (old.max[c] - old.min[c] > old.max[axis] - old.min[axis]) axis = c;

    // A stable counting sort of the box's entries by the axis, descending.
    int32_t start[256] = {};
    for (int32_t i = old.first; i < old.end; ++i) ++start[255 - channelOf(m_entries[i].colour, axis)];
    int32_t sum = 0;
    for (int32_t& s : start) {
      int32_t c = s;
      s = sum;
      sum += c;
    }
    for (int32_t i = old.first; i < old.end; ++i)
      scratch[start[255 - channelOf(m_entries[i].colour, axis)]++] = m_entries[i];
    memcpy(m_entries + old.first, scratch, size_t(old.end - old.first) * sizeof(Entry));

    int64_t accumulated = 0;
    int32_t j = old.first;
    const int64_t half = old.count / 2;
    while (accumulated < half && j < old.end) {
      // Stops before the upper half swallows the last entry. With counts 1 and 9, half is 5: after
      // the first entry 1 + 9 equals the total, so the cut falls between them. An empty lower box
      // would make buildPalette divide by zero.
      if (accumulated + m_entries[j].count == old.count) break;
      accumulated += m_entries[j].count;
      ++j;
    }

    Box& added = m_boxes[n];
    added.first = j;
    added.end = old.end;
    added.count = old.count - accumulated;
    added.depth = uint16_t(old.depth + 1);
    old.end = j;
    old.count = accumulated;
    old.depth = added.depth;
    computeBounds(old);
    computeBounds(added);

    Node* node = old.leaf;
    Node* high = &m_nodes[m_nodeCount++];
    Node* low = &m_nodes[m_nodeCount++];
    *high = Node{0, 0, nullptr, nullptr, node, &old};
    *low = Node{0, 0, nullptr, nullptr, node, &added};
    node->channel = axis;
    // The split is the highest value of the lower half, because the entries were sorted in
    // descending order.
    node->split = channelOf(m_entries[j].colour, axis);
    node->first = high;
    node->second = low;
    node->box = nullptr;
    old.leaf = high;
    added.leaf = low;
    m_boxCount = n + 1;
  }
  delete[] scratch;
}

void ePaletteQuantizer::buildPalette() {
  for (int32_t i = 0; i < m_boxCount; ++i) {
    Box& box = m_boxes[i];
    uint64_t sums[CHANNELS] = {};
    for (int32_t e = box.first; e < box.end; ++e)
      for (int c = 0; c < CHANNELS; ++c) sums[c] += uint64_t(channelOf(m_entries[e].colour, c)) * m_entries[e].count;
    int32_t squares = 0;
    for (int c = 0; c < CHANNELS; ++c) {
      // The average is weighted by pixel count and rounded down.
      m_palette[i * 4 + c] = uint8_t(sums[c] / uint64_t(box.count));
      int32_t range = box.max[c] - box.min[c];
      squares += range * range;
    }
    box.paletteIndex = i;
    // Half the diagonal of the box: ranges 6, 8, 0 and 0 give squares 100 and radius 5.
    box.radius = int32_t(0.5f * sqrtf(float(squares)));
  }
}

void ePaletteQuantizer::search(const Node* node, const uint8_t colour[4]) {
  while (!node->box) {
    const int v = colour[node->channel];
    // Visits each side that the interval v ± m_radius reaches. With split 100 and radius 2, v =
    // 103 goes only to first, 97 only to second and 101 to both. At least one side is always
    // taken, so a leaf is reached and m_bestIndex gets set.
    if (v - m_radius <= node->split) search(node->second, colour);
    if (v + m_radius < node->split) return;
    node = node->first;
  }
  const uint8_t* entry = m_palette + node->box->paletteIndex * 4;
  uint32_t distance = m_squares[colour[0]][entry[0]] + m_squares[colour[1]][entry[1]] +
                      m_squares[colour[2]][entry[2]] + m_squares[colour[3]][entry[3]];
  if (distance < m_bestDistance) {
    m_bestDistance = distance;
    m_bestIndex = node->box->paletteIndex;
  }
}

void ePaletteQuantizer::map(const uint32_t* pixels, int32_t width, int32_t height) {
  // Errors of the current and the next row, three colour bytes per pixel.
  float* errors = new float[size_t(width) * 6]();
  float* current = errors;
  float* next = errors + size_t(width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + int64_t(y) * width;
    uint8_t* out = m_indices + int64_t(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t colour[4];
      float* e = current + x * 3;
      for (int c = 0; c < 3; ++c) {
        // The sum is clamped to a byte before the search, and the error below is measured from the
        // clamped value, so any excess is dropped. Alpha gets no diffusion.
        int v = int(float(channelOf(row[x], c)) + e[c]);
        colour[c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
      colour[3] = uint8_t(channelOf(row[x], 3));

      const Node* home = m_root;
      while (!home->box) home = home->split < colour[home->channel] ? home->first : home->second;
      // Half the radius of the pixel's own leaf bounds the search. This limits the work, but a
      // nearer colour beyond that distance can be missed.
      m_radius = home->box->radius / 2;
      m_bestDistance = UINT32_MAX;
      m_bestIndex = 0;
      search(m_root, colour);
      out[x] = uint8_t(m_bestIndex);

      const uint8_t* chosen = m_palette + m_bestIndex * 4;
      for (int c = 0; c < 3; ++c) {
        const float error = float(colour[c]) - float(chosen[c]);
        if (error == 0) continue;
        // An error of 48 passes on 7 to the right, then 3, 5 and 1 to the row below. Shares that
        // would fall outside the image are dropped.
        if (x + 1 < width) current[(x + 1) * 3 + c] += error * RIGHT;
        if (y + 1 < height) {
          if (x > 0) next[(x - 1) * 3 + c] += error * LOWER_LEFT;
          next[x * 3 + c] += error * LOWER;
          if (x + 1 < width) next[(x + 1) * 3 + c] += error * LOWER_RIGHT;
        }
      }
    }
    std::swap(current, next);
    // The row just finished becomes the next one and must be cleared, because errors are added to
    // it.
    memset(next, 0, size_t(width) * 3 * sizeof(float));
  }
  delete[] errors;
}
