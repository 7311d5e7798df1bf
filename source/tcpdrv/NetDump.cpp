/*
 * Prints network packets to a stream as readable text, with one entry point for each direction.
 * Both walk the buffer through a bounds-checked cursor, so a packet that ends early stops the
 * print at the first field that doesn't fit, with the lines before it already written. Fields are
 * taken in wire order, and flag bits read near the front decide which optional blocks follow, so a
 * block of the wrong size would shift whatever comes after it.
 */
#include "tcpdrv/NetDump.h"

#include <cstring>
#include <string>

#include "engine/script/runtime/Actor.h"
#include "tcpdrv/NetMgr.h"

namespace {
constexpr const char* DOLLAR_LINE = "// $$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$";
constexpr const char* AMPERSAND_LINE = "// &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&";
constexpr const char* DASH_LINE = "// ---------------------------------------------------------------------------";
constexpr int HEX_COLUMNS = 16;

// A failed take or skip leaves the position where it was, so at stays within the buffer. Values
// are copied bytewise because packet offsets needn't be aligned for T, whose layout must match the
// wire.
struct Cursor {
  const uint8_t* data;
  int length;
  int at = 0;
  template <class T>
  bool take(T& v) {
    // The cast keeps the comparison signed; against a plain sizeof, a negative remainder would
    // become a huge unsigned number and pass.
    if (length - at < int(sizeof v)) return false;
    memcpy(&v, data + at, sizeof v);
    at += int(sizeof v);
    return true;
  }
  bool skip(int n) {
    if (n < 0 || length - at < n) return false;
    at += n;
    return true;
  }
};

// Keeps the low byte of each unit, so U+0141 prints as 'A' (0x41). The unit limit ends a name that
// fills its field without a terminator.
std::string narrow(const char16_t* name) {
  std::string s;
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS && name[i]; ++i) s += char(name[i] & 0xFF);
  return s;
}

// The text has a one-byte count in front, so it holds at most 255 bytes. If the count runs past
// the packet, nothing is printed.
bool printTextField(FILE* stream, Cursor& c) {
  uint8_t n;
  if (!c.take(n) || c.length - c.at < n) return false;
  printTextBlock(stream, reinterpret_cast<const char*>(c.data + c.at), n);
  return c.skip(n);
}
}  // namespace

// The header gives the full count even when the dump is cut: 20 bytes at 16 columns print "(20B:",
// 16 pairs and a closing "-".
void printHexBytes(FILE* stream, const uint8_t* bytes, int count, int columns) {
  fprintf(stream, "(%iB:", count);
  for (int i = 0; i < count && i < columns; ++i) fprintf(stream, " %02X", bytes[i]);
  fprintf(stream, count > columns ? "-\n" : ")\n");
}

void printPlayerRecord(const eNetPlayerRecord& r, FILE* stream) {
  fprintf(stream, "nick='%s', model=%i, color=%i\n", narrow(r.name).c_str(), int(r.model), int(r.color));
}

void printTextBlock(FILE* stream, const char* block, int length) {
  int start = 0;
  // Running up to length itself flushes the last piece, and testing i == length first avoids
  // reading past the block. An empty block still prints one empty TEXT line.
  for (int i = 0; i <= length; ++i)
    if (i == length || block[i] == char(eBaseNetInfo::TEXT_SEPARATOR)) {
      fprintf(stream, "TEXT: '%.*s'\n", i - start, block + start);
      start = i + 1;
    }
}

void printClientPacket(FILE* stream, const uint8_t* packet, int length, int32_t frameId) {
  Cursor c{packet, length};
  int32_t ack;
  uint8_t flags, pad[3];
  eNetInput input;
  fprintf(stream, "%s\n", AMPERSAND_LINE);
  // The pad bytes are taken only to bring the cursor to the input record.
  if (!c.take(ack) || !c.take(flags) || !c.take(pad) || !c.take(input)) return;
  fprintf(stream, "'   ack=%i, cl.seq=%i'  --  rcbit=%i, %i B\n", ack, frameId, flags & 1, length);
  fprintf(stream, "input.pad=(%i, %i), btns=%x, weapon=%i, cmaDir = (%.3f, %.3f, %.3f)\n", int(input.stickX),
          int(input.stickY), unsigned(input.buttons), int(input.weapon), double(input.look[0]), double(input.look[1]),
          double(input.look[2]));
  if (flags & 0x2) {
    eNetPlayerRecord r;
    if (!c.take(r)) return;
    fprintf(stream, "player: ");
    printPlayerRecord(r, stream);
  }
  if (flags & 0x4) {
    fprintf(stream, "reliableContent:\n");
    printTextField(stream, c);
  }
}

void printServerPacket(FILE* stream, const uint8_t* packet, int length, uint32_t value) {
  Cursor c{packet, length};
  char magic[4];
  int32_t ack;
  int64_t frameTime;
  float sceneTime;
  uint16_t flags, bodies;
  fprintf(stream, "%s\n", DOLLAR_LINE);
  if (!c.take(magic) || !c.take(ack) || !c.take(frameTime) || !c.take(sceneTime) || !c.take(flags) || !c.take(bodies))
    return;
  // The frame time is divided by a million: 2500000 prints as 2.500000.
  fprintf(stream, "'sv.seq=%u,    ack=%i'  --  timeStamp=%.3f, hwt=%.6f, rcbit=%i, %i B\n", value, ack,
          double(sceneTime), double(frameTime) / 1e6, (flags & 0x2000) ? 1 : 0, length);
  if (flags & 0x4000) {
    uint32_t crc;
    if (!c.take(crc)) return;
    fprintf(stream, "CRC: 0x%08X\n%s\n", crc, DASH_LINE);
  }
  if (flags & 0x8000) {
    uint16_t dirty;
    if (!c.take(dirty)) return;
    fprintf(stream, "reliable content:\n");
    // Records are packed in player order, and a clear bit takes no room in the packet.
    for (int p = 0; p < eNetMgr::MAX_NET_PLAYERS; ++p)
      if (dirty & (1 << p)) {
        eNetPlayerRecord r;
        if (!c.take(r)) return;
        fprintf(stream, "player#%i: ", p);
        printPlayerRecord(r, stream);
      }
    if ((dirty & eNetMgr::SV_TEXT) && !printTextField(stream, c)) return;
    fprintf(stream, "%s\n", DASH_LINE);
    if (dirty & 0x400) return;  // the entries' sizes are the receiver's to know
  }
  if (flags & 0x400) {
    uint8_t mask;
    if (!c.take(mask)) return;
    fprintf(stream, "playersMask: %x\n", unsigned(mask));
  }
  if (flags & 0x1000) {
    uint8_t mask;
    if (!c.take(mask)) return;
    fprintf(stream, "weapon content:\n");
    for (int p = 0; p < eNetMgr::MAX_NET_PLAYERS; ++p)
      if (mask & (1 << p)) {
        uint8_t w;
        if (!c.take(w)) return;
        fprintf(stream, "player#%i: weapon=%i\n", p, int(w));
      }
    fprintf(stream, "%s\n", DASH_LINE);
  }
  // The low ten bits are a record count and the bits above are switches: 0x1403 means a players
  // mask, weapon content and three records.
  const int records = flags & 0x3FF;
  for (int k = 0; k < records; ++k) {
    const int start = c.at;
    uint16_t header, word;
    if (!c.take(header) || !c.take(word)) return;
    const int a = header & 0x1FF;
    const char* name = a < theActors.count() ? theActors[a]->name().c_str() : "?";
    const int slots = word & 7;
    // The header bits give the record's length. With header 0x8600 and three slots it is 4 + 2 + 2
    // + (15 + 2) = 25 bytes; four are already taken, so 21 are skipped.
    const int size = 4 + (header & 0x400 ? 2 : 0) + (header & 0x800 ? 4 : 0) + (header & 0x1000 ? 12 : 0) +
                     (header & 0x2000 ? 6 : 0) + (header & 0x4000 ? 4 : 0) + (header & 0x200 ? 2 : 0) +
                     (header & 0x8000 ? slots * 5 + (slots > 1 ? slots - 1 : 0) : 0);
    if (!c.skip(size - 4)) return;
    fprintf(stream, "%i. %iB: \"%-20s\", U=%i, V=%i, E=%i, I=%i, STATE=%i\n", k + 1, c.at - start, name,
            (word >> 13) & 1, (word >> 14) & 1, (word >> 15) & 1, (word >> 3) & 1, (word >> 4) & 0x1FF);
  }
  for (int b = 0; b < bodies; ++b) {
    uint16_t tag;
    // Thirteen floats and the tag make the 54 bytes printed below. The last three floats are read
    // but not shown.
    float record[13];
    if (!c.take(tag) || !c.take(record)) return;
    fprintf(stream, "%i. 54B: body %i: pos=(%.2f, %.2f, %.2f), rot=(%.3f, %.3f, %.3f, %.3f), lvel=(%.2f, %.2f, %.2f)\n",
            b + 1, tag & 0x0FFF, double(record[0]), double(record[1]), double(record[2]), double(record[3]),
            double(record[4]), double(record[5]), double(record[6]), double(record[7]), double(record[8]),
            double(record[9]));
  }
  uint8_t frames;
  if (!c.take(frames)) return;
  for (int f = 0; f < frames; ++f) {
    uint16_t n;
    // The length includes its own two bytes, so a value below 2 can't be valid and 2 means an
    // empty frame.
    if (!c.take(n) || n < 2 || !c.skip(n - 2)) return;
    if (n <= 2) continue;
    fprintf(stream, "%s\nrpl frame #%i: %i bytes ", DASH_LINE, f, int(n));
    // Stepping back by n makes the dump start at the frame's length word.
    printHexBytes(stream, c.data + c.at - n, n, HEX_COLUMNS);
  }
}
