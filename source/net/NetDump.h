#pragma once
// Packet dumps: the session packets printed field by field for debugging the protocol. The printers read what they
// print with bounds and stop at the first field that is not there.
#include <cstdint>
#include <cstdio>

struct eNetPlayerRecord;

// The frame packet of the server (message value: its frame id).
void printServerPacket(FILE* stream, const uint8_t* packet, int length, uint32_t value);
// The input packet of a client.
void printClientPacket(FILE* stream, const uint8_t* packet, int length, int32_t frameId);
void printPlayerRecord(const eNetPlayerRecord& record, FILE* stream);
void printTextBlock(FILE* stream, const char* block, int length);
void printHexBytes(FILE* stream, const uint8_t* bytes, int count, int columns);
// One actor record of a frame packet, numbered from 1; adds its size to consumed. False when it is cut short.
bool printActorRecord(FILE* stream, const uint8_t* bytes, int length, int number, int* consumed);
// count replication frames, each with its messages decoded.
void dumpRplFrames(FILE* stream, const uint8_t* frames, int length, int count);
