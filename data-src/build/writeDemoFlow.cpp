// The demo's game flow: the level list and the levels' copies, the loading, legal and bar pictures, the movie
// list and the movies, made as FFV1 video with PCM sound in AVI files under the names the game asks for.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DemoFlow.h"
#include "DemoMinigame.h"
#include "DemoEffectsLevel.h"
#include "DemoFighters.h"
#include "DemoGadgets.h"
#include "DemoWorks.h"
#include "DemoHudGarden.h"
#include "DemoLevel.h"
#include "DemoTitle.h"
#include "DemoRailway.h"
#include "DemoVis.h"
#include "DemoRides.h"
#include "DemoScene.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "engine/scene/Scene.h"
#include "port/dirs/Dirs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace {
// The loading and legal pictures share this one size; the ramps in writePicture scale to it.
constexpr int32_t WIDE_PICTURE_WIDTH = 512;
constexpr int32_t WIDE_PICTURE_HEIGHT = 256;
// writeBarTexture stores the height in a single header byte, so BAR_HEIGHT has to stay below 256,
// and it divides by BAR_WIDTH - 1, so the width has to be at least 2.
constexpr int32_t BAR_WIDTH = 64;
constexpr int32_t BAR_HEIGHT = 8;
constexpr double TONE_HERTZ = 440;
// A signed 16-bit sample reaches 32767, so a peak of 4000 gives a quiet tone that cannot overflow.
constexpr double TONE_AMPLITUDE = 4000;
// A TGA file opens with a fixed header of 18 bytes; the pixels follow at once when there is
// neither an id text nor a palette.
constexpr size_t TGA_HEADER_SIZE = 18;

// FFmpeg reports failure as a negative code, while zero and positive results mean success, so the
// test is for less than zero and not for nonzero. The callers go on without a test of their own
// and so rely on eFatal to end the run.
void check(int code, const char* what, const char* path) {
  if (code < 0) eFatal("%s: %s failed (%i).", path, what, code);
}

// A picture of two colour ramps, so that its placement shows on the screen.
void writePicture(const char* path, int32_t w, int32_t h, uint8_t tint) {
  // RGB8 takes three bytes per pixel, and the rows are addressed as w * 3 bytes each, with no
  // padding between them.
  eBitmap bitmap(w, h, eBitmap::RGB8);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The cast widens the product before it is multiplied out, so the offset is computed in
      // size_t and not in 32 bits.
      uint8_t* p = bitmap.pixels() + (size_t(y) * w + x) * 3;
      // The first channel grows from left to right: at a width of 512, x = 0 gives 0, x = 256
      // gives 65280 / 511 = 127 and x = 511 gives 255. The max keeps the divisor at 1 for a
      // picture one pixel wide. The second channel does the same downwards.
      p[0] = uint8_t(x * 255 / std::max(1, w - 1));
      p[1] = uint8_t(y * 255 / std::max(1, h - 1));
      // The third channel is the same over the whole picture, so pictures with different tints can
      // be told apart although their ramps are equal.
      p[2] = tint;
    }
  // The folder is made under the game directory before the save, since a level's own folder need
  // not exist yet. Cutting at the last slash needs a path that holds one, which the callers' paths
  // do; bmpSave itself is given the path relative to the game directory.
  const std::string folder = (addTrailingSlash(getGameDirectory()) + path).c_str();
  portMakeDirectories(folder.substr(0, folder.rfind('/')).c_str());
  bmpSave(eString(path), bitmap);
}

// Builds the whole file in memory: a zeroed header with a few bytes filled in, then the pixels.
// With 64 by 8 pixels of three bytes that makes 18 + 1536 = 1554 bytes. The header fields left at
// zero mean no id text, no palette and rows stored from the bottom up, which does not show here
// because the rows are equal.
void writeBarTexture() {
  std::string tga(TGA_HEADER_SIZE, '\0');
  tga[2] = 2;  // uncompressed true colour
  // Sizes are 16-bit numbers with the low byte first: 64 becomes 0x40, 0x00. For the height only
  // the low byte is set, and the high one stays zero.
  tga[12] = char(BAR_WIDTH & 0xFF);
  tga[13] = char(BAR_WIDTH >> 8);
  tga[14] = char(BAR_HEIGHT);
  // Bits per pixel; it has to agree with the three bytes that the loop appends for a pixel.
  tga[16] = 24;
  for (int32_t i = 0; i < BAR_WIDTH * BAR_HEIGHT; ++i) {
    // The remainder is the column, so each row repeats the same ramp: column 0 gives 128, column
    // 32 gives 128 + 64 = 192 and column 63 gives 255, the most a byte holds.
    const uint8_t v = uint8_t(128 + (i % BAR_WIDTH) * 127 / (BAR_WIDTH - 1));
    // TGA stores blue, green, red. Blue at half the strength of the other two makes the bar
    // yellow, dark at the left and bright at the right.
    tga += char(v / 2);
    tga += char(v);
    tga += char(v);
  }
  writeMediaFile("misc/powerBars/loading_bar.tga", tga.data(), int32_t(tga.size()));
}

// The hero that the level start loads for the player: the demo hero's movement, on the actor of
// DEMO_HERO_ACTOR_PATH, with the follow camera, and the path and snow cameras on parts of the course.
constexpr char HERO_SCRIPT[] = R"(; The player's hero: the duel's hero, placed at the level's start point and walked from there with the arrow
; keys or a pad's left stick. South of the path camera's line the path camera takes over, east of the snow line
; the snow camera, steering relative to it; elsewhere the follow camera is behind the hero. Holding the look button (right Ctrl, pad
; action 13) takes the follow camera into the hero's head behind the binoculars. A tall column box round it tells its
; falls of a precipice below.
actor Orvalind extends scripts.demo.DuelHero {
  prop misc.mesh = ")" DEMO_HERO_MESH R"("
  prop misc.sphere.radius = 40.0
  gadget eSkinManager skins
  gadget eBinoculars glasses
  prop glasses.name = ")" DEMO_BINOCULARS_NAME R"("
  gadget eFollowCameraCtrl camera
  prop camera.svBinoculars = glasses
  gadget eSnowCameraCtrl snowCamera
  gadget eExtraAlbox column
  node eCamera pathCam("/global_env/pathCam")
  float _onRail
  float _onSnow
  pt3f _p
  enter {
    super
    camera.makeCurrent()
    camera.enableSubjectiveView()
    println("Orvalind: ready")
  }
  when camera.beginSubjectiveView() {
    println("Orvalind: looking through the binoculars")
  }
  when camera.endSubjectiveView() {
    println("Orvalind: binoculars lowered")
  }
  update {
    _p = me.getPos()
    if (_p.y < -800.0 && _onRail < 1.0) {
      _onRail = 1.0
      pathCam.blend_to_camera()
    }
    if (_p.y >= -800.0 && _onRail > 0.0) {
      _onRail = 0.0
      pathCam.blend_to_game_camera()
    }
    if (_p.x > 900.0 && _onSnow < 1.0) {
      _onSnow = 1.0
      snowCamera.makeCurrent()
      snowCamera.enableRelativeSteering()
    }
    if (_p.x <= 900.0 && _onSnow > 0.0) {
      _onSnow = 0.0
      snowCamera.disableRelativeSteering()
      camera.makeCurrent()
    }
  }
}
)";
// The second hero, the duel's other player: the duel's hero on the player's actor, with its own follow camera.
constexpr char SECOND_HERO_SCRIPT[] = R"(; The second hero: the duel's hero, placed where the level start put it; its
; player's camera follows it.
actor Talmir extends scripts.demo.DuelHero {
  prop misc.mesh = ")" DEMO_HERO_MESH R"("
  prop misc.sphere.radius = 40.0
  gadget eSkinManager skins
  gadget eFollowCameraCtrl camera
  enter {
    super
    camera.makeCurrent()
    println("Talmir: ready")
  }
}
)";

// Finds the group by name and stops the build when it is absent or is not a group, so callers use
// the result untested. The kind is checked before the static_cast, which checks nothing itself.
// The result is a plain pointer that holds no reference, so the caller has to keep the scene while
// using it.
eGroup* globalEnvironment(eScene* scene) {
  eNode* environment = scene->findChild("global_env");
  if (!environment || !environment->isKindOf<eGroup>()) eFatal("the demo level has no global_env.");
  return static_cast<eGroup*>(environment);
}

// The demo level without its own hero: the level start loads the player's.
eRefPtr<eScene> buildGameLevel() {
  eRefPtr<eScene> scene = buildDemoLevel();
  eNode* hero = globalEnvironment(scene.get())->findChild(DEMO_HERO_NAME);
  // A missing hero is fatal and not passed over: it would mean that the demo level and this name
  // no longer agree, and a hero left in under another name would stand beside the player's.
  if (!hero) eFatal("the demo level has no %s.", DEMO_HERO_NAME);
  // The scene may have held the last reference to the hero, so the pointer is not used after this.
  hero->detach();
  return scene;
}

// The demo level under an environment of another name.
// The demo level behind the front end's menus and map, without the race starter whose countdown words would show
// over them.
eRefPtr<eScene> buildFrontEnd() {
  eRefPtr<eScene> scene = buildDemoLevel();
  eGroup* environment = globalEnvironment(scene.get());
  // The group has to be fetched before it is renamed, because globalEnvironment looks for the old
  // name. For the same reason a front end scene must not be handed to globalEnvironment later;
  // writeDemoFlow passes it only to functions that take the whole scene.
  environment->setName(DEMO_FRONT_END_ENVIRONMENT);
  // Unlike the hero in buildGameLevel, the starter may be missing: then there is nothing to
  // remove.
  if (eNode* starter = environment->findChild("starter")) starter->detach();
  return scene;
}

// The demo level with the hero's start points.
eRefPtr<eScene> buildStartLevel() {
  // Starts from the level whose hero is already taken out, so the start points are for the hero
  // that the level start loads. The garden and the duel arenas both build on this.
  eRefPtr<eScene> scene = buildGameLevel();
  eGroup* environment = globalEnvironment(scene.get());
  for (const eDemoStartPoint& start : DEMO_START_POINTS) addHeroStart(environment, start.name, start.position);
  return scene;
}

// Adds the shell actors and the pit to the start level. writeDemoFlow calls this twice for the
// same level, once for the level files and once for the offline compile's source, so the result
// should depend on nothing that changes between the calls.
eRefPtr<eScene> buildGarden() {
  eRefPtr<eScene> scene = buildStartLevel();
  addGardenShellActors(globalEnvironment(scene.get()));
  addPrecipicePit(globalEnvironment(scene.get()));
  return scene;
}

// The duel arena's walls along the ground's four edges: no hero walks or is knocked off it.
constexpr float ARENA_WALL_THICKNESS = 60;
constexpr float ARENA_WALL_HEIGHT = 250;

// Places four boxes just outside the ground, their inner faces exactly on its edges at -h and h.
// The south and north walls run the full -h - t to h + t and so fill the corners; the west and
// east ones span just -h to h. That way the walls meet without a gap and without overlapping.
void addArenaWalls(eGroup* environment) {
  eRefPtr<eMaterial> stone = solidMaterial("arena_wall", 150, 140, 120);
  const float h = DEMO_GROUND_HALF_SIZE, t = ARENA_WALL_THICKNESS, z = ARENA_WALL_HEIGHT;
  const eBox3 walls[] = {{{-h - t, -h - t, 0}, {h + t, -h, z}},
                         {{-h - t, h, 0}, {h + t, h + t, z}},
                         {{-h - t, -h, 0}, {-h, h, z}},
                         {{h, -h, 0}, {h + t, h, z}}};
  // Matched to the boxes by index, so both lists need the same order and length; the loop's bound
  // comes from the boxes alone.
  const char* names[] = {"arena_wall_south", "arena_wall_north", "arena_wall_west", "arena_wall_east"};
  for (size_t i = 0; i < std::size(walls); ++i) {
    auto* holder = new eTransform(names[i], environment);
    eTriMesh* mesh = addBoxMesh(holder, std::string(names[i]) + "_mesh", stone.get(), walls[i]);
    // The tree is built from the finished geometry, so a change to a wall's box has to come before
    // this.
    mesh->geoSet()->buildAABBTree();
    mesh->setCollisionMask(0);
    holder->setCollisionMask(0);
    // The holder is never moved from its default placement, so the same corners serve the mesh and
    // the box. They are listed as the three minimums, then the three maximums.
    holder->setALBox(new eALBox(holder, eALBoxCoords{{walls[i].min.x, walls[i].min.y, walls[i].min.z, walls[i].max.x,
                                                      walls[i].max.y, walls[i].max.z}}));
  }
}

// Holds what one movie needs from FFmpeg and frees it when writeDemoMovie returns. The members
// start as null and the free functions accept null, so the destructor also copes with an encoder
// that is only partly set up.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  // The two streams belong to the format context and go with it, which is why the destructor does
  // not free them.
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Encoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      // Freeing the context does not close the file, so the file is closed first, while the
      // context still holds its handle. The handle is null until avio_open has run.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  // Moves the packets that the encoder has ready into the file. It runs after each sent frame and
  // again after the end signal. A nonzero result ends the loop; in normal running it means that
  // the encoder wants another frame or has given its last packet.
  void drain(AVCodecContext* codec, AVStream* stream, const char* path) {
    while (avcodec_receive_packet(codec, packet) == 0) {
      // The encoder counts time in its own units, one picture or one sample, but the muxer reads
      // the stream's, which writing the header may have changed. Without the conversion the movie
      // could play at the wrong speed.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      // The encoder knows nothing of the container, so the packet has to be told here whether it
      // is picture or sound.
      packet->stream_index = stream->index;
      // The muxer sorts picture and sound packets by time. It also takes over the packet's data
      // and leaves the packet blank, so the one packet can be filled again on the next round.
      check(av_interleaved_write_frame(format, packet), "writing a packet", path);
    }
  }
};
}  // namespace

// The steps depend on their order: the encoders are opened before their settings are copied to the
// streams, both streams exist before the header is written, and both encoders are emptied before
// the trailer. Each picture is followed by its share of the sound, so neither stream runs far
// ahead of the other.
void writeDemoMovie(const char* mediaPath, int32_t frames, int32_t width, int32_t height) {
  const std::string host = (addTrailingSlash(getGameDirectory()) + mediaPath).c_str();
  portMakeDirectories(host.substr(0, host.rfind('/')).c_str());
  const char* path = host.c_str();
  Encoder e;
  // The container is named outright because the file name would not lead to it: writeDemoFlow
  // passes names ending in ".bik".
  check(avformat_alloc_output_context2(&e.format, nullptr, "avi", path), "opening the container", path);
  const AVCodec* ffv1 = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  // The lookup gives null when the FFmpeg library in use was built without that encoder.
  if (!ffv1 || !pcm) eFatal("%s: no FFV1 or PCM encoder.", path);
  e.video = avcodec_alloc_context3(ffv1);
  e.video->width = width;
  e.video->height = height;
  e.video->pix_fmt = AV_PIX_FMT_0RGB32;
  // One tick is one picture, so a picture's time stamp is simply its number; the frame rate is the
  // inverse fraction.
  e.video->time_base = AVRational{1, DEMO_MOVIE_RATE};
  e.video->framerate = AVRational{DEMO_MOVIE_RATE, 1};
  // Some containers keep the codec's setup data in the file header and not in the packets. The
  // encoder has to know this before it is opened, so the flag comes ahead of avcodec_open2.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(e.video, ffv1, nullptr), "opening FFV1", path);
  e.videoStream = avformat_new_stream(e.format, nullptr);
  // Copied after the opening, because an encoder may create its setup data only then, and a
  // decoder needs that data from the stream.
  avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
  e.videoStream->time_base = e.video->time_base;

  e.audio = avcodec_alloc_context3(pcm);
  // Packed 16-bit samples: both channels lie interleaved in one plane, which is the layout the
  // sample loop below writes.
  e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
  e.audio->sample_rate = DEMO_MOVIE_AUDIO_RATE;
  av_channel_layout_default(&e.audio->ch_layout, 2);
  // One tick is one sample, so the sound's time stamps count samples per channel.
  e.audio->time_base = AVRational{1, DEMO_MOVIE_AUDIO_RATE};
  check(avcodec_open2(e.audio, pcm, nullptr), "opening PCM", path);
  e.audioStream = avformat_new_stream(e.format, nullptr);
  avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
  e.audioStream->time_base = e.audio->time_base;

  // The header goes straight to this file, so it has to be open by now. Opening it this late also
  // means that a missing encoder ends the run before the file is created.
  check(avio_open(&e.format->pb, path, AVIO_FLAG_WRITE), "creating the file", path);
  check(avformat_write_header(e.format, nullptr), "writing the header", path);
  // One frame and one packet serve picture and sound in turn.
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  // A whole-number division, so the sound keeps step only if the picture rate divides the audio
  // rate. For illustration, 44100 samples at 25 pictures give exactly 1764 each, but at 24 they
  // would give 1837 and not 1837.5, and the sound would fall slowly behind.
  const int samplesPerFrame = DEMO_MOVIE_AUDIO_RATE / DEMO_MOVIE_RATE;
  for (int32_t f = 0; f < frames; ++f) {
    // Drops the previous buffer and clears the fields, so the format and size are set again each
    // time. The encoder may still hold the old buffer; a new one for each frame keeps its data
    // from being overwritten.
    av_frame_unref(e.frame);
    e.frame->format = e.video->pix_fmt;
    e.frame->width = width;
    e.frame->height = height;
    // The buffer's size is worked out from the format, width and height set just above; zero lets
    // FFmpeg choose the alignment.
    check(av_frame_get_buffer(e.frame, 0), "allocating a frame", path);
    for (int32_t y = 0; y < height; ++y) {
      // Rows are stepped by linesize, which can exceed width * 4 because of alignment padding.
      uint8_t* row = e.frame->data[0] + size_t(y) * e.frame->linesize[0];
      for (int32_t x = 0; x < width; ++x) {
        const eDemoMovieColour c = demoMovieColour(x, y, f, width, height);
        // 0RGB32 is native-endian: B, G, R, 0 in memory on a little-endian machine.
        row[x * 4 + 0] = c.b;
        row[x * 4 + 1] = c.g;
        row[x * 4 + 2] = c.r;
        row[x * 4 + 3] = 0;
      }
    }
    e.frame->pts = f;
    // The encoder may refuse a further frame until its packets are collected, and check would make
    // that fatal, so each send is followed by a drain.
    check(avcodec_send_frame(e.video, e.frame), "encoding a frame", path);
    e.drain(e.video, e.videoStream, path);

    av_frame_unref(e.frame);
    e.frame->format = e.audio->sample_fmt;
    // The sample count, format and channel layout fix the buffer's size and so have to be set
    // before it is allocated: here two channels of two bytes for each sample.
    e.frame->nb_samples = samplesPerFrame;
    e.frame->sample_rate = DEMO_MOVIE_AUDIO_RATE;
    av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
    check(av_frame_get_buffer(e.frame, 0), "allocating sound", path);
    auto* samples = reinterpret_cast<int16_t*>(e.frame->data[0]);
    for (int i = 0; i < samplesPerFrame; ++i) {
      // Time runs from the start of the movie and not of this block, so the sine goes on smoothly
      // from one block to the next; starting again at zero could click at each picture.
      const double t = double(f * samplesPerFrame + i) / DEMO_MOVIE_AUDIO_RATE;
      samples[2 * i] = samples[2 * i + 1] = int16_t(TONE_AMPLITUDE * std::sin(2 * M_PI * TONE_HERTZ * t));
    }
    // Widened before the multiplication. Block f starts at f * samplesPerFrame samples, the same
    // moment as picture f when the rates divide evenly.
    e.frame->pts = int64_t(f) * samplesPerFrame;
    check(avcodec_send_frame(e.audio, e.frame), "encoding sound", path);
    e.drain(e.audio, e.audioStream, path);
  }
  // A null frame signals the end of input; the encoder then gives out any packets it still holds,
  // and the drain after it writes them. This has to happen before the trailer, after which no
  // packet may follow.
  avcodec_send_frame(e.video, nullptr);
  e.drain(e.video, e.videoStream, path);
  avcodec_send_frame(e.audio, nullptr);
  e.drain(e.audio, e.audioStream, path);
  // Completes the file with what is known only at the end, such as the index for seeking. The
  // Encoder's destructor then closes it.
  check(av_write_trailer(e.format), "writing the index", path);
}

// Writes the level list first, then the single-player and multiplayer scenes, the heroes, the
// pictures and the movies. The order in the list is the order of the appends, so moving one of
// them renumbers the levels after it.
void writeDemoFlow() {
  std::string levels = "; the demo's single-player levels; the first one is the front end\n";
  // The tags follow the level's name directly, so any separator between them has to come from
  // demoLevelTags.
  for (const char* level : DEMO_FLOW_LEVELS) levels += std::string(level) + demoLevelTags(level) + "\n";
  // The levels appended singly from here on are just listed: the loops below build scenes for
  // DEMO_FLOW_LEVELS and DEMO_MP_LEVELS alone. The fighters' level, for one, is written by
  // writeDemoFighters.
  levels += std::string(DEMO_RAILWAY_LEVEL) + demoLevelTags(DEMO_RAILWAY_LEVEL) + "\n";
  levels += std::string(DEMO_VIS_LEVEL) + demoLevelTags(DEMO_VIS_LEVEL) + "\n";
  for (const char* level : {DEMO_DOGCART_LEVEL, DEMO_HORSE_LEVEL, DEMO_CHARIOT_LEVEL}) levels += std::string(level) + demoLevelTags(level) + "\n";
  levels += std::string(DEMO_GADGETS_LEVEL) + demoLevelTags(DEMO_GADGETS_LEVEL) + "\n";
  levels += std::string(DEMO_WORKS_LEVEL) + demoLevelTags(DEMO_WORKS_LEVEL) + "\n";
  levels += std::string(DEMO_EFFECTS_LEVEL) + demoLevelTags(DEMO_EFFECTS_LEVEL) + "\n";
  levels += std::string(DEMO_HUD_LEVEL) + demoLevelTags(DEMO_HUD_LEVEL) + "\n";
  levels += std::string(DEMO_FIGHTERS_LEVEL) + demoLevelTags(DEMO_FIGHTERS_LEVEL) + "\n";
  levels += "; the multiplayer levels; the first one is the multiplayer front end\n";
  for (const char* level : DEMO_MP_LEVELS) levels += std::string(level) + demoLevelTags(level) + "\n";
  levels += std::string(DEMO_MINIGAME_MP_LINE) + "\n";
  // Appended without a line break of its own, unlike the lines before it.
  levels += DEMO_CHAPTER_LINES;
  writeMediaFile(DEMO_LEVEL_FILE, levels.data(), int32_t(levels.size()));
  for (const char* level : DEMO_FLOW_LEVELS) {
    // Compares the text, since equal names need not share one address.
    const bool frontEnd = strcmp(level, DEMO_FRONT_END_LEVEL) == 0;
    // Three cases: the front end, the garden for the start level, and the plain level without a
    // hero for the rest.
    eRefPtr<eScene> scene = frontEnd                               ? buildFrontEnd()
                            : strcmp(level, DEMO_START_LEVEL) == 0 ? buildGarden()
                                                                   : buildGameLevel();
    if (frontEnd) {
      addWorldMap(scene.get(), false);
    } else {
      addLevelGoal(scene.get());
      // The garden already has its start points from buildStartLevel. The other levels come from
      // buildGameLevel, which adds none, so they get one here.
      if (strcmp(level, DEMO_START_LEVEL) != 0) addFirstHeroStart(globalEnvironment(scene.get()));
    }
    writeLevelFiles(level, scene.get(), frontEnd ? "" : DEMO_HERO_LEVEL_INI);
    // The source the offline compile ("-rebuildlevel") reads, built again: a written scene is not written twice.
    if (strcmp(level, DEMO_START_LEVEL) == 0) {
      eRefPtr<eScene> source = buildGarden();
      // Repeats what was done to the written scene, so that the compile's source holds the same
      // level. A step added for the start level above is needed here too.
      addLevelGoal(source.get());
      writeArchiveFile((std::string("build/levels/") + level + ".ar").c_str(), source.get());
    }
  }
  for (const char* level : DEMO_MP_LEVELS) {
    // Here the front end is known by its place in the list; the single-player loop knows its own
    // by name.
    const bool frontEnd = strcmp(level, DEMO_MP_LEVELS[0]) == 0;
    eRefPtr<eScene> scene = frontEnd ? buildFrontEnd() : buildStartLevel();
    if (frontEnd)
      addWorldMap(scene.get(), true);
    else {
      // The arena's additions go into global_env, which the front end's scene no longer has under
      // that name, so they stay in this branch.
      addDuelPickups(globalEnvironment(scene.get()));
      addViewFlags(globalEnvironment(scene.get()));
      removeDuelEnemies(globalEnvironment(scene.get()));
      addArenaWalls(globalEnvironment(scene.get()));
    }
    // The duel arena switches the multiplayer power-up manager's "zovudUdador" on.
    writeLevelFiles(level, scene.get(), frontEnd ? "" : "zovudUdador = 1\n");
  }
  writeDemoHeroActor(DEMO_HERO_ACTOR_PATH);
  // The length leaves out the string's closing zero, so the file ends with the script's last line
  // break.
  writeMediaFile(DEMO_HERO_SCRIPT_FILE, HERO_SCRIPT, int32_t(strlen(HERO_SCRIPT)));
  writeMediaFile(DEMO_SECOND_HERO_SCRIPT_FILE, SECOND_HERO_SCRIPT, int32_t(strlen(SECOND_HERO_SCRIPT)));
  writeBinocularsOverlay();
  writePicture("levels/loading.bmp", WIDE_PICTURE_WIDTH, WIDE_PICTURE_HEIGHT, 64);
  uint8_t tint = 96;
  for (const char* level : DEMO_FLOW_LEVELS) {
    writePicture((std::string("levels/") + level + "/loading.bmp").c_str(), WIDE_PICTURE_WIDTH, WIDE_PICTURE_HEIGHT,
                 tint);
    // The step gives each level's picture another tint: 96, 144, 192, 240, and then 288, which the
    // cast wraps to 32. The values repeat after 16 levels.
    tint = uint8_t(tint + 48);
  }
  writePicture("misc/legal/binklogo.bmp", WIDE_PICTURE_WIDTH, WIDE_PICTURE_HEIGHT, 200);
  // The English and French pictures have the lowest and the highest tint, so it shows which of
  // them was loaded.
  writePicture("misc/legal/vimbo_legal_lines_en.bmp", WIDE_PICTURE_WIDTH, WIDE_PICTURE_HEIGHT, 0);
  writePicture("misc/legal/vimbo_legal_lines_fr.bmp", WIDE_PICTURE_WIDTH, WIDE_PICTURE_HEIGHT, 255);
  writeBarTexture();
  for (const char* movie : DEMO_MOVIES) writeDemoMovie((std::string(movie) + ".bik").c_str(), DEMO_MOVIE_FRAMES);
  const std::string list = "movies/gameIntro\n";
  // The list names the movie without an extension, while the file written above ends in ".bik";
  // the cue file below has the same base name with ".txt".
  writeMediaFile(DEMO_MOVIE_LIST, list.data(), int32_t(list.size()));
  const std::string cues = "0:0 -1\n1:0 -1\n";
  writeMediaFile("movies/gameIntro.txt", cues.data(), int32_t(cues.size()));
}

// The game flow's texts, in the order of languageFiles.cpp's LANGUAGES (pl en de es it fr nl).
const LanguageText FLOW_TEXTS[] = {
    {"main_menu", 0, {u"Menu g\u0142\u00f3wne", u"Main menu", u"Hauptmen\u00fc", u"Men\u00fa principal", u"Menu principale", u"Menu principal", u"Hoofdmenu"}},
    {"pause_menu", 0, {u"Pauza", u"Pause", u"Pause", u"Pausa", u"Pausa", u"Pause", u"Pauze"}},
    {"play", 0, {u"Graj", u"Play", u"Spielen", u"Jugar", u"Gioca", u"Jouer", u"Spelen"}},
    {"credits", 0, {u"Tw\u00f3rcy", u"Credits", u"Mitwirkende", u"Cr\u00e9ditos", u"Riconoscimenti", u"Cr\u00e9dits", u"Makers"}},
    {"quit", 0, {u"Wyjd\u017a", u"Quit", u"Beenden", u"Salir", u"Esci", u"Quitter", u"Stoppen"}},
    {"leave_current_game", 0, {u"Opu\u015bci\u0107 gr\u0119?", u"Leave the current game?", u"Das Spiel verlassen?", u"\u00bfDejar la partida?", u"Lasciare la partita?", u"Quitter la partie ?", u"Het spel verlaten?"}},
    {"exit_to_os", 0, {u"Wyjd\u017a z gry", u"Exit the game", u"Spiel beenden", u"Salir del juego", u"Esci dal gioco", u"Quitter le jeu", u"Spel afsluiten"}},
    {"are_you_sure_exit", 0, {u"Na pewno?", u"Are you sure?", u"Bist du sicher?", u"\u00bfSeguro?", u"Sei sicuro?", u"Vous \u00eates s\u00fbr ?", u"Weet je het zeker?"}},
    {"restart", 0, {u"Od nowa", u"Restart", u"Neu starten", u"Reiniciar", u"Ricomincia", u"Recommencer", u"Opnieuw"}},
    {"are_you_sure_restart", 0, {u"Zacz\u0105\u0107 od nowa?", u"Start the level again?", u"Level neu starten?", u"\u00bfReiniciar el nivel?", u"Ricominciare il livello?", u"Recommencer le niveau ?", u"Level opnieuw?"}},
    {"exit_level", 0, {u"Opu\u015b\u0107 poziom", u"Leave the level", u"Level verlassen", u"Salir del nivel", u"Esci dal livello", u"Quitter le niveau", u"Level verlaten"}},
    {"new_game", 0, {u"Nowa gra", u"New game", u"Neues Spiel", u"Nueva partida", u"Nuova partita", u"Nouvelle partie", u"Nieuw spel"}},
    {"options", 0, {u"Opcje", u"Options", u"Optionen", u"Opciones", u"Opzioni", u"Options", u"Opties"}},
    // The volume rows' labels end before the value column, where their bars begin.
    {"sound_volume", 0, {u"D\u017awi\u0119k", u"Sound", u"Ton", u"Sonido", u"Effetti", u"Sons", u"Geluid"}},
    {"music_volume", 0, {u"Muzyka", u"Music", u"Musik", u"M\u00fasica", u"Musica", u"Musique", u"Muziek"}},
    {"stereo_mode", 0, {u"D\u017awi\u0119k", u"Sound", u"Ton", u"Sonido", u"Suono", u"Son", u"Geluid"}},
    {"menu_cam_ctrl", 0, {u"Kamera", u"Camera", u"Kamera", u"C\u00e1mara", u"Telecamera", u"Cam\u00e9ra", u"Camera"}},
    {"default_settings", 0, {u"Domy\u015blne", u"Default settings", u"Standard", u"Predeterminado", u"Predefinite", u"Par d\u00e9faut", u"Standaard"}},
    {"apply", 0, {u"Zastosuj", u"Apply", u"\u00dcbernehmen", u"Aplicar", u"Applica", u"Appliquer", u"Toepassen"}},
    {"cancel", 0, {u"Anuluj", u"Cancel", u"Abbrechen", u"Cancelar", u"Annulla", u"Annuler", u"Annuleren"}},
    {"menu_cfg_do_you_want_to_save_settings", 0, {u"Zapisa\u0107 ustawienia?", u"Save the settings?", u"Einstellungen speichern?", u"\u00bfGuardar los ajustes?", u"Salvare le impostazioni?", u"Enregistrer les r\u00e9glages ?", u"Instellingen opslaan?"}},
    {"auto_switch_weapon", 0, {u"Zmiana broni", u"Weapon switch", u"Waffenwechsel", u"Cambio de arma", u"Cambio arma",
                                u"Changement d'arme", u"Wapenwissel"}},
    {"vibrations", 0, {u"Wibracje", u"Vibration", u"Vibration", u"Vibraci\u00f3n", u"Vibrazione", u"Vibrations", u"Trillen"}},
    {"screen_position", 0, {u"Pozycja obrazu", u"Screen position", u"Bildposition", u"Posici\u00f3n de la imagen", u"Posizione dell'immagine", u"Position de l'image", u"Beeldpositie"}},
    {"controls", 0, {u"Sterowanie", u"Controls", u"Steuerung", u"Controles", u"Comandi", u"Commandes", u"Besturing"}},
    {"loading_in_progress", 0, {u"Wczytywanie...", u"Loading...", u"Laden...", u"Cargando...", u"Caricamento...", u"Chargement...", u"Laden..."}},
    {"Multiplayer_menu", 0, {u"Gra wieloosobowa", u"Multiplayer", u"Mehrspieler", u"Multijugador", u"Multigiocatore", u"Multijoueur", u"Multiplayer"}},
    {"enter_Multiplayer_mode_uns_character", 0, {u"Przej\u015b\u0107 do gry wieloosobowej?", u"Switch to multiplayer?", u"Zum Mehrspieler wechseln?", u"\u00bfPasar a multijugador?", u"Passare al multigiocatore?", u"Passer en multijoueur ?", u"Naar multiplayer?"}},
    {"host game", 0, {u"Za\u0142\u00f3\u017c gr\u0119", u"Host game", u"Spiel leiten", u"Crear partida", u"Ospita partita", u"H\u00e9berger", u"Spel hosten"}},
    {"join game", 0, {u"Do\u0142\u0105cz", u"Join game", u"Beitreten", u"Unirse", u"Partecipa", u"Rejoindre", u"Meedoen"}},
    {"searching...", 0, {u"Szukam...", u"searching...", u"Suche...", u"Buscando...", u"Ricerca...", u"Recherche...", u"Zoeken..."}},
    {"mp_new_match", 0, {u"Nowy mecz", u"New match", u"Neues Match", u"Nueva partida", u"Nuova partita", u"Nouveau match", u"Nieuwe wedstrijd"}},
    {"change map", 0, {u"Zmie\u0144 map\u0119", u"Change map", u"Karte wechseln", u"Cambiar mapa", u"Cambia mappa", u"Changer de carte", u"Andere kaart"}},
    {"mission_objective", 0, {u"Cele misji", u"Objectives", u"Ziele", u"Objetivos", u"Obiettivi", u"Objectifs", u"Doelen"}},
    {"back to SP", 0, {u"Gra jednoosobowa", u"Single player", u"Einzelspieler", u"Un jugador", u"Giocatore singolo", u"Un joueur", u"Een speler"}},
    {"enter_Adventure_mode", 0, {u"Wr\u00f3ci\u0107 do przygody?", u"Back to the adventure?", u"Zur\u00fcck zum Abenteuer?", u"\u00bfVolver a la aventura?", u"Tornare all'avventura?", u"Retour \u00e0 l'aventure ?", u"Terug naar het avontuur?"}},
    {"disconnect", 0, {u"Roz\u0142\u0105cz", u"Disconnect", u"Trennen", u"Desconectar", u"Disconnetti", u"D\u00e9connecter", u"Verbinding verbreken"}},
    {"start arena", 0, {u"Wybierz aren\u0119", u"Choose the arena", u"Arena w\u00e4hlen", u"Elige la arena", u"Scegli l'arena", u"Choisir l'ar\u00e8ne", u"Kies de arena"}},
    {"menu_saving_settings", 0, {u"Zapisuj\u0119 ustawienia...", u"Saving the settings...", u"Einstellungen werden gespeichert...", u"Guardando los ajustes...", u"Salvataggio impostazioni...", u"Enregistrement des r\u00e9glages...", u"Instellingen opslaan..."}},
    {"menu_do_not_remove_the_memory", 0, {u"Nie wy\u0142\u0105czaj gry.", u"Do not switch the game off.", u"Das Spiel nicht beenden.", u"No apagues el juego.", u"Non spegnere il gioco.", u"N'\u00e9teignez pas le jeu.", u"Zet het spel niet uit."}},
    {"mp_level_1", 0, {u"Menu areny", u"The arena menu", u"Arenamen\u00fc", u"Men\u00fa de la arena", u"Menu dell'arena", u"Menu de l'ar\u00e8ne", u"Arenamenu"}},
    {"mp_level_2", 0, {u"Arena w ogrodzie", u"The garden arena", u"Die Gartenarena", u"La arena del jard\u00edn", u"L'arena del giardino", u"L'ar\u00e8ne du jardin", u"De tuinarena"}},
    {"level_1", 0, {u"Menu", u"The front end", u"Das Men\u00fc", u"El men\u00fa", u"Il menu", u"Le menu", u"Het menu"}},
    {"level_2", 0, {u"Ogr\u00f3d", u"The garden", u"Der Garten", u"El jard\u00edn", u"Il giardino", u"Le jardin", u"De tuin"}},
    {"level_3", 0, {u"Studnia", u"The well", u"Der Brunnen", u"El pozo", u"Il pozzo", u"Le puits", u"De put"}},
};
// Counted here, where the array's full size is known, so a new row needs no other change.
const int FLOW_TEXT_COUNT = int(sizeof FLOW_TEXTS / sizeof FLOW_TEXTS[0]);
