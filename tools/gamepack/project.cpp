// Reads a game project folder (game.json, code files, PNG images) into a Project.
#include "project.h"

#include "json_reader.h"
#include "project_keys.h"
#include "runner_compiler.h"

#include <json-c/json.h>

#include <algorithm>
#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gamepack {
namespace {

// LoadProject parses game.json into a json-c tree, walks it section by section and copies what it
// finds into the caller's Project, reading code, images and sounds from disk as it meets their
// names. Reader carries the state of that walk: the folder, the parsed document, the place being
// read and the first error. Failures are kept in Reader::error, and Check refuses to go on once
// one is set, so sections after a failure stop at their first entry. ReadFile, WriteFile and the
// PNG functions do not use Reader and report through a string argument.
struct Reader {
    std::string dir;
    std::string manifest;  // game.json's path, as messages name it
    // Borrowed, not owned: LoadProject sets it to its local JsonDocument, so a Reader must not be
    // used after that document is gone.
    const JsonDocument* doc = nullptr;
    // Empty as long as nothing has failed. The loops of LoadProject test it to learn whether a
    // nested loop or a callback gave up.
    std::string error;
    JsonPosition at;  // the member being read: messages that have no place of their own name it

    bool Fail(const std::string& text) { return FailAt(at, text); }
    bool FailAt(JsonPosition where, const std::string& text)
    {
        // Only the first failure is stored. Callers may take a few more steps after one, and
        // whatever those steps report must not replace the message that came first. The result is
        // false in both cases, so a caller can write return r.Fail(...).
        if (error.empty()) error = manifest + ":" + where.Text() + ": " + text;
        return false;
    }
    // The place of a member of an object, which the messages that follow name.
    void Enter(json_object* object, const char* key) { at = doc->KeyAt(object, key); }

    // The members of an object against the keys it may have.
    bool Check(json_object* object, const KeySet& keys, const std::string& where)
    {
        // This test is what stops the walk after a failure: a loop in LoadProject may leave an
        // inner loop, store a half-read item and move on, but the next item's Check then returns
        // false and ends the section.
        if (!error.empty()) return false;
        return CheckKeys(*doc, manifest, object, keys.keys, keys.count, where, error);
    }
    // The elements of a list of numbers, each checked; false naming the one that is not.
    bool Numbers(json_object* list, const std::string& what, std::vector<double>& out)
    {
        // Cleared first, so one vector can be used again. After a failure it holds the values that
        // came before the bad one, and callers must go by the result, not by the size.
        out.clear();
        for (size_t i = 0; i < json_object_array_length(list); ++i) {
            json_object* v = json_object_array_get_idx(list, i);
            if (!IsKind(v, JsonKind::Number))
                return FailAt(doc->ValueAt(v).line ? doc->ValueAt(v) : doc->ValueAt(list),
                              what + ": each value must be a number, not " + ValueWords(v));
            out.push_back(json_object_get_double(v));
        }
        return true;
    }

    // The name is joined to the project folder as it stands, even if it begins with '/'. The bytes
    // are not changed on the way, which is why ReadSound can use this for WAV and MP3 data too. A
    // failure is reported at the current place.
    bool ReadText(const std::string& file, std::string& out)
    {
        std::string why;
        if (!ReadFile(dir + "/" + file, out, why)) return Fail("cannot read " + file + ": " + why);
        return true;
    }

    // Code is a file name, or {"code": "inline text"}.
    bool Code(json_object* v, const std::string& blockName, CodeText& out, const std::string& where)
    {
        // The name and the description are set before anything can fail. After that one of two
        // fields tells where the text came from: file for code in a file of its own, origin for
        // code written inside game.json.
        out.name = blockName;
        out.where = where;
        const JsonPosition place = doc->ValueAt(v).line ? doc->ValueAt(v) : at;  // null has no place of its own
        if (!IsKind(v, JsonKind::Code))
            return FailAt(place, where + ": code must be a file name or {\"code\": text}, not " + ValueWords(v));
        if (json_object_is_type(v, json_type_string)) {
            const std::string name = json_object_get_string(v);
            out.file = dir + "/" + name;
            // Moves the current place from the member's key to the file name itself, so that a
            // file that cannot be read is reported where it is named.
            at = place;
            return ReadText(name, out.source);
        }
        // Inline code has no file to point at, so its origin is the manifest's path with the place
        // of the value in it.
        out.origin = manifest + ":" + place.Text();
        out.source = json_object_get_string(json_object_object_get(v, "code"));
        return true;
    }
};

// Gives a null pointer for a missing key, for a JSON null (which json-c stores as a null pointer)
// and when o is null or not an object. The getters below thus fall back in all of these cases, and
// can be called on a value that Check has not seen yet.
json_object* Get(json_object* o, const char* key)
{
    json_object* v = nullptr;
    if (o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v)) return v;
    return nullptr;
}

// A value that is not a string gives the fallback too, without an error. Where a text is required,
// the callers pass "" and report the empty result themselves.
std::string GetString(json_object* o, const char* key, const std::string& fallback)
{
    json_object* v = Get(o, key);
    return v && json_object_is_type(v, json_type_string) ? json_object_get_string(v) : fallback;
}

// A value that is there is converted by json-c and its kind is not tested here. Passing the
// field's own value as fallback, as in GetInt(w, "flags", p.windowFlags), keeps the struct's
// default when the key is not given.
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
// Both ends belong to the range: 16777216 passes and 16777217, the first integer single precision
// cannot hold, does not. It takes 64 bits so that callers can test a value before they narrow it
// to int.
bool SpriteCoordinate(int64_t v) { return v >= -kSpriteCoordinateLimit && v <= kSpriteCoordinateLimit; }

bool GetBool(json_object* o, const char* key, bool fallback)
{
    json_object* v = Get(o, key);
    return v ? json_object_get_boolean(v) : fallback;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127, as in UTF-8 names.
std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the bytes begin as an MP3 file does: an ID3 tag, or an MPEG audio frame's sync.
bool LooksLikeMp3(const std::string& bytes)
{
    // compare with a start of 0 and a length of 3 works on shorter strings as well: they just do
    // not match, so no size test is needed here.
    if (bytes.compare(0, 3, "ID3") == 0) return true;
    // The sync is eleven set bits: all of the first byte and the top three of the second. FF FB
    // passes, since FB & E0 is E0; FF 1B does not, since 1B & E0 is 0.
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
    // The extension runs from the last '.' on, in lower case: "music/Theme.OGG" gives ".ogg".
    // Without a '.' the substring starts at the end of the name and is empty, which matches none
    // of the formats below.
    const std::string ext = Lower(file.substr(file.rfind('.') == std::string::npos ? file.size() : file.rfind('.')));
    const bool ogg = ext == ".ogg", mp3 = ext == ".mp3";
    // The file's format chooses the default kind, 1 for Ogg and MP3 and 0 otherwise, so a music
    // file needs no "kind" to pass the test for 1 or 3 below.
    s.kind = int(GetInt(val, "kind", ogg || mp3 ? 1 : 0));
    s.effects = int(GetInt(val, "effects", 0));
    s.volume = float(GetReal(val, "volume", 1));
    s.pan = float(GetReal(val, "pan", 0));
    s.preload = GetBool(val, "preload", true);
    const std::string where = "sound " + name + ": ";
    // With no file to read, the sound is only a reference: the stored name must be given, and both
    // wav and musicFile stay as they were made.
    if (file.empty()) {
        s.fileName = GetString(val, "file_name", "");
        if (s.fileName.empty())
            return r.Fail(where + "\"file\" must name a WAV, Ogg or MP3 file, or \"file_name\" a name");
    } else if (ogg || mp3) {
        if (s.kind != 1 && s.kind != 3)
            return r.Fail(where + (ogg ? "an Ogg" : "an MP3") + " file plays only as music (kind 1 or 3)");
        std::string bytes;
        // The file is read here although only its path is kept, so that one that cannot be read is
        // reported now, with its place in the manifest.
        if (!r.ReadText(file, bytes)) return false;
        if (mp3 && !LooksLikeMp3(bytes)) return r.Fail(where + file + " is not an MP3 file");
        s.musicFile = r.dir + "/" + file;
        // The default name ends in ".mp3" for an Ogg file too: a sound called theme that plays
        // theme.ogg is stored as "theme.mp3".
        s.fileName = GetString(val, "file_name", name + ".mp3");
    } else if (ext == ".wav") {
        std::string bytes;
        if (!r.ReadText(file, bytes)) return false;
        // A WAV file starts with "RIFF", four bytes of size, then "WAVE" at offset 8. The length
        // test must come first, because compare throws when its start lies beyond the end of the
        // string.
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

// A key of a keyboard, key-press or key-release event: a key code, a letter as ord("A")
// gives it, or a vk_ constant of the runner.
bool KeyCode(const std::string& text, long& code)
{
    // Either case of a letter gives the code of the capital: "a" and "A" are both 65. Digits do
    // not come this way, since ParseEventName has already taken them as numeric key codes.
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])))
        return code = std::toupper(static_cast<unsigned char>(text[0])), true;
    int value;
    if (RunnerKeyCode(text, value)) return code = value, true;
    return false;
}

// Splits the key into a name and a suffix, looks the name up in the event table and turns the
// suffix into a number as that entry asks. On success type and number are set, and with as well
// for a collision given by object name; the caller fills in the key and the code. On failure the
// event may be partly set and error says why.
bool ParseEventName(const std::string& key, Event& event, std::string& error)
{
    std::string name = key, suffix;
    size_t colon = key.find(':');
    if (colon != std::string::npos) {
        name = key.substr(0, colon);
        suffix = key.substr(colon + 1);
    }
    // "alarm3", "user5": a trailing number without a colon.
    if (colon == std::string::npos) {
        // Only "alarm" and "user" are split at their first digit: "alarm3" becomes "alarm" and
        // "3", while "create5" stays whole and is then reported as an unknown event. The
        // comparison covers just the part before the digit.
        size_t digits = name.find_first_of("0123456789");
        if (digits != std::string::npos &&
            (name.compare(0, digits, "alarm") == 0 || name.compare(0, digits, "user") == 0)) {
            suffix = name.substr(digits);
            name = name.substr(0, digits);
        }
    }
    size_t count = 0;
    const EventName* names = EventNames(&count);
    const EventName* e = nullptr;
    std::vector<const char*> known;
    for (size_t i = 0; i < count; ++i) {
        // The names are gathered while searching, so that DidYouMean has the whole table to choose
        // from when none matches.
        known.push_back(names[i].name);
        if (name == names[i].name) e = &names[i];
    }
    if (!e) return error = "unknown event \"" + key + "\"" + DidYouMean(name, known), false;
    event.type = e->type;
    // A number of 0 or more in the table is the complete event number, so "step" takes no suffix
    // and "step:1" is refused. Negative entries mean that the number comes from the suffix.
    if (e->number >= 0) {
        if (colon != std::string::npos || !suffix.empty())
            return error = "event \"" + key + "\": \"" + name + "\" takes nothing after it", false;
        event.number = e->number;
        return true;
    }
    // Catches both "alarm" and "alarm:", and also guards the look at suffix[0] below.
    if (suffix.empty()) return error = "event \"" + key + "\": \"" + name + ":\" needs " + e->suffix, false;
    char* end;
    long n = std::strtol(suffix.c_str(), &end, 10);
    // The first character must be a digit because strtol also accepts leading spaces and signs:
    // "-1" is not a number here. Nothing may follow the digits either, so "3dwall" counts as a
    // name and "3" as a number.
    const bool number = std::isdigit(static_cast<unsigned char>(suffix[0])) && !*end;
    if (!number) {
        const bool keyEvent = e->type == 5 || e->type == 9 || e->type == 10;
        // A collision may name its object. The number -1 marks that it is not known yet, and
        // LoadProject's search for repeated events leaves such events out. "collision:3" does not
        // come here and keeps 3 as its number.
        if (e->type == 4) {
            event.with = suffix;  // resolved to an object index by the writer
            event.number = -1;
            return true;
        }
        // KeyCode writes the code into n, so a key given by name passes the same upper limit below
        // as one given by number. "keyboard:5" never gets here: it is key code 5, not the key that
        // types 5.
        if (!keyEvent || !KeyCode(suffix, n))
            return error = "event \"" + key + "\": \"" + suffix + "\" is not " + e->suffix, false;
    }
    // The limit applies to the number as written, before the offset of user events is added:
    // "user15" passes and "user16" is refused, as is "alarm12" with its limit of 11.
    if (n > e->highest)
        return error = "event \"" + key + "\": " + std::to_string(n) + " is beyond " + std::to_string(e->highest) +
                       ", the last " + e->name + " event the runner raises",
               false;
    // User events share type 7 with the other events and start at 10 there, so "user5" becomes
    // number 15. The -2 in the table asks for this offset; -1 takes the number as it is.
    event.number = int(e->number == -2 ? 10 + n : n);
    return true;
}

// Options of game.json by their key, with the options-chunk word each sets.
struct OptionKey {
    const char* key;
    // Written out for each entry because it cannot be taken from the position in the table: the
    // words jump from 23 to 27 and from 29 to 31.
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

// An absent value is a success that leaves out untouched, so the caller's default stays. A number
// is taken without a look at the table; only a name the table does not hold gives false. The
// array's length is part of the parameter's type, which lets one function serve tables of
// different sizes.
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
bool ReadExtensions(Reader& r, json_object* list, std::vector<Extension>& out)
{
    auto fail = [&](json_object* at, const std::string& text) { return r.FailAt(r.doc->ValueAt(at), text); };
    // The id for the next function that gives none. It lives outside the loops, so the count runs
    // on through the files and extensions: after a function with id 100 the next one gets 101,
    // even in another file.
    int nextId = 0;
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        json_object* pv = json_object_array_get_idx(list, i);
        const std::string where = "extension " + std::to_string(i);
        if (!r.Check(pv, kPackageKeys, where)) return false;
        Extension x;
        x.name = GetString(pv, "name", "");
        x.folder = GetString(pv, "folder", x.name);
        // Messages call the extension by its name once that is known, and by its position in the
        // list if it has none.
        const std::string named = "extension " + (x.name.empty() ? std::to_string(i) : x.name);
        json_object* files = Get(pv, "files");
        for (size_t j = 0; files && j < json_object_array_length(files); ++j) {
            json_object* fv = json_object_array_get_idx(files, j);
            // Each level is checked before its members are read, and the message carries the path
            // down to it, such as the extension's name followed by "file 0".
            if (!r.Check(fv, kExtensionFileKeys, named + ": file " + std::to_string(j))) return false;
            ExtensionFile file;
            file.name = GetString(fv, "name", "");
            file.init = GetString(fv, "init", "");
            file.final = GetString(fv, "final", "");
            if (!Kind(Get(fv, "kind"), kFileKinds, file.kind))
                return fail(Get(fv, "kind"),
                            named + ": file " + file.name + ": \"kind\" must be \"library\", \"script\" or a number");
            json_object* functions = Get(fv, "functions");
            for (size_t k = 0; functions && k < json_object_array_length(functions); ++k) {
                json_object* v = json_object_array_get_idx(functions, k);
                if (!r.Check(v, kExtensionFunctionKeys,
                             named + ": file " + file.name + ": function " + std::to_string(k)))
                    return false;
                ExtensionFunction f;
                f.name = GetString(v, "name", "");
                f.externalName = GetString(v, "external", f.name);
                f.id = int(GetInt(v, "id", nextId));
                // Follows an id that was given as well as one that was counted, so a numbered
                // function restarts the count from its own id.
                nextId = f.id + 1;
                const std::string fwhere = named + ": function " + f.name;
                if (!Kind(Get(v, "kind"), kConventions, f.kind))
                    return fail(Get(v, "kind"), fwhere + ": \"kind\" must be \"cdecl\", \"stdcall\" or a number");
                if (!Kind(Get(v, "return"), kValueTypes, f.returnType))
                    return fail(Get(v, "return"), fwhere + ": \"return\" must be \"string\", \"real\" or a number");
                json_object* args = Get(v, "args");
                for (size_t a = 0; args && a < json_object_array_length(args); ++a) {
                    int type = 2;
                    json_object* arg = json_object_array_get_idx(args, a);
                    // The kind is tested first because Kind would take a null for an absent value
                    // and accept it as the default 2. A null entry has no place of its own, so the
                    // message points at the list.
                    if (!IsKind(arg, JsonKind::TextOrWhole) || !Kind(arg, kValueTypes, type))
                        return fail(arg ? arg : args, fwhere + ": each argument is \"string\", \"real\" or a number");
                    f.argTypes.push_back(type);
                }
                // Without "argc" the count is the length of the list. A larger count is accepted,
                // and so is a negative one, which the test below leaves alone; a count of 2 with
                // three listed arguments is refused.
                f.argCount = int(GetInt(v, "argc", int64_t(f.argTypes.size())));
                if (f.argCount >= 0 && size_t(f.argCount) < f.argTypes.size())
                    return fail(Get(v, "argc"), fwhere + ": \"argc\" is smaller than the list of arguments");
                file.functions.push_back(std::move(f));
            }
            x.files.push_back(std::move(file));
        }
        out.push_back(std::move(x));
    }
    return true;
}

}  // namespace

// Event names of game.json: a name alone, or a name with ":SUFFIX" (or a number right
// after "alarm" and "user"). The numbers are the runner's event numbers; the lists the
// runner dispatches from hold numbers up to `highest`.
const EventName kEventNames[] = {
    {"create", 0, 0, 0, ""},
    {"destroy", 1, 0, 0, ""},
    {"alarm", 2, -1, 11, "an alarm number, 0 to 11 (alarm0 or alarm:0)"},
    {"step", 3, 0, 0, ""},
    {"step_begin", 3, 1, 0, ""},
    {"step_end", 3, 2, 0, ""},
    {"collision", 4, -1, 0x7FFFFFFF, "the other object, by name or index (collision:obj_wall)"},
    {"keyboard", 5, -1, 128, "a key: a vk_ name (vk_left), a letter (A) or a key code up to 128 (37)"},
    {"keypress", 9, -1, 128, "a key, as for keyboard"},
    {"keyrelease", 10, -1, 128, "a key, as for keyboard"},
    {"mouse", 6, -1, 128, "a mouse event number (the ev_ constants: 4 for ev_left_press)"},
    {"outside_room", 7, 0, 0, ""},
    {"intersect_boundary", 7, 1, 0, ""},
    {"game_start", 7, 2, 0, ""},
    {"game_end", 7, 3, 0, ""},
    {"room_start", 7, 4, 0, ""},
    {"room_end", 7, 5, 0, ""},
    {"no_more_lives", 7, 6, 0, ""},
    {"animation_end", 7, 7, 0, ""},
    {"end_of_path", 7, 8, 0, ""},
    {"no_more_health", 7, 9, 0, ""},
    {"user", 7, -2, 15, "a user event number, 0 to 15 (user0 or user:0)"},
    {"other", 7, -1, 128, "an other-event number (62 HTTP, 63 dialogs, 60-69 the asynchronous events)"},
    {"draw", 8, 0, 0, ""},
    {"draw_gui", 8, 64, 0, ""},
};

// Gives the length along with the table, since the array's size is not visible to code that sees
// only the pointer. The table is static, so the pointer stays valid and must not be freed.
const EventName* EventNames(size_t* count)
{
    *count = sizeof kEventNames / sizeof kEventNames[0];
    return kEventNames;
}

// Reads until the end of the file instead of relying on the size fstat gives. If opening fails,
// out keeps its old content; a later failure leaves it empty or with the part read so far, so it
// may be used only after true.
bool ReadFile(const std::string& path, std::string& out, std::string& why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return why = std::strerror(errno), false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = std::strerror(errno);
    // On Linux a folder can be opened for reading and fails only at read, so it is caught here and
    // gets a plainer message.
    if (ok && S_ISDIR(st.st_mode)) ok = false, why = "it is a folder, not a file";
    out.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt read before it has delivered a byte. That is no failure, and the
        // same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, why = std::strerror(errno);
        // Ends the loop on an error, where ok is already false, and on 0, the end of the file,
        // where ok stays true.
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return ok;
}

// An existing file is emptied when it is opened, before the first byte is written. A size of 0 is
// valid and gives an empty file. The descriptor is closed on every path once open has succeeded.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return why = std::strerror(errno), false;
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, why = std::strerror(errno);
        // write may take fewer bytes than it was offered, so the pointer and the rest move on by
        // what was taken and the loop offers what is left.
        if (n > 0) p += n, size -= size_t(n);
    }
    // Some file systems report a failed write only at close, so its result counts as well. An
    // earlier error keeps its own reason, because this one is recorded only while ok is still
    // true.
    if (::close(fd) != 0 && ok) ok = false, why = std::strerror(errno);
    return ok;
}

// Decodes in two steps with libpng's simplified interface: the first reads the header, the second
// the pixels, converted to the format set in between. image.file is left alone, so callers may set
// it before or after. Messages already hold the path.
bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::string bytes, why;
    if (!ReadFile(path, bytes, why)) return error = "cannot read " + path + ": " + why, false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    // The interface requires a zeroed structure with the version set before the first call.
    png.version = PNG_IMAGE_VERSION;
    // libpng reads from this memory and does not copy it, so bytes must stay alive and unchanged
    // until the finishing call.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = path + " is not a PNG image (" + png.message + ")";
        return false;
    }
    // Whatever the file holds, the pixels come out as four bytes each: red, green, blue and alpha.
    // This must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: an
    // image of 10 by 5 pixels needs 200 bytes.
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

// Expects image.rgba to hold width * height * 4 bytes with no padding between rows, the layout
// ReadPng makes. The row stride of 0 in both calls tells libpng so.
bool WritePng(const Image& image, std::vector<uint8_t>& out, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out how many bytes the encoded image takes and
    // puts that into size. The second call then writes into a buffer of that length.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    // The second call sets size to the number of bytes it really wrote, and the vector is cut to
    // that.
    out.resize(size);
    return true;
}

// Returns true with error empty, or false with the first message. On failure p is already reset
// and may hold some sections and a half-read item, so the caller must not use it. Names that refer
// to other resources, such as an object's sprite or parent, are copied as text and not looked up
// here.
bool LoadProject(const std::string& dir, Project& p, std::string& error)
{
    p = Project();
    p.dir = dir;
    const std::string manifest = dir + "/game.json";
    std::string text, why;
    if (!ReadFile(manifest, text, why)) return error = "cannot read " + manifest + ": " + why, false;
    JsonDocument doc;
    if (!doc.Parse(text, why)) return error = manifest + ":" + why, false;
    Reader r;
    r.dir = dir;
    r.manifest = manifest;
    r.doc = &doc;
    // Until Enter names a member, messages point at the start of the manifest.
    r.at = {1, 1};
    json_object* root = doc.Root();
    // The comma form used throughout: error is assigned first, then false is returned. Up to the
    // extensions a failure returns at once like this; the sections after them break out of their
    // loops and leave the report to the end of the function.
    if (!r.Check(root, kTopKeys, "")) return error = r.error, false;

    p.name = GetString(root, "name", "");
    if (p.name.empty()) return error = manifest + ":1:1: \"name\" is missing: every game needs a name", false;
    p.headerTag = GetString(root, "header_tag", p.headerTag);
    if (p.headerTag != "GEN8" && p.headerTag != "GEN7" && p.headerTag != "GENL") {
        r.Enter(root, "header_tag");
        // The inner comma matters: Fail must have built the message before r.error is read.
        return error = (r.Fail("\"header_tag\" must be \"GEN8\", \"GEN7\" or \"GENL\""), r.error), false;
    }
    p.headerVersion = int(GetInt(root, "version", p.headerVersion));
    p.buildFlags = int(GetInt(root, "build_flags", 0));
    p.gameId = uint32_t(GetInt(root, "game_id", 0));
    p.configName = GetString(root, "config", p.configName);
    p.displayName = GetString(root, "display_name", "");
    p.steamAppId = uint32_t(GetInt(root, "steam_app_id", 0));
    p.texturePageSize = int(GetInt(root, "texture_page_size", p.texturePageSize));
    if (json_object* w = Get(root, "window")) {
        if (!r.Check(w, kWindowKeys, "window")) return error = r.error, false;
        p.windowWidth = int(GetInt(w, "width", 0));
        p.windowHeight = int(GetInt(w, "height", 0));
        p.windowFlags = uint32_t(GetInt(w, "flags", p.windowFlags));
    }

    if (json_object* opts = Get(root, "options")) {
        // json-c walks an object's members in the order they were added, so options, and likewise
        // scripts, sprites and the other named sections, are stored in the order of the parsed
        // object.
        json_object_object_foreach(opts, key, val)
        {
            r.Enter(opts, key);
            const OptionKey* found = nullptr;
            std::vector<const char*> names;
            for (const OptionKey& o : kOptionKeys) {
                // Gathered in the same pass as the search, for the suggestion in the message about
                // an unknown option.
                names.push_back(o.key);
                if (std::strcmp(o.key, key) == 0) found = &o;
            }
            if (!found)
                return error =
                           (r.Fail("unknown option \"" + std::string(key) + "\"" + DidYouMean(key, names)), r.error),
                       false;
            if (!IsKind(val, JsonKind::Flag))
                return error = (r.Fail("option \"" + std::string(key) + "\" must be true, false or a number, not " +
                                       ValueWords(val)),
                                r.error),
                       false;
            // true and false become 1 and 0. A number is cut to 32 bits, so -1 is stored as
            // 4294967295.
            uint32_t value = json_object_is_type(val, json_type_boolean) ? uint32_t(json_object_get_boolean(val))
                                                                         : uint32_t(json_object_get_int64(val));
            p.options.emplace_back(found->word, value);
        }
    }
    if (json_object* consts = Get(root, "constants")) {
        json_object_object_foreach(consts, key, val)
        {
            if (!IsKind(val, JsonKind::Text) && !IsKind(val, JsonKind::Number)) {
                r.Enter(consts, key);
                return error = (r.Fail("constant " + std::string(key) +
                                       ": the value must be a text of code (\"2*8\") "
                                       "or a number, not " +
                                       ValueWords(val)),
                                r.error),
                       false;
            }
            // A text is stored as the code it is, unevaluated: "2*8" stays "2*8". A number is
            // turned into text, so 16 and "16" give the same constant.
            p.constants.emplace_back(key, json_object_is_type(val, json_type_string) ? json_object_get_string(val)
                                                                                     : json_object_to_json_string(val));
        }
    }
    if (json_object* ini = Get(root, "ini")) {
        json_object_object_foreach(ini, section, keys)
        {
            r.Enter(ini, section);
            if (!json_object_is_type(keys, json_type_object))
                return error =
                           (r.Fail("ini section \"" + std::string(section) + "\" must be an object of keys"), r.error),
                       false;
            std::vector<std::pair<std::string, std::string>> entries;
            json_object_object_foreach(keys, key, val)
            {
                r.Enter(keys, key);
                // The window title has one source, "display_name" at the top level; this key is
                // refused so that the ini section cannot give a second one.
                if (std::strcmp(section, "Mac") == 0 && std::strcmp(key, "DisplayName") == 0)
                    return error = (r.Fail("the title is \"display_name\", not an ini key"), r.error), false;
                // Ini values are stored as text whatever their JSON kind: true becomes "1", false
                // "0", and a number its JSON form. Null, lists and objects are refused.
                if (json_object_is_type(val, json_type_string))
                    entries.emplace_back(key, json_object_get_string(val));
                else if (json_object_is_type(val, json_type_boolean))
                    entries.emplace_back(key, json_object_get_boolean(val) ? "1" : "0");
                else if (IsKind(val, JsonKind::Number))
                    entries.emplace_back(key, json_object_to_json_string(val));
                else
                    return error = (r.Fail("ini key \"" + std::string(key) +
                                           "\" must be a text, a number or true/false, not " + ValueWords(val)),
                                    r.error),
                           false;
            }
            p.ini.emplace_back(section, std::move(entries));
        }
    }

    if (json_object* extensions = Get(root, "extensions")) {
        if (!ReadExtensions(r, extensions, p.extensions)) return error = r.error, false;
    }

    if (json_object* scripts = Get(root, "scripts")) {
        json_object_object_foreach(scripts, key, val)
        {
            r.Enter(scripts, key);
            Script s;
            s.name = key;
            // The break ends only this loop. The sections below still run, but each item there
            // meets Check or a test of r.error first, so reading stops and this message is the one
            // returned.
            if (!r.Code(val, key, s.code, "script " + s.name)) break;
            p.scripts.push_back(std::move(s));
        }
    }

    if (json_object* sprites = Get(root, "sprites")) {
        json_object_object_foreach(sprites, key, val)
        {
            r.Enter(sprites, key);
            if (!r.Check(val, kSpriteKeys, "sprite " + std::string(key))) break;
            Sprite s;
            s.name = key;
            // Kept in 64 bits until tested. Narrowed first, 4294967301 would commonly become 5 and
            // pass the test.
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
                std::vector<double> edges;
                // Makes sure that each edge is a number. The values in edges serve only for the
                // count; the edges themselves are read again below as integers.
                if (!r.Numbers(box, "sprite " + s.name + ": \"bbox\"", edges)) break;
                if (edges.size() != 4) {
                    r.Fail("sprite " + s.name + ": \"bbox\" must list left, top, right and bottom");
                    break;
                }
                bool fits = true;
                for (size_t i = 0; i < 4; ++i) {
                    // Read as a whole number, so an edge of 10.7 becomes 10. The box is filled
                    // before the verdict is known, but one that does not fit leaves the loop
                    // before the sprite is stored.
                    const int64_t edge = json_object_get_int64(json_object_array_get_idx(box, i));
                    fits = fits && SpriteCoordinate(edge);
                    s.bbox[i] = int(edge);
                }
                if (!fits) {
                    r.Fail("sprite " + s.name + ": a \"bbox\" edge lies further than " +
                           std::to_string(kSpriteCoordinateLimit) + " pixels from the image");
                    break;
                }
                // Giving a box without a mode selects mode 2 instead of the default 0. A mode that
                // is written out is kept, even 0.
                if (!Get(val, "bbox_mode")) s.bboxMode = 2;
            }
            s.singleMask = GetBool(val, "single_mask", false);
            s.trim = GetBool(val, "trim", false);
            json_object* frames = Get(val, "frames");
            if (!frames || json_object_array_length(frames) == 0) {
                r.Fail("sprite " + s.name + ": \"frames\" must list at least one PNG file");
                break;
            }
            for (size_t i = 0; i < json_object_array_length(frames); ++i) {
                json_object* frame = json_object_array_get_idx(frames, i);
                if (!json_object_is_type(frame, json_type_string)) {
                    // Points at the list, because a frame that is null has no place of its own.
                    r.FailAt(doc.ValueAt(frames), "sprite " + s.name + ": each frame is a PNG file's name");
                    break;
                }
                Image image;
                image.file = json_object_get_string(frame);
                std::string e;
                if (!ReadPng(dir + "/" + image.file, image, e)) {
                    r.FailAt(doc.ValueAt(frame), "sprite " + s.name + ": " + e);
                    break;
                }
                // The first frame sets the size: if it is 32 by 32, a later one of 32 by 33 is
                // refused. The test is skipped for the first frame, when there is nothing to
                // compare with.
                if (!s.frames.empty() && (image.width != s.frames[0].width || image.height != s.frames[0].height)) {
                    r.FailAt(doc.ValueAt(frame), "sprite " + s.name + ": every frame must have the size of the first");
                    break;
                }
                s.frames.push_back(std::move(image));
            }
            // Also reached when a frame failed, since the breaks above leave only the loop over
            // the frames. The error is set by then, so the next sprite's Check ends the section
            // and LoadProject returns false.
            p.sprites.push_back(std::move(s));
        }
    }

    if (json_object* backgrounds = Get(root, "backgrounds")) {
        json_object_object_foreach(backgrounds, key, val)
        {
            r.Enter(backgrounds, key);
            if (!r.Check(val, kBackgroundKeys, "background " + std::string(key))) break;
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
            // ReadPng fills only the size and the pixels, so the file name set above stays in the
            // image.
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
            r.Enter(fonts, key);
            if (!r.Check(val, kFontKeys, "font " + std::string(key))) break;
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
                if (f.sheet.file.empty() || !glyphs) {
                    r.Fail("font " + f.name + ": needs \"file\", or \"image\" with \"glyphs\"");
                    break;
                }
                if (!ReadPng(dir + "/" + f.sheet.file, f.sheet, e)) {
                    r.Fail("font " + f.name + ": " + e);
                    break;
                }
                for (size_t i = 0; i < json_object_array_length(glyphs); ++i) {
                    json_object* g = json_object_array_get_idx(glyphs, i);
                    std::vector<double> v;
                    const std::string what = "font " + f.name + ": glyph " + std::to_string(i);
                    // The type is tested before the length, since json_object_array_length may be
                    // called only on an array.
                    if (!json_object_is_type(g, json_type_array) || json_object_array_length(g) != 7) {
                        r.FailAt(doc.ValueAt(g).line ? doc.ValueAt(g) : doc.ValueAt(glyphs),
                                 what + " must list 7 numbers");
                        break;
                    }
                    if (!r.Numbers(g, what, v)) break;
                    // Reads the k-th number of this glyph as an integer. It relies on the two
                    // tests above: there are seven entries and each is a number.
                    auto at = [&](size_t k) { return json_object_get_int(json_object_array_get_idx(g, k)); };
                    const Glyph glyph{at(0), at(1), at(2), at(3), at(4), at(5), at(6)};
                    // The runner draws the rectangle from the sheet: it must lie on it.
                    if (glyph.x < 0 || glyph.y < 0 || glyph.w < 0 || glyph.h < 0 || glyph.x + glyph.w > f.sheet.width ||
                        glyph.y + glyph.h > f.sheet.height) {
                        // The right and bottom edges may touch the border: on a sheet 128 wide, x
                        // 120 with w 8 fits and w 9 does not. A width or height of 0 is allowed,
                        // as for a space that has only a shift.
                        r.FailAt(doc.ValueAt(g), what + " lies outside " + f.sheet.file);
                        break;
                    }
                    f.glyphs.push_back(glyph);
                }
                // The glyphs may be listed in any order and are stored by rising character code.
                // The sort is stable, so two entries for the same character keep the order in
                // which they were given.
                std::stable_sort(f.glyphs.begin(), f.glyphs.end(),
                                 [](const Glyph& a, const Glyph& b) { return a.ch < b.ch; });
            }
            p.fonts.push_back(std::move(f));
        }
    }
    if (json_object* page = Get(root, "code_page")) {
        r.Enter(root, "code_page");
        std::vector<double> codes;
        // The length is tested only when every entry is a number, so a list with a bad entry is
        // reported for that entry and not for its length. Without this key the code page stays
        // empty.
        if (r.Numbers(page, "\"code_page\"", codes) && codes.size() != 256)
            r.Fail("\"code_page\" must list 256 character codes");
        for (double code : codes) p.codePage.push_back(uint16_t(code));
    }

    if (json_object* paths = Get(root, "paths")) {
        json_object_object_foreach(paths, key, val)
        {
            r.Enter(paths, key);
            if (!r.Check(val, kPathKeys, "path " + std::string(key))) break;
            Path path;
            path.name = key;
            // The manifest's true or false is stored as kind 1 or 0.
            path.kind = GetBool(val, "smooth", false) ? 1 : 0;
            path.closed = GetBool(val, "closed", true);
            path.precision = int(GetInt(val, "precision", path.precision));
            if (json_object* points = Get(val, "points")) {
                for (size_t i = 0; i < json_object_array_length(points); ++i) {
                    json_object* pt = json_object_array_get_idx(points, i);
                    // Anything that is not a list counts as length 0, so null, a number and a list
                    // of the wrong length all end in the same message, and the length is asked
                    // only of a real list.
                    const size_t n = json_object_is_type(pt, json_type_array) ? json_object_array_length(pt) : 0;
                    std::vector<double> v;
                    if (n != 2 && n != 3) {
                        r.FailAt(doc.ValueAt(pt).line ? doc.ValueAt(pt) : doc.ValueAt(points),
                                 "path " + path.name + ": each point is [x, y] or [x, y, speed]");
                        break;
                    }
                    if (!r.Numbers(pt, "path " + path.name + ": point " + std::to_string(i), v)) break;
                    PathPoint point;
                    point.x = float(v[0]);
                    point.y = float(v[1]);
                    // The speed is optional; a point of two numbers keeps the default of
                    // PathPoint.
                    if (n == 3) point.speed = float(v[2]);
                    path.points.push_back(point);
                }
            }
            p.paths.push_back(std::move(path));
        }
    }

    if (json_object* timelines = Get(root, "timelines")) {
        json_object_object_foreach(timelines, key, val)
        {
            r.Enter(timelines, key);
            if (!r.Check(val, kTimelineKeys, "timeline " + std::string(key))) break;
            TimeLine t;
            t.name = key;
            if (json_object* moments = Get(val, "moments")) {
                json_object_object_foreach(moments, step, code)
                {
                    r.Enter(moments, step);
                    char* end;
                    const long n = std::strtol(step, &end, 10);
                    // The whole key must be a number, so "12a" is refused. The empty key needs its
                    // own test: strtol then stops at the end of the text at once and *end is 0, as
                    // after a good number.
                    if (*end || !*step) {
                        r.Fail("timeline " + t.name + ": moment \"" + step + "\" is not a step number");
                        break;
                    }
                    Moment m;
                    m.step = int(n);
                    // The block name joins the timeline and the key as written, so step 12 of
                    // tl_intro is called "tl_intro.12".
                    if (!r.Code(code, t.name + "." + step, m.code, "timeline " + t.name + " moment " + step)) break;
                    t.moments.push_back(std::move(m));
                }
            }
            p.timelines.push_back(std::move(t));
        }
    }

    if (json_object* sounds = Get(root, "sounds")) {
        json_object_object_foreach(sounds, key, val)
        {
            r.Enter(sounds, key);
            // Check must come first, as ReadSound reads the members without testing which keys are
            // there. ReadSound stores the sound itself, and only when nothing failed.
            if (!r.Check(val, kSoundKeys, "sound " + std::string(key)) || !ReadSound(r, key, val, p)) break;
        }
    }

    if (json_object* objects = Get(root, "objects")) {
        json_object_object_foreach(objects, key, val)
        {
            r.Enter(objects, key);
            if (!r.Check(val, kObjectKeys, "object " + std::string(key))) break;
            Object o;
            o.name = key;
            // Must be taken here, while r.at is still the object's own key; reading the physics
            // and the events moves it on.
            o.origin = manifest + ":" + r.at.Text();
            o.sprite = GetString(val, "sprite", "");
            o.mask = GetString(val, "mask", "");
            o.parent = GetString(val, "parent", "");
            o.visible = GetBool(val, "visible", true);
            o.solid = GetBool(val, "solid", false);
            o.persistent = GetBool(val, "persistent", false);
            o.depth = int(GetInt(val, "depth", 0));
            if (json_object* ph = Get(val, "physics")) {
                r.Enter(val, "physics");
                if (!r.Check(ph, kObjectPhysicsKeys, "object " + o.name + " physics")) break;
                // The member's presence turns physics on, so "physics": {} gives a physics object
                // with the defaults of Object.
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
                        std::vector<double> v;
                        if (!json_object_is_type(pt, json_type_array) || json_object_array_length(pt) != 2) {
                            r.FailAt(doc.ValueAt(pt).line ? doc.ValueAt(pt) : doc.ValueAt(points),
                                     "object " + o.name + ": each shape point is [x, y]");
                            break;
                        }
                        if (!r.Numbers(pt, "object " + o.name + ": shape point " + std::to_string(i), v)) break;
                        // Reached only with exactly two checked numbers, so v[0] and v[1] exist.
                        o.shapePoints.emplace_back(float(v[0]), float(v[1]));
                    }
                // The breaks in the loop over the points leave only that loop. This test carries
                // the failure out to the loop over the objects.
                if (!r.error.empty()) break;
            }
            if (json_object* events = Get(val, "events")) {
                json_object_object_foreach(events, ekey, eval)
                {
                    r.Enter(events, ekey);
                    Event e;
                    std::string err;
                    if (!ParseEventName(ekey, e, err)) {
                        r.Fail("object " + o.name + ": " + err);
                        break;
                    }
                    // Two different keys can mean the same event: "user0" and "other:10" are both
                    // type 7, number 10, and "alarm0" equals "alarm:0". Collisions given by object
                    // name have the number -1 and are left out, since which object they mean is
                    // settled later, by the writer.
                    for (const Event& before : o.events)
                        if (before.type == e.type && before.number == e.number && before.with == e.with &&
                            e.number >= 0) {
                            r.Fail("object " + o.name + ": event \"" + ekey + "\" is the event given before as \"" +
                                   before.key + "\"");
                            break;
                        }
                    // Needed because the break above ends only the search, not the loop over the
                    // events.
                    if (!r.error.empty()) break;
                    // Kept as written, so that a later repeat can be reported with the spelling
                    // that was used first.
                    e.key = ekey;
                    if (!r.Code(eval, o.name + "." + ekey, e.code, "object " + o.name + " event " + ekey)) break;
                    o.events.push_back(std::move(e));
                }
            }
            p.objects.push_back(std::move(o));
        }
    }

    if (json_object* rooms = Get(root, "rooms")) {
        for (size_t i = 0; i < json_object_array_length(rooms) && r.error.empty(); ++i) {
            json_object* val = json_object_array_get_idx(rooms, i);
            // A room that is null has no place of its own, so the message falls back to the
            // "rooms" key.
            r.at = doc.ValueAt(val).line ? doc.ValueAt(val) : doc.KeyAt(root, "rooms");
            Room room;
            // Read before Check so that Check's messages can name the room. This works on a value
            // that is not an object too: the name is then empty and the position in the list is
            // used.
            room.name = GetString(val, "name", "");
            if (!r.Check(val, kRoomKeys, "room " + (room.name.empty() ? std::to_string(i) : room.name))) break;
            if (room.name.empty()) {
                r.Fail("room " + std::to_string(i) + ": \"name\" is missing");
                break;
            }
            // p.rooms[before] exists for each earlier position because every failure ends the loop
            // over the rooms, so the rooms stored so far line up with the list. The same index can
            // therefore be used in the JSON list to name the first place.
            for (size_t before = 0; before < i; ++before)
                if (p.rooms[before].name == room.name) {
                    r.Fail("room " + room.name + " is given twice (first at " +
                           doc.ValueAt(json_object_array_get_idx(rooms, before)).Text() + ")");
                    break;
                }
            // Leaves the loop over the rooms; the break above ended only the comparison.
            if (!r.error.empty()) break;
            const std::string where = "room " + room.name;
            // Taken before the lists below move r.at to their own items.
            room.origin = manifest + ":" + r.at.Text();
            room.caption = GetString(val, "caption", "");
            room.width = int(GetInt(val, "width", room.width));
            room.height = int(GetInt(val, "height", room.height));
            room.speed = int(GetInt(val, "speed", room.speed));
            room.persistent = GetBool(val, "persistent", false);
            room.colour = uint32_t(GetInt(val, "colour", room.colour));
            room.showColour = GetBool(val, "show_colour", true);
            // The result is not tested here: a failure is held in r.error, which keeps the lists
            // below from being read and ends the loop over the rooms.
            if (json_object* code = Get(val, "code")) r.Code(code, "Room." + room.name, room.code, where + " code");
            // Each item of a room's lists: its keys checked, then read.
            auto items = [&](const char* list, const KeySet& keys, const char* what, auto read) {
                // An absent list gives a null pointer and no turns of the loop. The callbacks
                // return nothing; one that fails sets r.error, and the loop condition then stops
                // before the next item.
                json_object* all = Get(val, list);
                for (size_t j = 0; all && j < json_object_array_length(all) && r.error.empty(); ++j) {
                    json_object* item = json_object_array_get_idx(all, j);
                    r.at = doc.ValueAt(item).line ? doc.ValueAt(item) : doc.ValueAt(all);
                    if (r.Check(item, keys, where + " " + what + " " + std::to_string(j))) read(item, j);
                }
            };
            items("instances", kInstanceKeys, "instance", [&](json_object* iv, size_t j) {
                Instance in;
                in.object = GetString(iv, "object", "");
                in.x = int(GetInt(iv, "x", 0));
                in.y = int(GetInt(iv, "y", 0));
                in.id = int(GetInt(iv, "id", 0));
                in.xscale = float(GetReal(iv, "xscale", 1));
                in.yscale = float(GetReal(iv, "yscale", 1));
                in.angle = float(GetReal(iv, "angle", 0));
                in.colour = uint32_t(GetInt(iv, "colour", in.colour));
                // Reading goes on after this failure, but no later message can replace it, and the
                // loop in items ends after this instance.
                if (in.object.empty()) r.Fail(where + " instance " + std::to_string(j) + ": \"object\" is missing");
                // The block name is built from the room and the position in the list, so the first
                // instance of rm_start is "Instance.rm_start.0". Changing the order of the
                // instances therefore renames their code blocks.
                if (json_object* code = Get(iv, "code"))
                    r.Code(code, "Instance." + room.name + "." + std::to_string(j), in.code,
                           where + " instance " + std::to_string(j) + " code");
                room.instances.push_back(std::move(in));
            });
            room.enableViews = GetBool(val, "views_enabled", false);
            items("backgrounds", kLayerKeys, "background layer", [&](json_object* lv, size_t) {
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
            });
            items("views", kViewKeys, "view", [&](json_object* vv, size_t) {
                View v;
                v.visible = GetBool(vv, "visible", false);
                // Pairs each key with the address of its field, so one line reads them all. Only
                // the first pair spells out its type, which the bare braces after it take on, so
                // every field listed must be an int. A key that is not given keeps the field's
                // default.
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
                // The object to follow may be given by name or by index, and each form has its own
                // field. If the key is absent, both keep their defaults.
                json_object* follow = Get(vv, "object");
                if (follow && json_object_is_type(follow, json_type_string))
                    v.object = json_object_get_string(follow);
                else if (follow)
                    v.followObject = int(json_object_get_int64(follow));
                room.views.push_back(v);
            });
            items("tiles", kTileKeys, "tile", [&](json_object* tv, size_t) {
                Tile t;
                t.background = GetString(tv, "background", "");
                // Works as for the views: the name and the address of an int field, with the
                // field's own value as fallback.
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
            });
            if (json_object* physics = Get(val, "physics")) {
                r.Enter(val, "physics");
                // Also fails when one of the lists above did, because Check refuses once an error
                // is set.
                if (!r.Check(physics, kRoomPhysicsKeys, where + " physics")) break;
                room.physics = true;
                room.gravityX = float(GetReal(physics, "gravity_x", room.gravityX));
                room.gravityY = float(GetReal(physics, "gravity_y", room.gravityY));
                room.pixelToMetres = float(GetReal(physics, "scale", room.pixelToMetres));
            }
            p.rooms.push_back(std::move(room));
        }
    }
    if (json_object* order = Get(root, "room_order")) {
        // Set only when an order is given. The names are copied as they stand and not compared
        // with p.rooms here.
        p.origin = manifest + ":" + doc.KeyAt(root, "room_order").Text();
        for (size_t i = 0; i < json_object_array_length(order) && r.error.empty(); ++i) {
            json_object* name = json_object_array_get_idx(order, i);
            // A null entry fails this test as well. The message points at the list, since such an
            // entry has no place of its own.
            if (!json_object_is_type(name, json_type_string))
                r.FailAt(doc.ValueAt(order), "\"room_order\" must list the names of rooms");
            else
                p.roomOrder.push_back(json_object_get_string(name));
        }
    }
    // An absent list and an empty one are both refused, the first at the start of the manifest and
    // the second at the "rooms" key.
    if (r.error.empty() && p.rooms.empty())
        r.FailAt(Get(root, "rooms") ? doc.KeyAt(root, "rooms") : JsonPosition{1, 1},
                 "the game has no rooms: \"rooms\" must list at least one (the game starts in the first)");

    // The sections that broke out of their loops report here. On success this also clears whatever
    // text the caller's string held.
    error = r.error;
    return error.empty();
}

}  // namespace gamepack
