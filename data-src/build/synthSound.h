#pragma once
// Sound data made at build time: RIFF WAVE images and Ogg Vorbis streams encoded with libvorbisenc.
#include <cstdint>
#include <vector>

// A RIFF WAVE image of 16-bit (or 8-bit) PCM frames; a loop [loopStart, loopEnd) adds a sampler chunk.
std::vector<uint8_t> makeWave(const std::vector<int16_t>& interleaved, int channels, int rate, uint32_t loopStart = 0,
                              uint32_t loopEnd = 0);
std::vector<uint8_t> makeWave8(const std::vector<uint8_t>& samples, int rate);
// An Ogg Vorbis stream of the channels (1 or 2, each in -1..1) at the rate, variable bit rate of the quality.
std::vector<uint8_t> encodeOgg(const std::vector<float>& left, const std::vector<float>& right, int channels, int rate,
                               float quality);
// A tone of the frequency (Hz) with a soft attack and release, seconds long, as floats in -1..1.
std::vector<float> tone(float hertz, float seconds, int rate, float level);
