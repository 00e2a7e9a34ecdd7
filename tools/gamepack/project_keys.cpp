// The keys of game.json by the object that holds them. A key not listed is refused, so
// a misspelt one is never read as its default.
#include "project_keys.h"

namespace gamepack {
namespace {

using K = JsonKind;

// Pairs the keys one kind of object in game.json may hold with the kind of value each takes. There
// is one array per kind of object, and Set turns it into the KeySet that the header exports.
// Sprites, objects and sounds sit in K::Object values and have no name key in their own arrays,
// whereas rooms is a K::List, so kRoom has to list a name.
const JsonKey kTop[] = {
    {"name", K::Text},       {"version", K::Whole},   {"header_tag", K::Text},   {"build_flags", K::Whole},
    {"game_id", K::Whole},   {"config", K::Text},     {"display_name", K::Text}, {"steam_app_id", K::Whole},
    {"window", K::Object},   {"room_order", K::List}, {"options", K::Object},    {"constants", K::Object},
    {"extensions", K::List}, {"scripts", K::Object},  {"sprites", K::Object},    {"backgrounds", K::Object},
    {"fonts", K::Object},    {"code_page", K::List},  {"paths", K::Object},      {"timelines", K::Object},
    {"sounds", K::Object},   {"objects", K::Object},  {"rooms", K::List},        {"texture_page_size", K::Whole},
    {"ini", K::Object},
};
const JsonKey kWindow[] = {{"width", K::Whole}, {"height", K::Whole}, {"flags", K::Whole}};
// The writer reads the four bbox values for bbox_mode 2, as left, top, right and bottom; for other
// modes it works the box out itself.
const JsonKey kSprite[] = {
    {"frames", K::List},      {"xorigin", K::Whole},    {"yorigin", K::Whole}, {"precise", K::Flag},
    {"transparent", K::Flag}, {"smooth", K::Flag},      {"preload", K::Flag},  {"bbox_mode", K::Whole},
    {"bbox", K::List},        {"single_mask", K::Flag}, {"trim", K::Flag},
};
const JsonKey kBackground[] = {
    {"image", K::Text}, {"transparent", K::Flag}, {"smooth", K::Flag}, {"preload", K::Flag}, {"trim", K::Flag},
};
// antialias is a whole number, unlike bold and italic: the font record stores it plus one in a
// byte of its own.
const JsonKey kFont[] = {
    {"file", K::Text},       {"image", K::Text},    {"glyphs", K::List},   {"face", K::Text},  {"size", K::Whole},
    {"bold", K::Flag},       {"italic", K::Flag},   {"first", K::Whole},   {"last", K::Whole}, {"charset", K::Whole},
    {"antialias", K::Whole}, {"xscale", K::Number}, {"yscale", K::Number},
};
const JsonKey kPath[] = {{"smooth", K::Flag}, {"closed", K::Flag}, {"precision", K::Whole}, {"points", K::List}};
// The keys inside moments are the game's own, so no array here can list them.
const JsonKey kTimeline[] = {{"moments", K::Object}};
const JsonKey kSound[] = {
    {"file", K::Text},  {"file_name", K::Text}, {"kind", K::Whole},    {"volume", K::Number},
    {"pan", K::Number}, {"preload", K::Flag},   {"effects", K::Whole},
};
// sprite, mask and parent are names, which the writer turns into indexes. The keys inside events
// are open-ended event names such as keyboard:vk_left, so they have no array here.
const JsonKey kObject[] = {
    {"sprite", K::Text},     {"mask", K::Text},   {"parent", K::Text},    {"visible", K::Flag},  {"solid", K::Flag},
    {"persistent", K::Flag}, {"depth", K::Whole}, {"physics", K::Object}, {"events", K::Object},
};
const JsonKey kObjectPhysics[] = {
    {"sensor", K::Flag},
    {"shape", K::Whole},
    {"density", K::Number},
    {"restitution", K::Number},
    {"group", K::Whole},
    {"linear_damping", K::Number},
    {"angular_damping", K::Number},
    {"friction", K::Number},
    {"awake", K::Flag},
    {"kinematic", K::Flag},
    {"points", K::List},
};
// backgrounds is a list of layers here but an object of pictures in kTop. The same key may thus
// differ in kind from one object to another, which a single shared table could not express.
const JsonKey kRoom[] = {
    {"name", K::Text},   {"caption", K::Text},    {"width", K::Whole},        {"height", K::Whole},
    {"speed", K::Whole}, {"persistent", K::Flag}, {"colour", K::Whole},       {"show_colour", K::Flag},
    {"code", K::Code},   {"instances", K::List},  {"views_enabled", K::Flag}, {"backgrounds", K::List},
    {"views", K::List},  {"tiles", K::List},      {"physics", K::Object},
};
const JsonKey kInstance[] = {
    {"object", K::Text},   {"x", K::Whole},       {"y", K::Whole},      {"id", K::Whole},     {"code", K::Code},
    {"xscale", K::Number}, {"yscale", K::Number}, {"angle", K::Number}, {"colour", K::Whole},
};
const JsonKey kLayer[] = {
    {"visible", K::Flag}, {"foreground", K::Flag}, {"background", K::Text}, {"x", K::Whole},      {"y", K::Whole},
    {"htiled", K::Flag},  {"vtiled", K::Flag},     {"hspeed", K::Whole},    {"vspeed", K::Whole}, {"stretch", K::Flag},
};
// object may be a name or a number: the writer looks a name up, and without one it stores the
// number the view holds.
const JsonKey kView[] = {
    {"visible", K::Flag}, {"xview", K::Whole},        {"yview", K::Whole},   {"wview", K::Whole},
    {"hview", K::Whole},  {"xport", K::Whole},        {"yport", K::Whole},   {"wport", K::Whole},
    {"hport", K::Whole},  {"hborder", K::Whole},      {"vborder", K::Whole}, {"hspeed", K::Whole},
    {"vspeed", K::Whole}, {"object", K::TextOrWhole},
};
const JsonKey kTile[] = {
    {"background", K::Text}, {"x", K::Whole},       {"y", K::Whole},       {"left", K::Whole},
    {"top", K::Whole},       {"width", K::Whole},   {"height", K::Whole},  {"depth", K::Whole},
    {"id", K::Whole},        {"xscale", K::Number}, {"yscale", K::Number}, {"colour", K::Whole},
};
const JsonKey kRoomPhysics[] = {{"gravity_x", K::Number}, {"gravity_y", K::Number}, {"scale", K::Number}};
const JsonKey kPackage[] = {{"name", K::Text}, {"folder", K::Text}, {"files", K::List}};
// Packages hold files and files hold functions, one array per level. Where a value is
// K::TextOrWhole, a text has to become a number before writing, since the records store whole
// numbers.
const JsonKey kExtensionFile[] = {
    {"name", K::Text}, {"kind", K::TextOrWhole}, {"init", K::Text}, {"final", K::Text}, {"functions", K::List},
};
const JsonKey kExtensionFunction[] = {
    {"name", K::Text},          {"external", K::Text}, {"id", K::Whole},   {"kind", K::TextOrWhole},
    {"return", K::TextOrWhole}, {"args", K::List},     {"argc", K::Whole},
};

template <size_t N>
constexpr KeySet Set(const JsonKey (&keys)[N])
{
    // N comes from the array's type, so a new row changes the count with no other edit. The KeySet
    // points at the array without copying it, which holds because the arrays live as long as the
    // program.
    return {keys, N};
}

}  // namespace

// A const at namespace scope is private to its source file unless declared extern first, so these
// definitions depend on the include of project_keys.h to be visible elsewhere.
const KeySet kTopKeys = Set(kTop), kWindowKeys = Set(kWindow), kSpriteKeys = Set(kSprite),
             kBackgroundKeys = Set(kBackground), kFontKeys = Set(kFont), kPathKeys = Set(kPath),
             kTimelineKeys = Set(kTimeline), kSoundKeys = Set(kSound), kObjectKeys = Set(kObject),
             kObjectPhysicsKeys = Set(kObjectPhysics), kRoomKeys = Set(kRoom), kInstanceKeys = Set(kInstance),
             kLayerKeys = Set(kLayer), kViewKeys = Set(kView), kTileKeys = Set(kTile),
             kRoomPhysicsKeys = Set(kRoomPhysics), kPackageKeys = Set(kPackage),
             kExtensionFileKeys = Set(kExtensionFile), kExtensionFunctionKeys = Set(kExtensionFunction);

}  // namespace gamepack
