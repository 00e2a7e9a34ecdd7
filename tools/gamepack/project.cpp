// Reads a game project folder (game.json, code files, PNG images) into a Project.
#include "project.h"

#include <json-c/json.h>

#include <algorithm>
#include <png.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gamepack {
namespace {

// Event names of game.json: a name alone, or a name with ":NUMBER" (or ":OBJECT" for
// collisions). The numbers are the runner's event numbers.
struct EventName {
    const char* name;
    int type;
    int number;  // -1: taken from the suffix
};
const EventName kEventNames[] = {
    {"create", 0, 0},        {"destroy", 1, 0},       {"alarm", 2, -1},       {"step", 3, 0},
    {"step_begin", 3, 1},    {"step_end", 3, 2},      {"collision", 4, -1},   {"keyboard", 5, -1},
    {"mouse", 6, -1},        {"other", 7, -1},        {"outside_room", 7, 0}, {"intersect_boundary", 7, 1},
    {"game_start", 7, 2},    {"game_end", 7, 3},      {"room_start", 7, 4},   {"room_end", 7, 5},
    {"no_more_lives", 7, 6}, {"animation_end", 7, 7}, {"end_of_path", 7, 8},  {"no_more_health", 7, 9},
    {"user", 7, -2},         {"draw", 8, 0},          {"draw_gui", 8, 64},    {"keypress", 9, -1},
    {"keyrelease", 10, -1},
};

struct Reader {
    std::string dir;
    std::string error;

    bool Fail(const std::string& text)
    {
        if (error.empty()) error = text;
        return false;
    }

    bool ReadText(const std::string& file, std::string& out)
    {
        std::ifstream in(dir + "/" + file, std::ios::binary);
        if (!in) return Fail("cannot read " + file);
        std::ostringstream s;
        s << in.rdbuf();
        out = s.str();
        return true;
    }

    // Code is a file name, or {"code": "inline text"}.
    bool Code(json_object* v, const std::string& blockName, CodeText& out, const std::string& where)
    {
        out.name = blockName;
        if (json_object_is_type(v, json_type_string)) return ReadText(json_object_get_string(v), out.source);
        json_object* text;
        if (json_object_is_type(v, json_type_object) && json_object_object_get_ex(v, "code", &text) &&
            json_object_is_type(text, json_type_string)) {
            out.source = json_object_get_string(text);
            return true;
        }
        return Fail(where + ": code must be a file name or {\"code\": text}");
    }
};

json_object* Get(json_object* o, const char* key)
{
    json_object* v = nullptr;
    if (o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v)) return v;
    return nullptr;
}

std::string GetString(json_object* o, const char* key, const std::string& fallback)
{
    json_object* v = Get(o, key);
    return v && json_object_is_type(v, json_type_string) ? json_object_get_string(v) : fallback;
}

int64_t GetInt(json_object* o, const char* key, int64_t fallback)
{
    json_object* v = Get(o, key);
    return v ? json_object_get_int64(v) : fallback;
}

double GetReal(json_object* o, const char* key, double fallback)
{
    json_object* v = Get(o, key);
    return v ? json_object_get_double(v) : fallback;
}

// Origins and box edges the runner can still place to the pixel: it draws and moves in
// single precision, which holds every integer up to 2^24 exactly.
constexpr int64_t kSpriteCoordinateLimit = int64_t(1) << 24;
bool SpriteCoordinate(int64_t v) { return v >= -kSpriteCoordinateLimit && v <= kSpriteCoordinateLimit; }

bool GetBool(json_object* o, const char* key, bool fallback)
{
    json_object* v = Get(o, key);
    return v ? json_object_get_boolean(v) : fallback;
}

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the bytes begin as an MP3 file does: an ID3 tag, or an MPEG audio frame's sync.
bool LooksLikeMp3(const std::string& bytes)
{
    if (bytes.compare(0, 3, "ID3") == 0) return true;
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
}

// A sound: a WAV file (its bytes packed), an Ogg or MP3 file (music, placed beside the
// game; stored under the ".mp3" name the runner asks its music layer for), or only a
// stored file name. The stored name is the sound's name with the extension, as the audio
// engine finds its sounds by the name before the '.'.
bool ReadSound(Reader& r, const std::string& name, json_object* val, Project& p)
{
    Sound s;
    s.name = name;
    const std::string file = GetString(val, "file", "");
    const std::string ext = Lower(file.substr(file.rfind('.') == std::string::npos ? file.size() : file.rfind('.')));
    const bool ogg = ext == ".ogg", mp3 = ext == ".mp3";
    s.kind = int(GetInt(val, "kind", ogg || mp3 ? 1 : 0));
    s.effects = int(GetInt(val, "effects", 0));
    s.volume = float(GetReal(val, "volume", 1));
    s.pan = float(GetReal(val, "pan", 0));
    s.preload = GetBool(val, "preload", true);
    const std::string where = "sound " + name + ": ";
    if (file.empty()) {
        s.fileName = GetString(val, "file_name", "");
        if (s.fileName.empty())
            return r.Fail(where + "\"file\" must name a WAV, Ogg or MP3 file, or \"file_name\" a name");
    } else if (ogg || mp3) {
        if (s.kind != 1 && s.kind != 3)
            return r.Fail(where + (ogg ? "an Ogg" : "an MP3") + " file plays only as music (kind 1 or 3)");
        std::string bytes;
        if (!r.ReadText(file, bytes)) return false;
        if (mp3 && !LooksLikeMp3(bytes)) return r.Fail(where + file + " is not an MP3 file");
        s.musicFile = r.dir + "/" + file;
        s.fileName = GetString(val, "file_name", name + ".mp3");
    } else if (ext == ".wav") {
        std::string bytes;
        if (!r.ReadText(file, bytes)) return false;
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            return r.Fail(where + file + " is not a WAV file");
        s.wav.assign(bytes.begin(), bytes.end());
        s.fileName = GetString(val, "file_name", name + ".wav");
    } else {
        return r.Fail(where + file + " is not a WAV, Ogg or MP3 file");
    }
    p.sounds.push_back(std::move(s));
    return true;
}

bool ParseEventName(const std::string& key, Event& event, std::string& error)
{
    std::string name = key, suffix;
    size_t colon = key.find(':');
    if (colon != std::string::npos) {
        name = key.substr(0, colon);
        suffix = key.substr(colon + 1);
    }
    // "alarm3", "user5": a trailing number without a colon.
    if (suffix.empty()) {
        size_t digits = name.find_first_of("0123456789");
        if (digits != std::string::npos &&
            (name.compare(0, digits, "alarm") == 0 || name.compare(0, digits, "user") == 0)) {
            suffix = name.substr(digits);
            name = name.substr(0, digits);
        }
    }
    for (const EventName& e : kEventNames) {
        if (name != e.name) continue;
        event.type = e.type;
        if (e.number >= 0) {
            if (!suffix.empty()) break;
            event.number = e.number;
            return true;
        }
        if (suffix.empty()) break;
        if (e.type == 4 && suffix.find_first_not_of("0123456789") != std::string::npos) {
            event.with = suffix;  // resolved to an object index by the writer
            event.number = -1;
            return true;
        }
        char* end;
        long n = std::strtol(suffix.c_str(), &end, 10);
        if (*end || n < 0) break;
        event.number = int(e.number == -2 ? 10 + n : n);
        return true;
    }
    error = "unknown event \"" + key + "\"";
    return false;
}

// Options of game.json by their key, with the options-chunk word each sets.
struct OptionKey {
    const char* key;
    int word;
};
const OptionKey kOptionKeys[] = {
    {"fullscreen", 0},
    {"interpolate", 1},
    {"new_audio", 2},
    {"noborder", 3},
    {"showcursor", 4},
    {"scale", 5},
    {"sizeable", 6},
    {"stayontop", 7},
    {"windowcolor", 8},
    {"changeresolution", 9},
    {"colordepth", 10},
    {"resolution", 11},
    {"frequency", 12},
    {"nobuttons", 13},
    {"sync_vertex", 14},
    {"screenkey", 15},
    {"helpkey", 16},
    {"quitkey", 17},
    {"savekey", 18},
    {"screenshotkey", 19},
    {"closeesc", 20},
    {"priority", 21},
    {"freeze", 22},
    {"showprogress", 23},
    {"loadtransparent", 27},
    {"loadalpha", 28},
    {"scaleprogress", 29},
    {"writeerrors", 31},
    {"aborterrors", 32},
    {"variableerrors", 33},
    {"creationeventorder", 34},
};

// A kind given by name or by number: the names are those of the table, any number is taken as it is.
struct KindName {
    const char* name;
    int value;
};
const KindName kFileKinds[] = {{"library", 1}, {"script", 2}};
const KindName kConventions[] = {{"cdecl", 12}, {"stdcall", 0}};
const KindName kValueTypes[] = {{"string", 1}, {"real", 2}};

template <size_t N>
bool Kind(json_object* v, const KindName (&names)[N], int& out)
{
    if (!v) return true;
    if (!json_object_is_type(v, json_type_string)) {
        out = int(json_object_get_int64(v));
        return true;
    }
    for (const KindName& k : names)
        if (std::strcmp(k.name, json_object_get_string(v)) == 0) return out = k.value, true;
    return false;
}

// "extensions": [ { "name", "folder", "files": [ { "name", "kind", "init", "final",
//   "functions": [ { "name", "external", "id", "kind", "return", "args", "argc" } ] } ] } ]
bool ReadExtensions(json_object* list, std::vector<Extension>& out, std::string& error)
{
    auto fail = [&](const std::string& text) { return error = text, false; };
    auto isArray = [](json_object* v) { return v && json_object_is_type(v, json_type_array); };
    if (!isArray(list)) return fail("\"extensions\" must be a list");
    int nextId = 0;
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        json_object* pv = json_object_array_get_idx(list, i);
        Extension x;
        x.name = GetString(pv, "name", "");
        x.folder = GetString(pv, "folder", x.name);
        const std::string where = "extension " + (x.name.empty() ? std::to_string(i) : x.name);
        json_object* files = Get(pv, "files");
        if (files && !isArray(files)) return fail(where + ": \"files\" must be a list");
        for (size_t j = 0; files && j < json_object_array_length(files); ++j) {
            json_object* fv = json_object_array_get_idx(files, j);
            ExtensionFile file;
            file.name = GetString(fv, "name", "");
            file.init = GetString(fv, "init", "");
            file.final = GetString(fv, "final", "");
            if (!Kind(Get(fv, "kind"), kFileKinds, file.kind))
                return fail(where + ": file " + file.name + ": \"kind\" must be \"library\", \"script\" or a number");
            json_object* functions = Get(fv, "functions");
            if (functions && !isArray(functions))
                return fail(where + ": file " + file.name + ": \"functions\" must be a list");
            for (size_t k = 0; functions && k < json_object_array_length(functions); ++k) {
                json_object* v = json_object_array_get_idx(functions, k);
                ExtensionFunction f;
                f.name = GetString(v, "name", "");
                f.externalName = GetString(v, "external", f.name);
                f.id = int(GetInt(v, "id", nextId));
                nextId = f.id + 1;
                const std::string fwhere = where + ": function " + f.name;
                if (!Kind(Get(v, "kind"), kConventions, f.kind))
                    return fail(fwhere + ": \"kind\" must be \"cdecl\", \"stdcall\" or a number");
                if (!Kind(Get(v, "return"), kValueTypes, f.returnType))
                    return fail(fwhere + ": \"return\" must be \"string\", \"real\" or a number");
                json_object* args = Get(v, "args");
                if (args && !isArray(args)) return fail(fwhere + ": \"args\" must be a list");
                for (size_t a = 0; args && a < json_object_array_length(args); ++a) {
                    int type = 2;
                    if (!Kind(json_object_array_get_idx(args, a), kValueTypes, type))
                        return fail(fwhere + ": each argument is \"string\", \"real\" or a number");
                    f.argTypes.push_back(type);
                }
                f.argCount = int(GetInt(v, "argc", int64_t(f.argTypes.size())));
                if (f.argCount >= 0 && size_t(f.argCount) < f.argTypes.size())
                    return fail(fwhere + ": \"argc\" is smaller than the list of arguments");
                file.functions.push_back(std::move(f));
            }
            x.files.push_back(std::move(file));
        }
        out.push_back(std::move(x));
    }
    return true;
}

}  // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool WritePng(const Image& image, std::vector<uint8_t>& out, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    out.resize(size);
    return true;
}

bool LoadProject(const std::string& dir, Project& p, std::string& error)
{
    Reader r{dir, {}};
    p = Project();
    p.dir = dir;
    const std::string manifest = dir + "/game.json";
    json_object* root = json_object_from_file(manifest.c_str());
    if (!root) {
        error = manifest + ": " + json_util_get_last_err();
        return false;
    }
    struct Free {
        json_object* o;
        ~Free() { json_object_put(o); }
    } hold{root};
    if (!json_object_is_type(root, json_type_object)) {
        error = manifest + ": the top level must be an object";
        return false;
    }

    p.name = GetString(root, "name", "");
    if (p.name.empty()) {
        error = manifest + ": \"name\" is missing";
        return false;
    }
    p.headerTag = GetString(root, "header_tag", p.headerTag);
    p.headerVersion = int(GetInt(root, "version", p.headerVersion));
    p.buildFlags = int(GetInt(root, "build_flags", 0));
    p.gameId = uint32_t(GetInt(root, "game_id", 0));
    p.configName = GetString(root, "config", p.configName);
    p.displayName = GetString(root, "display_name", "");
    p.steamAppId = uint32_t(GetInt(root, "steam_app_id", 0));
    p.texturePageSize = int(GetInt(root, "texture_page_size", p.texturePageSize));
    if (json_object* w = Get(root, "window")) {
        p.windowWidth = int(GetInt(w, "width", 0));
        p.windowHeight = int(GetInt(w, "height", 0));
        p.windowFlags = uint32_t(GetInt(w, "flags", p.windowFlags));
    }

    if (json_object* opts = Get(root, "options")) {
        json_object_object_foreach(opts, key, val)
        {
            const OptionKey* found = nullptr;
            for (const OptionKey& o : kOptionKeys)
                if (std::strcmp(o.key, key) == 0) found = &o;
            if (!found) {
                error = manifest + ": unknown option \"" + key + "\"";
                return false;
            }
            uint32_t value = json_object_is_type(val, json_type_boolean) ? uint32_t(json_object_get_boolean(val))
                                                                         : uint32_t(json_object_get_int64(val));
            p.options.emplace_back(found->word, value);
        }
    }
    if (json_object* consts = Get(root, "constants")) {
        json_object_object_foreach(consts, key, val)
        {
            p.constants.emplace_back(key, json_object_is_type(val, json_type_string) ? json_object_get_string(val)
                                                                                     : json_object_to_json_string(val));
        }
    }

    if (json_object* extensions = Get(root, "extensions")) {
        std::string e;
        if (!ReadExtensions(extensions, p.extensions, e)) return error = manifest + ": " + e, false;
    }

    if (json_object* scripts = Get(root, "scripts")) {
        json_object_object_foreach(scripts, key, val)
        {
            Script s;
            s.name = key;
            if (!r.Code(val, key, s.code, "script " + s.name)) break;
            p.scripts.push_back(std::move(s));
        }
    }

    if (json_object* sprites = Get(root, "sprites")) {
        json_object_object_foreach(sprites, key, val)
        {
            Sprite s;
            s.name = key;
            const int64_t xorigin = GetInt(val, "xorigin", 0), yorigin = GetInt(val, "yorigin", 0);
            if (!SpriteCoordinate(xorigin) || !SpriteCoordinate(yorigin)) {
                r.Fail("sprite " + s.name + ": the origin " + std::to_string(xorigin) + ", " + std::to_string(yorigin) +
                       " lies further than " + std::to_string(kSpriteCoordinateLimit) + " pixels from the image");
                break;
            }
            s.xorigin = int(xorigin);
            s.yorigin = int(yorigin);
            s.precise = GetBool(val, "precise", false);
            s.transparent = GetBool(val, "transparent", false);
            s.smooth = GetBool(val, "smooth", false);
            s.preload = GetBool(val, "preload", true);
            s.bboxMode = int(GetInt(val, "bbox_mode", 0));
            if (json_object* box = Get(val, "bbox")) {
                if (!json_object_is_type(box, json_type_array) || json_object_array_length(box) != 4) {
                    r.Fail("sprite " + s.name + ": \"bbox\" must list left, top, right and bottom");
                    break;
                }
                bool fits = true;
                for (size_t i = 0; i < 4; ++i) {
                    const int64_t edge = json_object_get_int64(json_object_array_get_idx(box, i));
                    fits = fits && SpriteCoordinate(edge);
                    s.bbox[i] = int(edge);
                }
                if (!fits) {
                    r.Fail("sprite " + s.name + ": a \"bbox\" edge lies further than " +
                           std::to_string(kSpriteCoordinateLimit) + " pixels from the image");
                    break;
                }
                if (!Get(val, "bbox_mode")) s.bboxMode = 2;
            }
            s.singleMask = GetBool(val, "single_mask", false);
            s.trim = GetBool(val, "trim", false);
            json_object* frames = Get(val, "frames");
            if (!frames || !json_object_is_type(frames, json_type_array) || json_object_array_length(frames) == 0) {
                r.Fail("sprite " + s.name + ": \"frames\" must list at least one PNG file");
                break;
            }
            for (size_t i = 0; i < json_object_array_length(frames); ++i) {
                Image image;
                image.file = json_object_get_string(json_object_array_get_idx(frames, i));
                std::string e;
                if (!ReadPng(dir + "/" + image.file, image, e)) {
                    r.Fail("sprite " + s.name + ": " + e);
                    break;
                }
                if (!s.frames.empty() && (image.width != s.frames[0].width || image.height != s.frames[0].height)) {
                    r.Fail("sprite " + s.name + ": every frame must have the size of the first");
                    break;
                }
                s.frames.push_back(std::move(image));
            }
            p.sprites.push_back(std::move(s));
        }
    }

    if (json_object* backgrounds = Get(root, "backgrounds")) {
        json_object_object_foreach(backgrounds, key, val)
        {
            Background b;
            b.name = key;
            b.transparent = GetBool(val, "transparent", false);
            b.smooth = GetBool(val, "smooth", false);
            b.preload = GetBool(val, "preload", true);
            b.trim = GetBool(val, "trim", false);
            b.image.file = GetString(val, "image", "");
            std::string e;
            if (b.image.file.empty()) {
                r.Fail("background " + b.name + ": \"image\" must name a PNG file");
                break;
            }
            if (!ReadPng(dir + "/" + b.image.file, b.image, e)) {
                r.Fail("background " + b.name + ": " + e);
                break;
            }
            p.backgrounds.push_back(std::move(b));
        }
    }

    if (json_object* fonts = Get(root, "fonts")) {
        json_object_object_foreach(fonts, key, val)
        {
            Font f;
            f.name = key;
            f.face = GetString(val, "face", "");
            f.size = int(GetInt(val, "size", f.size));
            f.bold = GetBool(val, "bold", false);
            f.italic = GetBool(val, "italic", false);
            f.first = int(GetInt(val, "first", f.first));
            f.last = int(GetInt(val, "last", f.last));
            f.charset = int(GetInt(val, "charset", 0));
            f.antialias = int(GetInt(val, "antialias", 1));
            f.xscale = float(GetReal(val, "xscale", 1));
            f.yscale = float(GetReal(val, "yscale", 1));
            const std::string file = GetString(val, "file", "");
            std::string e;
            if (!file.empty()) {
                // A font file, rasterised here; a name that is not absolute is in the project folder.
                if (!RasteriseFont(file[0] == '/' ? file : dir + "/" + file, f, e)) {
                    r.Fail("font " + f.name + ": " + e);
                    break;
                }
            } else {
                // A glyph image and its glyph table: [character, x, y, w, h, shift, offset] each.
                f.sheet.file = GetString(val, "image", "");
                json_object* glyphs = Get(val, "glyphs");
                if (f.sheet.file.empty() || !glyphs || !json_object_is_type(glyphs, json_type_array)) {
                    r.Fail("font " + f.name + ": needs \"file\", or \"image\" with \"glyphs\"");
                    break;
                }
                if (!ReadPng(dir + "/" + f.sheet.file, f.sheet, e)) {
                    r.Fail("font " + f.name + ": " + e);
                    break;
                }
                for (size_t i = 0; i < json_object_array_length(glyphs); ++i) {
                    json_object* g = json_object_array_get_idx(glyphs, i);
                    if (!json_object_is_type(g, json_type_array) || json_object_array_length(g) != 7) {
                        r.Fail("font " + f.name + ": glyph " + std::to_string(i) + " must list 7 numbers");
                        break;
                    }
                    auto at = [&](size_t k) { return json_object_get_int(json_object_array_get_idx(g, k)); };
                    const Glyph glyph{at(0), at(1), at(2), at(3), at(4), at(5), at(6)};
                    // The runner draws the rectangle from the sheet: it must lie on it.
                    if (glyph.x < 0 || glyph.y < 0 || glyph.w < 0 || glyph.h < 0 || glyph.x + glyph.w > f.sheet.width ||
                        glyph.y + glyph.h > f.sheet.height) {
                        r.Fail("font " + f.name + ": glyph " + std::to_string(i) + " lies outside " + f.sheet.file);
                        break;
                    }
                    f.glyphs.push_back(glyph);
                }
                std::stable_sort(f.glyphs.begin(), f.glyphs.end(),
                                 [](const Glyph& a, const Glyph& b) { return a.ch < b.ch; });
            }
            p.fonts.push_back(std::move(f));
        }
    }
    if (json_object* page = Get(root, "code_page")) {
        if (!json_object_is_type(page, json_type_array) || json_object_array_length(page) != 256)
            return error = manifest + ": \"code_page\" must list 256 character codes", false;
        for (size_t i = 0; i < 256; ++i)
            p.codePage.push_back(uint16_t(json_object_get_int(json_object_array_get_idx(page, i))));
    }

    if (json_object* paths = Get(root, "paths")) {
        json_object_object_foreach(paths, key, val)
        {
            Path path;
            path.name = key;
            path.kind = GetBool(val, "smooth", false) ? 1 : 0;
            path.closed = GetBool(val, "closed", true);
            path.precision = int(GetInt(val, "precision", path.precision));
            if (json_object* points = Get(val, "points")) {
                for (size_t i = 0; i < json_object_array_length(points); ++i) {
                    json_object* pt = json_object_array_get_idx(points, i);
                    const size_t n = json_object_is_type(pt, json_type_array) ? json_object_array_length(pt) : 0;
                    if (n != 2 && n != 3) {
                        r.Fail("path " + path.name + ": each point is [x, y] or [x, y, speed]");
                        break;
                    }
                    PathPoint point;
                    point.x = float(json_object_get_double(json_object_array_get_idx(pt, 0)));
                    point.y = float(json_object_get_double(json_object_array_get_idx(pt, 1)));
                    if (n == 3) point.speed = float(json_object_get_double(json_object_array_get_idx(pt, 2)));
                    path.points.push_back(point);
                }
            }
            p.paths.push_back(std::move(path));
        }
    }

    if (json_object* timelines = Get(root, "timelines")) {
        json_object_object_foreach(timelines, key, val)
        {
            TimeLine t;
            t.name = key;
            if (json_object* moments = Get(val, "moments")) {
                json_object_object_foreach(moments, step, code)
                {
                    char* end;
                    const long n = std::strtol(step, &end, 10);
                    if (*end || !*step) {
                        r.Fail("timeline " + t.name + ": moment \"" + step + "\" is not a step number");
                        break;
                    }
                    Moment m;
                    m.step = int(n);
                    if (!r.Code(code, t.name + "." + step, m.code, "timeline " + t.name)) break;
                    t.moments.push_back(std::move(m));
                }
            }
            p.timelines.push_back(std::move(t));
        }
    }

    if (json_object* sounds = Get(root, "sounds")) {
        json_object_object_foreach(sounds, key, val)
        {
            if (!ReadSound(r, key, val, p)) break;
        }
    }

    if (json_object* objects = Get(root, "objects")) {
        json_object_object_foreach(objects, key, val)
        {
            Object o;
            o.name = key;
            o.sprite = GetString(val, "sprite", "");
            o.mask = GetString(val, "mask", "");
            o.parent = GetString(val, "parent", "");
            o.visible = GetBool(val, "visible", true);
            o.solid = GetBool(val, "solid", false);
            o.persistent = GetBool(val, "persistent", false);
            o.depth = int(GetInt(val, "depth", 0));
            if (json_object* ph = Get(val, "physics")) {
                o.physics = true;
                o.sensor = GetBool(ph, "sensor", o.sensor);
                o.shape = int(GetInt(ph, "shape", o.shape));
                o.density = float(GetReal(ph, "density", o.density));
                o.restitution = float(GetReal(ph, "restitution", o.restitution));
                o.group = int(GetInt(ph, "group", o.group));
                o.linearDamping = float(GetReal(ph, "linear_damping", o.linearDamping));
                o.angularDamping = float(GetReal(ph, "angular_damping", o.angularDamping));
                o.friction = float(GetReal(ph, "friction", o.friction));
                o.awake = GetBool(ph, "awake", o.awake);
                o.kinematic = GetBool(ph, "kinematic", o.kinematic);
                if (json_object* points = Get(ph, "points"))
                    for (size_t i = 0; i < json_object_array_length(points); ++i) {
                        json_object* pt = json_object_array_get_idx(points, i);
                        if (!json_object_is_type(pt, json_type_array) || json_object_array_length(pt) != 2) {
                            r.Fail("object " + o.name + ": each shape point is [x, y]");
                            break;
                        }
                        o.shapePoints.emplace_back(float(json_object_get_double(json_object_array_get_idx(pt, 0))),
                                                   float(json_object_get_double(json_object_array_get_idx(pt, 1))));
                    }
            }
            if (json_object* events = Get(val, "events")) {
                json_object_object_foreach(events, ekey, eval)
                {
                    Event e;
                    std::string err;
                    if (!ParseEventName(ekey, e, err)) {
                        r.Fail("object " + o.name + ": " + err);
                        break;
                    }
                    if (!r.Code(eval, o.name + "." + ekey, e.code, "object " + o.name + " event " + ekey)) break;
                    o.events.push_back(std::move(e));
                }
            }
            p.objects.push_back(std::move(o));
        }
    }

    if (json_object* rooms = Get(root, "rooms")) {
        if (!json_object_is_type(rooms, json_type_array)) return error = manifest + ": \"rooms\" must be a list", false;
        for (size_t i = 0; i < json_object_array_length(rooms); ++i) {
            json_object* val = json_object_array_get_idx(rooms, i);
            Room room;
            room.name = GetString(val, "name", "");
            if (room.name.empty()) {
                r.Fail("room " + std::to_string(i) + ": \"name\" is missing");
                break;
            }
            room.caption = GetString(val, "caption", "");
            room.width = int(GetInt(val, "width", room.width));
            room.height = int(GetInt(val, "height", room.height));
            room.speed = int(GetInt(val, "speed", room.speed));
            room.persistent = GetBool(val, "persistent", false);
            room.colour = uint32_t(GetInt(val, "colour", room.colour));
            room.showColour = GetBool(val, "show_colour", true);
            if (json_object* code = Get(val, "code")) r.Code(code, "Room." + room.name, room.code, "room " + room.name);
            if (json_object* insts = Get(val, "instances")) {
                for (size_t j = 0; j < json_object_array_length(insts); ++j) {
                    json_object* iv = json_object_array_get_idx(insts, j);
                    Instance in;
                    in.object = GetString(iv, "object", "");
                    in.x = int(GetInt(iv, "x", 0));
                    in.y = int(GetInt(iv, "y", 0));
                    in.id = int(GetInt(iv, "id", 0));
                    in.xscale = float(GetReal(iv, "xscale", 1));
                    in.yscale = float(GetReal(iv, "yscale", 1));
                    in.angle = float(GetReal(iv, "angle", 0));
                    in.colour = uint32_t(GetInt(iv, "colour", in.colour));
                    if (json_object* code = Get(iv, "code"))
                        r.Code(code, "Instance." + room.name + "." + std::to_string(j), in.code, "room " + room.name);
                    room.instances.push_back(std::move(in));
                }
            }
            room.enableViews = GetBool(val, "views_enabled", false);
            if (json_object* layers = Get(val, "backgrounds")) {
                for (size_t j = 0; j < json_object_array_length(layers); ++j) {
                    json_object* lv = json_object_array_get_idx(layers, j);
                    Layer l;
                    l.visible = GetBool(lv, "visible", false);
                    l.foreground = GetBool(lv, "foreground", false);
                    l.background = GetString(lv, "background", "");
                    l.x = int(GetInt(lv, "x", 0));
                    l.y = int(GetInt(lv, "y", 0));
                    l.htiled = GetBool(lv, "htiled", true);
                    l.vtiled = GetBool(lv, "vtiled", true);
                    l.hspeed = int(GetInt(lv, "hspeed", 0));
                    l.vspeed = int(GetInt(lv, "vspeed", 0));
                    l.stretch = GetBool(lv, "stretch", false);
                    room.layers.push_back(l);
                }
            }
            if (json_object* views = Get(val, "views")) {
                for (size_t j = 0; j < json_object_array_length(views); ++j) {
                    json_object* vv = json_object_array_get_idx(views, j);
                    View v;
                    v.visible = GetBool(vv, "visible", false);
                    for (auto [name, field] : {std::pair{"xview", &v.xview},
                                               {"yview", &v.yview},
                                               {"wview", &v.wview},
                                               {"hview", &v.hview},
                                               {"xport", &v.xport},
                                               {"yport", &v.yport},
                                               {"wport", &v.wport},
                                               {"hport", &v.hport},
                                               {"hborder", &v.hborder},
                                               {"vborder", &v.vborder},
                                               {"hspeed", &v.hspeed},
                                               {"vspeed", &v.vspeed}})
                        *field = int(GetInt(vv, name, *field));
                    json_object* follow = Get(vv, "object");
                    if (follow && json_object_is_type(follow, json_type_string))
                        v.object = json_object_get_string(follow);
                    else if (follow)
                        v.followObject = int(json_object_get_int64(follow));
                    room.views.push_back(v);
                }
            }
            if (json_object* tiles = Get(val, "tiles")) {
                for (size_t j = 0; j < json_object_array_length(tiles); ++j) {
                    json_object* tv = json_object_array_get_idx(tiles, j);
                    Tile t;
                    t.background = GetString(tv, "background", "");
                    for (auto [name, field] : {std::pair{"x", &t.x},
                                               {"y", &t.y},
                                               {"left", &t.left},
                                               {"top", &t.top},
                                               {"width", &t.width},
                                               {"height", &t.height},
                                               {"depth", &t.depth},
                                               {"id", &t.id}})
                        *field = int(GetInt(tv, name, *field));
                    t.xscale = float(GetReal(tv, "xscale", 1));
                    t.yscale = float(GetReal(tv, "yscale", 1));
                    t.colour = uint32_t(GetInt(tv, "colour", t.colour));
                    room.tiles.push_back(t);
                }
            }
            if (json_object* physics = Get(val, "physics")) {
                room.physics = true;
                room.gravityX = float(GetReal(physics, "gravity_x", room.gravityX));
                room.gravityY = float(GetReal(physics, "gravity_y", room.gravityY));
                room.pixelToMetres = float(GetReal(physics, "scale", room.pixelToMetres));
            }
            p.rooms.push_back(std::move(room));
        }
    }
    if (json_object* order = Get(root, "room_order")) {
        for (size_t i = 0; i < json_object_array_length(order); ++i)
            p.roomOrder.push_back(json_object_get_string(json_object_array_get_idx(order, i)));
    }

    if (!r.error.empty()) {
        error = manifest + ": " + r.error;
        return false;
    }
    return true;
}

}  // namespace gamepack
