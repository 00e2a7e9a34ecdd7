// The game file's fixed layout facts, shared by the loader and the game-file writer:
// chunk tags, record sizes and where each header version keeps its fields.
#pragma once

#include <cstdint>

namespace gamefile {

// A chunk tag is stored in reading order ("GEN8" is the bytes G, E, N, 8), so the
// little-endian word of a tag has its first character in the low byte.
constexpr uint32_t Tag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}

constexpr uint32_t kTagFORM = Tag("FORM");
constexpr uint32_t kTagMROF = Tag("MROF");  // the container tag in the other byte order

constexpr uint32_t kContainerHeader = 8;  // "FORM" + u32 length of the rest
constexpr uint32_t kChunkHeader = 8;      // tag + u32 body size

constexpr uint32_t kVariEntrySize = 12;     // name offset, reference count, first reference
constexpr uint32_t kTPageEntrySize = 22;    // eleven int16
constexpr uint32_t kTextureRecordSize = 8;  // flags, data offset

// Header words (u32 each) by index.
enum HeaderWord : uint32_t {
    kHdrFlagsVersion = 0,  // byte 0 build flags, byte 1 header version
    kHdrString = 1,        // offset of a string, not used
    kHdrConfigName = 2,    // offset of the configuration name
    kHdrLastInstanceId = 3,
    kHdrLastTileId = 4,
    kHdrGameId = 5,
    kHdrGuid = 6,           // 16 bytes, words 6-9
    kHdrProjectName = 10,   // offset of the project name
    kHdrWindowWidth = 15,   // v >= 8
    kHdrWindowHeight = 16,  // v >= 8
    kHdrWindowFlags = 17,   // v >= 8
    kHdrDisplayName = 25,   // v >= 10: offset of the display name
    kHdrSteamAppId = 30,    // v >= 13
};

// Header versions that add fields.
constexpr int kVersionWindow = 8;
constexpr int kVersionDisplayName = 10;
constexpr int kVersionSteamId = 13;

// The word where the room order (u32 count, then the room indices) starts. Each
// version's order begins right after the last field that version has, so no word of
// the order is also a field: versions up to 7 end with the unused words 11-14, 8 and 9
// with the unused words 18-24, 10 with the display name, 11 and 12 with their 64-bit
// values, 13 and later with the Steam application id.
constexpr uint32_t RoomOrderWord(int version)
{
    if (version <= 7) return 15;
    if (version <= 9) return 25;
    if (version == 10) return 26;
    if (version == 11) return 28;
    if (version == 12) return 30;
    return 31;
}

// Window defaults when the header has no window words (v < 8).
constexpr int kDefaultWindowWidth = 800;
constexpr int kDefaultWindowHeight = 480;
constexpr uint32_t kDefaultWindowFlags = 2;

// Options chunk words by index.
enum OptionWord : uint32_t {
    kOptFullscreen = 0,
    kOptInterpolate,
    kOptUseNewAudio,
    kOptNoBorder,
    kOptShowCursor,
    kOptScale,
    kOptSizeable,
    kOptStayOnTop,
    kOptWindowColor,
    kOptChangeResolution,
    kOptColorDepth,
    kOptResolution,
    kOptFrequency,
    kOptNoButtons,
    kOptSyncVertex,
    kOptScreenKey,
    kOptHelpKey,
    kOptQuitKey,
    kOptSaveKey,
    kOptScreenshotKey,
    kOptCloseEsc,
    kOptPriority,
    kOptFreeze,
    kOptShowProgress,
    kOptUnused24,
    kOptUnused25,
    kOptLoadImage,
    kOptLoadTransparent,
    kOptLoadAlpha,
    kOptScaleProgress,
    kOptUnused30,
    kOptWriteErrors,
    kOptAbortErrors,
    kOptVariableErrors,
    kOptCreationEventOrder,
    kOptConstantCount,
    kOptConstants  // then name offset, value offset per constant
};

}  // namespace gamefile
