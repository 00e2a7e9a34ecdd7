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
    std::string name;
    std::string source;
    bool Empty() const { return source.empty(); }
};

struct Script {
    std::string name;
    CodeText code;
};

struct Event {
    int type = 0;
    int number = 0;     // for a collision with a named object: set by the writer
    std::string with;   // collision: the other object's name
    CodeText code;
};

struct Object {
    std::string name;
    std::string sprite;  // empty: none
    std::string mask;
    std::string parent;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int depth = 0;
    std::vector<Event> events;
};

struct Instance {
    std::string object;
    int x = 0, y = 0;
    int id = 0;  // 0: the next free id from 100001
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend colour, alpha in the top byte
    CodeText code;
};

struct Room {
    std::string name;
    std::string caption;
    int width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    CodeText code;
    std::vector<Instance> instances;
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
};

// Extension packages (the extension chunk). Every text is written as a string, so
// an empty name is the empty text, never a stored 0.
struct ExtensionFunction {
    std::string name;
    std::string externalName;
    int id = 0;
    int kind = 12;         // calling convention: 12 cdecl, anything else stdcall
    int returnType = 2;    // 1 string, anything else real
    int argCount = 0;      // -1: any number (no types are written)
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

struct Project {
    std::string dir;  // the project folder; file names in game.json are relative to it
    std::string name;
    std::string headerTag = "GEN8";  // "GEN7" and "GENL" are the older forms
    int headerVersion = 13;
    int buildFlags = 0;
    uint32_t gameId = 0;
    std::string configName = "Default";
    std::string displayName;  // empty: the game's name
    int windowWidth = 0, windowHeight = 0;  // 0: the first room's size
    uint32_t windowFlags = 2;
    uint32_t steamAppId = 0;
    std::vector<std::string> roomOrder;  // empty: every room in stored order

    // The options chunk: word index -> value, over the defaults the writer starts from.
    std::vector<std::pair<int, uint32_t>> options;
    std::vector<std::pair<std::string, std::string>> constants;

    std::vector<Extension> extensions;
    std::vector<Script> scripts;
    std::vector<Object> objects;
    std::vector<Room> rooms;
    std::vector<Sprite> sprites;
    int texturePageSize = 1024;
};

// Reads PROJECT_DIR/game.json with its code and image files. False with a message
// that names the file and the fault.
bool LoadProject(const std::string& dir, Project& project, std::string& error);

// Decodes a PNG file into 8-bit RGBA.
bool ReadPng(const std::string& path, Image& image, std::string& error);
// Encodes 8-bit RGBA as a PNG file image in memory.
bool WritePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace gamepack
