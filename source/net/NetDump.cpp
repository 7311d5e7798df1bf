/*
 * Turns raw packets into text by walking them from front to back. The packets have a fixed head
 * whose flags tell which optional sections follow; sections carry no overall length, so they must
 * be read in exactly this order, and a failed read ends the dump. The server packet hands its
 * position to the actor record printer, which reports the bytes it used. Net data sizes come from
 * the net manager and names from the live actors, so the same bytes can print differently in
 * another session.
 */
#include "net/NetDump.h"

#include <cstring>
#include <string>

#include "engine/anim/Animate.h"
#include "engine/anim/Track.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"

namespace {
constexpr const char* DOLLAR_LINE = "// $$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$";
constexpr const char* AMPERSAND_LINE = "// &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&";
constexpr const char* DASH_LINE = "// ---------------------------------------------------------------------------";
constexpr int HEX_COLUMNS = 16;

// A reading position in bytes it does not own. Reads copy with memcpy because packet fields need
// not be aligned, and a failed take() or skip() leaves the position where it was.
struct Cursor {
  const uint8_t* data;
  int length;
  int at = 0;
  template <class T>
  bool take(T& v) {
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

// Keeps the low byte of each unit, so characters beyond Latin-1 print as something else.
std::string narrow(const char16_t* name) {
  std::string s;
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS && name[i]; ++i) s += char(name[i] & 0xFF);
  return s;
}

constexpr uint16_t NET_DATA_DIRTY = 0x400;
constexpr uint16_t CLIENT_BLOCK = 0x800;
// The first word of an actor record: nine bits of actor index, then one bit per optional field.
// 0x1005 is actor 5 with a position.
constexpr uint16_t R_INDEX_MASK = 0x1FF, R_MVB = 0x200, R_TID = 0x400, R_SNE = 0x800, R_POSITION = 0x1000,
                   R_ROTATION = 0x2000, R_SCALE = 0x4000, R_ANIMATION = 0x8000;
// The second word holds the number of animation slots in its low three bits and the state index
// from bit 4. 0x0052 means two slots and state 5.
constexpr uint16_t STATE_SLOTS = 0x7;
constexpr int STATE_INDEX_SHIFT = 4;
constexpr uint16_t STATE_INDEX_MASK = 0x1FF;
// Rotations travel as 16-bit integers; 16384 prints as 0.500.
constexpr float ROTATION_SCALE = 32767;
constexpr int MAX_CLIENT_BYTES = 255;

// The entries changed: a count, then per entry its index and its bytes at the size the receiver attached.
bool printNetDataBlock(FILE* stream, Cursor& c) {
  uint8_t count;
  if (!c.take(count)) return false;
  for (int k = 0; k < count; ++k) {
    uint8_t e;
    if (!c.take(e)) return false;
    // The packet does not state the size of an entry. Without an attached size the next entry
    // cannot be found, so the dump has to stop; a size larger than the remaining bytes ends it
    // too.
    const int size = theNetMgr().publicNetDataSize(e);
    if (size < 0 || c.length - c.at < size) {
      fprintf(stream, "netData#%i: <unknown entry>\n", int(e));
      return false;
    }
    fprintf(stream, "netData#%i: ", int(e));
    printHexBytes(stream, c.data + c.at, size, HEX_COLUMNS);
    c.skip(size);
  }
  return true;
}

// The client block's content is private to the receiving hero and not printed.
bool skipClientBlock(Cursor& c) {
  // Although nothing is shown, the block has to be measured, since the actor records begin right
  // behind it. Its last part has a variable length given by n.
  float time;
  eActorState state;
  uint8_t n;
  return c.take(time) && c.take(state) && c.take(n) && n <= MAX_CLIENT_BYTES && c.skip(n);
}

bool printTextField(FILE* stream, Cursor& c) {
  uint8_t n;
  // The length is checked here because printTextBlock() trusts the one it is given.
  if (!c.take(n) || c.length - c.at < n) return false;
  printTextBlock(stream, reinterpret_cast<const char*>(c.data + c.at), n);
  return c.skip(n);
}
}  // namespace

void printHexBytes(FILE* stream, const uint8_t* bytes, int count, int columns) {
  fprintf(stream, "(%iB:", count);
  for (int i = 0; i < count && i < columns; ++i) fprintf(stream, " %02X", bytes[i]);
  // A closing "-" instead of ")" shows that bytes were left out: 20 bytes in 16 columns print
  // sixteen values and the dash.
  fprintf(stream, count > columns ? "-\n" : ")\n");
}

bool printActorRecord(FILE* stream, const uint8_t* bytes, int length, int number, int* consumed) {
  Cursor c{bytes, length};
  uint16_t header, word;
  eActorState s{};
  // The whole record is read before anything is printed, so a cut one prints nothing and leaves
  // consumed unchanged. The fields do not follow the order of their bits: R_MVB is the lowest flag
  // but comes after the scale.
  if (!c.take(header) || !c.take(word)) return false;
  if ((header & R_TID) && !c.take(s.tid)) return false;
  if ((header & R_SNE) && !c.take(s.sne)) return false;
  if ((header & R_POSITION) && !c.take(s.pos)) return false;
  if ((header & R_ROTATION) && !c.take(s.rot)) return false;
  if ((header & R_SCALE) && !c.take(s.scale)) return false;
  if ((header & R_MVB) && !c.take(s.mvb)) return false;
  const int slots = word & STATE_SLOTS;
  // Three bits can name more slots than the arrays hold, so this must precede the loops below.
  if (slots > eActorState::MAX_SLOTS) return false;
  // The animation is stored by column: the tracks, then the times, then the blends. Slot 0 has no
  // blend in the packet and prints as 0, so two slots take two tracks, two times and one blend.
  if (header & R_ANIMATION) {
    for (int i = 0; i < slots; ++i)
      if (!c.take(s.track[i])) return false;
    for (int i = 0; i < slots; ++i)
      if (!c.take(s.time[i])) return false;
    for (int i = 1; i < slots; ++i)
      if (!c.take(s.blend[i])) return false;
  }
  const int a = header & R_INDEX_MASK;
  // An index beyond the local actor list is still printed, with "?" for names and a number for the
  // state.
  const Actor* actor = a < theActors.count() ? theActors[a] : nullptr;
  fprintf(stream, "%i. %iB: \"%-20s\"", number, c.at, actor ? actor->name().c_str() : "?");
  if (header & R_TID) fprintf(stream, ", TID=%i", int(s.tid));
  fprintf(stream, ", U=%i, V=%i, E=%i, I=%i, A=", (word >> 13) & 1, (word >> 14) & 1, (word >> 15) & 1, (word >> 3) & 1);
  if (!(header & R_ANIMATION) || slots == 0) fprintf(stream, "none");
  for (int i = 0; (header & R_ANIMATION) && i < slots; ++i) {
    const eAnimate* anim = actor ? &actor->anim() : nullptr;
    const char* track = anim && s.track[i] < anim->trackCount() ? anim->tracks()[s.track[i]]->name.c_str() : "?";
    fprintf(stream, "[a=%i/%s, f=%.2f, bt=%i]", int(s.track[i]), track, double(s.time[i]), int(s.blend[i]));
  }
  if (header & R_POSITION) fprintf(stream, ", P=(%.2f, %.2f, %.2f)", double(s.pos[0]), double(s.pos[1]), double(s.pos[2]));
  if (header & R_ROTATION)
    fprintf(stream, ", R=(%.3f, %.3f, %.3f)", double(s.rot[0] / ROTATION_SCALE), double(s.rot[1] / ROTATION_SCALE),
            double(s.rot[2] / ROTATION_SCALE));
  if (header & R_SCALE) fprintf(stream, ", S=%.3f", double(s.scale));
  if (header & R_SNE) fprintf(stream, ", SNE=0x%08X", unsigned(s.sne));
  if (header & R_MVB) fprintf(stream, ", MVB=0x%04X", unsigned(s.mvb));
  const int stateIndex = word >> STATE_INDEX_SHIFT & STATE_INDEX_MASK;
  const Script* script = actor ? actor->script() : nullptr;
  const State* state = script ? script->stateAt(stateIndex) : nullptr;
  if (state)
    fprintf(stream, ", STATE=%s\n", state->getQualifiedName(script).c_str());
  else
    fprintf(stream, ", STATE=%i\n", stateIndex);
  *consumed += c.at;
  return true;
}

void printPlayerRecord(const eNetPlayerRecord& r, FILE* stream) {
  fprintf(stream, "nick='%s', model=%i, color=%i\n", narrow(r.name).c_str(), int(r.model), int(r.color));
}

void printTextBlock(FILE* stream, const char* block, int length) {
  int start = 0;
  // Runs one step past the end so that the last piece is printed too; i == length is tested first,
  // so the byte behind the block is not read. An empty block prints one empty text.
  for (int i = 0; i <= length; ++i)
    if (i == length || block[i] == char(eBaseNetInfo::TEXT_SEPARATOR)) {
      fprintf(stream, "TEXT: '%.*s'\n", i - start, block + start);
      start = i + 1;
    }
}

void printClientPacket(FILE* stream, const uint8_t* packet, int length, int32_t frameId) {
  Cursor c{packet, length};
  int32_t ack;
  // With the three padding bytes the input starts at offset 8.
  uint8_t flags, pad[3];
  eNetInput input;
  fprintf(stream, "%s\n", AMPERSAND_LINE);
  if (!c.take(ack) || !c.take(flags) || !c.take(pad) || !c.take(input)) return;
  fprintf(stream, "'   ack=%i, cl.seq=%i'  --  rcbit=%i, %i B\n", ack, frameId, flags & 1, length);
  fprintf(stream, "input.pad=(%i, %i), btns=%x, weapon=%i, cmaDir = (%.3f, %.3f, %.3f)\n", int(input.stickX),
          int(input.stickY), unsigned(input.buttons), int(input.weapon), double(input.look[0]), double(input.look[1]),
          double(input.look[2]));
  // The player record comes before the text, and either may be absent.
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
  // The low ten bits of flags are the number of actor records, the upper six announce sections.
  // 0x8005 means reliable content and five records.
  uint16_t flags, bodies;
  fprintf(stream, "%s\n", DOLLAR_LINE);
  if (!c.take(magic) || !c.take(ack) || !c.take(frameTime) || !c.take(sceneTime) || !c.take(flags) || !c.take(bodies))
    return;
  // The frame time is divided by a million: 1500000 prints as 1.500000.
  fprintf(stream, "'sv.seq=%u,    ack=%i'  --  timeStamp=%.3f, hwt=%.6f, rcbit=%i, %i B\n", value, ack,
          double(sceneTime), double(frameTime) / 1e6, (flags & 0x2000) ? 1 : 0, length);
  if (flags & 0x4000) {
    uint32_t crc;
    if (!c.take(crc)) return;
    fprintf(stream, "CRC: 0x%08X\n%s\n", crc, DASH_LINE);
  }
  if (flags & 0x8000) {
    // This word has its own bit meanings: 0x400 here is net data, while 0x400 in flags is the
    // players mask. Its low bits select player records, so 0x05 is followed by those of players 0
    // and 2.
    uint16_t dirty;
    if (!c.take(dirty)) return;
    fprintf(stream, "reliable content:\n");
    for (int p = 0; p < eNetMgr::MAX_NET_PLAYERS; ++p)
      if (dirty & (1 << p)) {
        eNetPlayerRecord r;
        if (!c.take(r)) return;
        fprintf(stream, "player#%i: ", p);
        printPlayerRecord(r, stream);
      }
    if ((dirty & eNetMgr::SV_TEXT) && !printTextField(stream, c)) return;
    if ((dirty & NET_DATA_DIRTY) && !printNetDataBlock(stream, c)) return;
    fprintf(stream, "%s\n", DASH_LINE);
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
    // Weapons are packed without gaps: a mask of 0x05 is followed by two bytes, for players 0 and
    // 2.
    for (int p = 0; p < eNetMgr::MAX_NET_PLAYERS; ++p)
      if (mask & (1 << p)) {
        uint8_t w;
        if (!c.take(w)) return;
        fprintf(stream, "player#%i: weapon=%i\n", p, int(w));
      }
    fprintf(stream, "%s\n", DASH_LINE);
  }
  if (flags & CLIENT_BLOCK && !skipClientBlock(c)) return;
  const int records = flags & 0x3FF;
  // Each record gets the rest of the packet and moves c.at forward by its own size, which is how
  // the next one is found.
  for (int k = 0; k < records; ++k)
    if (!printActorRecord(stream, c.data + c.at, c.length - c.at, k + 1, &c.at)) return;
  for (int b = 0; b < bodies; ++b) {
    uint16_t tag;
    // Thirteen floats in the order of eBodyRecord; with the tag they make the 54 bytes printed.
    // The last three, the angular velocity, are read but not shown.
    float record[13];
    if (!c.take(tag) || !c.take(record)) return;
    fprintf(stream, "%i. 54B: body %i: pos=(%.2f, %.2f, %.2f), rot=(%.3f, %.3f, %.3f, %.3f), lvel=(%.2f, %.2f, %.2f)\n",
            b + 1, tag & 0x0FFF, double(record[0]), double(record[1]), double(record[2]), double(record[3]),
            double(record[4]), double(record[5]), double(record[6]), double(record[7]), double(record[8]),
            double(record[9]));
  }
  // What is left belongs to the replication frames, whose number comes first.
  uint8_t frames;
  if (!c.take(frames)) return;
  dumpRplFrames(stream, c.data + c.at, c.length - c.at, frames);
}
