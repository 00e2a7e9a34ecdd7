// The game-file writer's project: what game.json describes, held in memory. Tests may
// also fill one directly and hand it to WriteGame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gamepack {

// One piece of game code: source text, and the name its code block gets.
struct CodeText {
    CodeText() = default;
    CodeText(std::string blockName, std::string text) : name(std::move(blockName)), source(std::move(text)) {}
    std::string name;
    std::string source;
    // For messages: what the code belongs to ("object obj_main event step"), and the
    // project file it came from, or for code written in game.json the "game.json:LINE:COLUMN"
    // of its text.
    std::string where;
    std::string file;
    std::string origin;
    bool Empty() const { return source.empty(); }
};

struct Script {
    std::string name;
    CodeText code;
};

struct Event {
    int type = 0;
    int number = 0;    // for a collision with a named object: set by the writer
    std::string with;  // collision: the other object's name
    CodeText code;
    std::string key = {};  // its name in game.json
};

struct Object {
    std::string name;
    std::string origin;  // "game.json:LINE:COLUMN" of its key, for messages (empty: made in memory)
    std::string sprite;  // empty: none
    std::string mask;
    std::string parent;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int depth = 0;
    std::vector<Event> events;
    // Physics settings (header version 6 and above; friction, awake and kinematic from 9).
    bool physics = false, sensor = false;
    int shape = 1;  // 0 circle, 1 box, 2 polygon
    float density = 0.5f, restitution = 0.1f;
    int group = 0;
    float linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<std::pair<float, float>> shapePoints;  // a circle's radius is the second point's x
};

struct Instance {
    std::string object;
    int x = 0, y = 0;
    int id = 0;  // 0: the next free id from 100001
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend colour, alpha in the top byte
    CodeText code;
};

// A background layer of a room; the background is named (empty: none).
struct Layer {
    bool visible = false, foreground = false;
    std::string background;
    int x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int hspeed = 0, vspeed = 0;
    bool stretch = false;
};

struct View {
    bool visible = false;
    int xview = 0, yview = 0, wview = 640, hview = 480;
    int xport = 0, yport = 0, wport = 640, hport = 480;
    int hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
    std::string object;     // the object to follow (empty: followObject)
    int followObject = -1;  // an object index or instance id when no object is named
};

struct Tile {
    std::string background;
    int x = 0, y = 0;
    int left = 0, top = 0, width = 0, height = 0;  // 0 width or height: the whole background
    int depth = 0;
    int id = 0;  // 0: the next free id from 10000001
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;  // blend colour, alpha in the top byte
};

struct Room {
    std::string name;
    std::string origin;  // "game.json:LINE:COLUMN" of it, for messages (empty: made in memory)
    std::string caption;
    int width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    CodeText code;
    std::vector<Instance> instances;
    bool enableViews = false;
    std::vector<Layer> layers;  // up to 8; the rest are default layers
    std::vector<View> views;    // up to 8; the rest are default views
    std::vector<Tile> tiles;
    bool physics = false;
    float gravityX = 0, gravityY = 10, pixelToMetres = 0.1f;
};

struct PathPoint {
    float x = 0, y = 0, speed = 100;
};

struct Path {
    std::string name;
    int kind = 0;  // 0 straight, 1 smooth
    bool closed = true;
    int precision = 4;
    std::vector<PathPoint> points;
};

struct Moment {
    int step = 0;
    CodeText code;
};

struct TimeLine {
    std::string name;
    std::vector<Moment> moments;  // in ascending step order (the writer sorts them)
};

// A decoded image: 8-bit RGBA, rows top-down.
struct Image {
    std::string file;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct Sprite {
    std::string name;
    std::vector<Image> frames;
    int xorigin = 0, yorigin = 0;
    bool precise = false;
    bool transparent = false, smooth = false, preload = true;
    int bboxMode = 0;            // 0 automatic, 1 full image, 2 manual
    int bbox[4] = {0, 0, 0, 0};  // manual box: left, top, right, bottom
    bool singleMask = false;     // one mask (of frame 0) for every frame
    bool trim = false;           // page entries cut to the visible pixels
};

// Extension packages (the extension chunk). Every text is written as a string, so
// an empty name is the empty text, never a stored 0.
struct ExtensionFunction {
    std::string name;
    std::string externalName;
    int id = 0;
    int kind = 12;              // calling convention: 12 cdecl, anything else stdcall
    int returnType = 2;         // 1 string, anything else real
    int argCount = 0;           // -1: any number (no types are written)
    std::vector<int> argTypes;  // 1 string, anything else real; missing ones are written as 2
};

struct ExtensionFile {
    std::string name;
    int kind = 1;  // 1 native library, 2 script file
    std::string init, final;
    std::vector<ExtensionFunction> functions;
};

struct Extension {
    std::string name;
    std::string folder;
    std::vector<ExtensionFile> files;
};

struct Background {
    std::string name;
    Image image;
    bool transparent = false, smooth = false, preload = true;
    bool trim = false;  // the page entry cut to the visible pixels
};

// One glyph as the font chunk stores it: the rectangle on the glyph sheet, the advance
// and the offset from the pen to the rectangle's left edge.
struct Glyph {
    int ch = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int shift = 0, offset = 0;
};

struct Font {
    std::string name;
    std::string face;  // the font face name
    int size = 12;
    bool bold = false, italic = false;
    int first = 32, last = 127;
    int charset = 0, antialias = 1;
    float xscale = 1, yscale = 1;
    Image sheet;  // white pixels whose alpha is the glyphs' coverage
    std::vector<Glyph> glyphs;
};

// A sound resource (the sound chunk's record). A WAV file's bytes go into the audio-data
// chunk; an Ogg Vorbis or MP3 file is music, copied beside the game file where the
// runner's music layer finds it.
struct Sound {
    std::string name;
    int kind = 0;              // 0 sound, 1 music (2 and 3 the older kinds)
    std::string fileName;      // the name stored in the record (the runner plays music by it)
    std::vector<uint8_t> wav;  // empty: no audio data
    std::string musicFile;     // an Ogg or MP3 file of the project folder to place beside the game
    int effects = 0;
    float volume = 1, pan = 0;
    bool preload = true;
};

struct Project {
    std::string dir;  // the project folder; file names in game.json are relative to it
    std::string name;
    std::string headerTag = "GEN8";  // "GEN7" and "GENL" are the older forms
    int headerVersion = 13;
    int buildFlags = 0;
    uint32_t gameId = 0;
    std::string configName = "Default";
    std::string displayName;                // empty: the game's name
    int windowWidth = 0, windowHeight = 0;  // 0: the first room's size
    uint32_t windowFlags = 2;
    uint32_t steamAppId = 0;
    std::vector<std::string> roomOrder;  // empty: every room in stored order
    std::string origin;                  // "game.json:LINE:COLUMN" of the room order, for messages

    // The options chunk: word index -> value, over the defaults the writer starts from.
    std::vector<std::pair<int, uint32_t>> options;
    std::vector<std::pair<std::string, std::string>> constants;
    // options.ini beside the game: sections of keys and values, besides the display name.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ini;

    std::vector<Extension> extensions;
    std::vector<Script> scripts;
    std::vector<Object> objects;
    std::vector<Room> rooms;
    std::vector<Sprite> sprites;
    std::vector<Background> backgrounds;
    std::vector<Font> fonts;
    // The font chunk's code-page table: position n stands for this character code
    // (every position for itself unless the project says otherwise).
    std::vector<uint16_t> codePage;
    std::vector<Path> paths;
    std::vector<TimeLine> timelines;
    std::vector<Sound> sounds;
    int texturePageSize = 1024;
};

// An event name of game.json: "create", or a name that takes a suffix ("alarm3",
// "keyboard:vk_left", "collision:obj_wall").
struct EventName {
    const char* name;
    int type;
    int number;          // -1: the suffix; -2: 10 + the suffix (user events)
    int highest;         // the largest suffix the runner raises an event for
    const char* suffix;  // what the suffix is, for messages and the reference ("" for none)
};
const EventName* EventNames(size_t* count);

// Reads PROJECT_DIR/game.json with its code and image files. False with one line that
// names the file, the line and column, and the fault.
bool LoadProject(const std::string& dir, Project& project, std::string& error);

// A whole file; false with the reason the system gives (or that it is a folder).
bool ReadFile(const std::string& path, std::string& out, std::string& why);
// Writes a whole file; false with the reason.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string& why);

// Decodes a PNG file into 8-bit RGBA.
bool ReadPng(const std::string& path, Image& image, std::string& error);
// Rasterises characters first..last of a TrueType (or other FreeType) font file at a
// pixel size onto one glyph sheet; false with a message.
bool RasteriseFont(const std::string& path, Font& font, std::string& error);
// Encodes 8-bit RGBA as a PNG file image in memory.
bool WritePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace gamepack
