// Built-ins of the sprite resources: queries, setters, loading from files, captures,
// copies, merging, deleting and saving. Two signature sets stand for the version-dependent
// members; the bindings choose their form by the number of arguments passed.
#include "gamedata/resource_builtins.h"

#include "foundation/console.h"
#include "gamedata/loader.h"
#include "gamedata/resource_bindings.h"
#include "gamedata/sprite.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap32.h"
#include "graphics/png_writer.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Script calls on sprites arrive here as built-ins that read their arguments, find the sprite in
// the table by its index and pass the work to CSprite or the Sprite_ functions. kSprite hands the
// table's functions to the shared resource templates, so exists, name, delete, duplicate and
// assign need no bodies here. Changes to origin, box, masks or frames end by marking instances
// dirty with the sprite's index. InitSpriteFunctions registers the tables, and the file version
// must be known by then, since it picks one of two signature blocks that share names.
const ResourceKind kSprite = {"sprite", Sprite_Exists, Sprite_Name, Sprite_Delete, Sprite_Duplicate, Sprite_Assign};

// The sprite named by argument 0, or null.
CSprite* SpriteArg(int argc, const RValue* args) { return ResourceArg<CSprite, Sprite_Data>(argc, args); }

// ---- Names and getters ----

constexpr TRoutine F_SpriteExists = F_ResourceExists<kSprite>;
constexpr TRoutine F_SpriteGetName = F_ResourceGetName<kSprite>;

// The accessor is a template argument, so a new property needs just a small function below and a
// row in kSpriteQueries, as with F_SpriteGet<Width>.
template <int (*Get)(const CSprite&)>
constexpr TRoutine F_SpriteGet = F_ResourceGet<CSprite, Sprite_Data, Get>;

// These accessors all return int to fit the Get parameter above; flags such as GetTransparent
// therefore reach the script as 0 or 1.
int Number(const CSprite& s) { return s.GetCount(); }
int Width(const CSprite& s) { return s.GetWidth(); }
int Height(const CSprite& s) { return s.GetHeight(); }
int Transparent(const CSprite& s) { return s.GetTransparent(); }
int Smooth(const CSprite& s) { return s.GetSmooth(); }
int Preload(const CSprite& s) { return s.GetPreload(); }
int XOffset(const CSprite& s) { return s.GetXOrigin(); }
int YOffset(const CSprite& s) { return s.GetYOrigin(); }
int BBoxMode(const CSprite& s) { return s.GetBBoxMode(); }
// The four edges come from the sprite's one stored box, not from the visible box of a single frame
// that GetBoundingBoxImg gives.
int BBoxLeft(const CSprite& s) { return s.GetBoundingBox().left; }
int BBoxRight(const CSprite& s) { return s.GetBoundingBox().right; }
int BBoxTop(const CSprite& s) { return s.GetBoundingBox().top; }
int BBoxBottom(const CSprite& s) { return s.GetBoundingBox().bottom; }
int Precise(const CSprite& s) { return s.GetPrecise(); }

// ---- Setters ----

BUILTIN(F_SpriteCollisionMask)
{
    CSprite* sprite = SpriteArg(argc, args);
    // A missing sprite is reported here, while the setters further down return silently.
    if (!sprite) {
        Error_Show_Action("Trying to set the collision mask of a non-existing sprite.", false);
        return;
    }
    // The masks are rebuilt as precise masks, whatever the further values say.
    sprite->SetPrecise(true);
    // SetPrecise only stores the flag and builds nothing, so the masks need this separate call
    // once the flag is set.
    sprite->ComputeCollisionMask();
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

// Registered under four names, this reads no argument and answers 0, so scripts that call them
// carry on.
BUILTIN(F_ResourceNoEffect) { Result_Real(result, 0); }

BUILTIN(F_SpriteSetOffset)
{
    CSprite* sprite = SpriteArg(argc, args);
    if (!sprite) return;
    // SetOrigin just stores the two numbers; negative values or ones beyond the image are kept as
    // they are, and no mask or box is rebuilt.
    sprite->SetOrigin(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

BUILTIN(F_SpriteSetBboxMode)
{
    CSprite* sprite = SpriteArg(argc, args);
    if (!sprite) return;
    // The modes are 0 automatic, 1 full and 2 manual; the rounded number goes on as it is, so any
    // other value is left to SetBoundingBoxMode.
    sprite->SetBoundingBoxMode(Arg_Round(argc, args, 1));
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

BUILTIN(F_SpriteSetBbox)
{
    CSprite* sprite = SpriteArg(argc, args);
    if (!sprite) return;
    // Arguments 1 to 4 fill the rectangle in the field order of tagKVRECT, so reordering those
    // fields would change what the script's arguments mean.
    sprite->SetBoundingBox(
        {Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3), Arg_Round(argc, args, 4)});
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

BUILTIN(F_SpriteSetPrecise)
{
    CSprite* sprite = SpriteArg(argc, args);
    if (!sprite) return;
    sprite->SetCollisionChecking(Arg_Flag(argc, args, 1));
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

BUILTIN(F_SpriteSetAlphaFromSprite)
{
    CSprite* sprite = SpriteArg(argc, args);
    const CSprite* source = Sprite_Data(Arg_Round(argc, args, 1));
    // Frames of the source are reused in turn: five frames taking alpha from a source of two use
    // its frames 0, 1, 0, 1, 0. Nothing changes if either sprite still borrows its page entries
    // and has no bitmaps. The textures are made again but the box and masks are not recomputed,
    // and no instance is marked dirty.
    if (sprite && source) sprite->SetAlphaFromSprite(source);
}

// ---- Loading ----

BUILTIN(F_SpriteAdd)
{
    Result_Real(result, -1);
    const char* name = Arg_Text(argc, args, 0);
    // The count decides what each position means: argument 4 is the x origin in the six-argument
    // form but the smooth flag in the longer one. The short form has no precise or preload
    // argument, and false is passed for both.
    if (argc == 6) {
        const bool remove = Arg_Flag(argc, args, 2);
        Result_Real(result, Sprite_Add(name, Arg_Round(argc, args, 1), false, remove, Arg_FlagAbove(argc, args, 3),
                                       false, Arg_Round(argc, args, 4), Arg_Round(argc, args, 5)));
    } else {
        Result_Real(result, Sprite_Add(name, Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2), Arg_Flag(argc, args, 3),
                                       Arg_FlagAbove(argc, args, 4), Arg_FlagAbove(argc, args, 5),
                                       Arg_Round(argc, args, 6), Arg_Round(argc, args, 7)));
    }
}

BUILTIN(F_SpriteReplace)
{
    const int index = ExistingResourceArg(kSprite, "replace", argc, args);
    // A negative index means there is no sprite to replace, and the call ends without setting a
    // result here.
    if (index < 0) return;
    const char* name = Arg_Text(argc, args, 1);
    bool done;
    // With seven arguments precise and preload are passed as true, unlike the short form of
    // sprite_add, which passes false for both.
    if (argc == 7)
        done = Sprite_Replace(index, name, Arg_Round(argc, args, 2), true, Arg_Flag(argc, args, 3),
                              Arg_FlagAbove(argc, args, 4), true, Arg_Round(argc, args, 5), Arg_Round(argc, args, 6));
    else
        done = Sprite_Replace(index, name, Arg_Round(argc, args, 2), Arg_Flag(argc, args, 3), Arg_Flag(argc, args, 4),
                              Arg_FlagAbove(argc, args, 5), Arg_FlagAbove(argc, args, 6), Arg_Round(argc, args, 7),
                              Arg_Round(argc, args, 8));
    Result_Bool(result, done);
}

// The alpha forms take no transparent or smooth flag, so the arguments after the frame count are
// precise, preload and the origin.
BUILTIN(F_SpriteAddAlpha)
{
    Result_Real(result,
                Sprite_Add_Alpha(Arg_Text(argc, args, 0), Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2),
                                 Arg_FlagAbove(argc, args, 3), Arg_Round(argc, args, 4), Arg_Round(argc, args, 5)));
}

BUILTIN(F_SpriteReplaceAlpha)
{
    const int index = ExistingResourceArg(kSprite, "replace", argc, args);
    if (index < 0) return;
    Result_Bool(result,
                Sprite_Replace_Alpha(index, Arg_Text(argc, args, 1), Arg_Round(argc, args, 2), Arg_Flag(argc, args, 3),
                                     Arg_FlagAbove(argc, args, 4), Arg_Round(argc, args, 5), Arg_Round(argc, args, 6)));
}

// Stands in for two names of the newer block: the script gets -1 and a line goes to the debug
// console, with no script error raised.
BUILTIN(F_SpriteUnsupported)
{
    Result_Real(result, -1);
    dbg_csol->Output("unsupported function");
}

// ---- Captures ----

IBitmap* SurfaceCapture(int surface, int x, int y, int w, int h)
{
    // The returned bitmap belongs to the caller; both surface built-ins pass it straight to a
    // helper that deletes it.
    return GR_Surface_Screenshot_Part(surface, x, y, w, h);
}

// sprite_create_from_screen / _surface: first is the index of x (after the surface).
void CreateFromCapture(RValue& result, int argc, const RValue* args, int first, IBitmap* image, bool newer,
                       bool preloadNewer, bool keepAlphaOlder)
{
    // The slot is taken and its index returned before the image is checked, so a failed capture
    // still gives the script a valid, empty sprite.
    const int index = Sprite_AddEmpty();
    Result_Real(result, index);
    // Deletes the capture on every way out. The sprite converts it into a CBitmap32 of its own and
    // does not keep the pointer.
    std::unique_ptr<IBitmap> hold(image);
    if (!image) return;
    CSprite* sprite = Sprite_Data(index);
    const int a = first + 4;  // the arguments after x, y, w, h
    // Newer order after the size: remove, smooth, x origin, y origin. For a surface first is 1, so
    // a is 5 and the last argument read is 8, which fits the nine passed. Precise is fixed to
    // true, and the capture's own alpha is kept exactly when the background is not removed.
    if (newer) {
        const bool remove = Arg_FlagAbove(argc, args, a);
        sprite->CreateFromBitmap(image, true, remove, Arg_FlagAbove(argc, args, a + 1), preloadNewer,
                                 Arg_Round(argc, args, a + 2), Arg_Round(argc, args, a + 3), !remove);
    } else {
        // Older order: precise, transparent, smooth, preload, x origin, y origin. Whether alpha is
        // kept is no script option here; the caller fixes it, false for the screen and true for a
        // surface.
        sprite->CreateFromBitmap(image, Arg_FlagAbove(argc, args, a), Arg_FlagAbove(argc, args, a + 1),
                                 Arg_FlagAbove(argc, args, a + 2), Arg_FlagAbove(argc, args, a + 3),
                                 Arg_Round(argc, args, a + 4), Arg_Round(argc, args, a + 5), keepAlphaOlder);
    }
    MarkInstancesAsDirty(index);
}

BUILTIN(F_SpriteCreateFromScreen)
{
    IBitmap* image = GR_Device_Screenshot_Part(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1),
                                               Arg_Round(argc, args, 2), Arg_Round(argc, args, 3));
    // Exactly eight arguments select the newer form; any other count is read in the older layout,
    // which needs ten.
    CreateFromCapture(result, argc, args, 0, image, argc == 8, true, false);
}

BUILTIN(F_SpriteCreateFromSurface)
{
    IBitmap* image = SurfaceCapture(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                    Arg_Round(argc, args, 3), Arg_Round(argc, args, 4));
    // The surface index comes first and shifts everything by one, so the newer form has nine
    // arguments here.
    CreateFromCapture(result, argc, args, 1, image, argc == 9, false, true);
}

// sprite_add_from_screen / _surface: the short forms carry no background and smooth options.
void AddFromCapture(int argc, const RValue* args, int first, IBitmap* image, bool longForm)
{
    // Ownership is taken before the sprite is looked up, so the capture is freed even when there
    // is nothing to add it to.
    std::unique_ptr<IBitmap> hold(image);
    CSprite* sprite = SpriteArg(argc, args);
    if (!image || !sprite) return;
    // longForm is tested first, so a short call never reads past its arguments. Both flags are
    // then false, and the capture's own alpha is kept.
    const bool remove = longForm && Arg_FlagAbove(argc, args, first + 4);
    const bool smooth = longForm && Arg_FlagAbove(argc, args, first + 5);
    // An empty sprite takes its size from this first image; otherwise the new frame is stretched
    // to the present size, so a 64 x 64 capture added to a 32 x 32 sprite becomes 32 x 32. The box
    // and masks are then made again.
    sprite->AddFromBitmap(image, remove, smooth, !remove);
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

BUILTIN(F_SpriteAddFromScreen)
{
    // Checked before the capture, so a missing sprite is reported and no screenshot is taken that
    // would go unused.
    if (!SpriteArg(argc, args)) {
        Error_Show_Action("Trying to add to non-existing sprite.", false);
        return;
    }
    // Argument 0 is the sprite, so x is argument 1 and the two flags are 5 and 6; hence the long
    // form needs at least seven arguments.
    AddFromCapture(argc, args, 1,
                   GR_Device_Screenshot_Part(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                             Arg_Round(argc, args, 3), Arg_Round(argc, args, 4)),
                   argc >= 7);
}

BUILTIN(F_SpriteAddFromSurface)
{
    if (!SpriteArg(argc, args)) {
        Error_Show_Action("Trying to add to non-existing sprite.", false);
        return;
    }
    // Sprite and surface precede x, which puts the flags at 6 and 7 and the long form at eight
    // arguments or more.
    AddFromCapture(argc, args, 2,
                   SurfaceCapture(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                                  Arg_Round(argc, args, 4), Arg_Round(argc, args, 5)),
                   argc >= 8);
}

// ---- Copies ----

constexpr TRoutine F_SpriteDelete = F_ResourceDelete<kSprite>;
constexpr TRoutine F_SpriteDuplicate = F_ResourceDuplicate<kSprite>;
constexpr TRoutine F_SpriteAssign = F_ResourceAssign<kSprite>;

BUILTIN(F_SpriteMerge)
{
    CSprite* target = SpriteArg(argc, args);
    const CSprite* source = Sprite_Data(Arg_Round(argc, args, 1));
    if (!target) {
        Error_Show_Action("Trying to merge to non-existing sprite.", false);
        return;
    }
    if (!source) {
        Error_Show_Action("Trying to merge from non-existing sprite.", false);
        return;
    }
    // Frames are appended as copies: three merged with two give five. If either sprite has no
    // bitmaps of its own, AddFromSprite reports that and adds nothing, yet the instances are still
    // marked dirty below.
    target->AddFromSprite(source);
    MarkInstancesAsDirty(Arg_Round(argc, args, 0));
}

// ---- Saving ----

// The two checks of both save members; the file name, or null after reporting.
const char* SaveTarget(int argc, const RValue* args, int nameArg)
{
    if (!SpriteArg(argc, args)) {
        Error_Show_Action("Trying to save non-existing sprite bitmap.", false);
        return nullptr;
    }
    const char* name = Arg_Text(argc, args, nameArg);
    // A missing name and an empty one are treated alike, and the sprite check comes first, so a
    // call wrong in both ways reports only the sprite.
    if (!name || !*name) {
        Error_Show_Action("Trying to save sprite bitmap to empty image file name.", false);
        return nullptr;
    }
    return name;
}

BUILTIN(F_SpriteSave)
{
    const char* name = SaveTarget(argc, args, 2);
    if (!name) return;
    // No null check is needed, because SaveTarget returns a name only after finding this same
    // sprite.
    const CSprite* sprite = SpriteArg(argc, args);
    // GetBitmap32 hands over a new copy, which the unique_ptr frees. The frame number is not
    // wrapped as it is for drawing: frame 3 of a three-frame sprite gives null and ends in the
    // message below.
    std::unique_ptr<CBitmap32> image(sprite->GetBitmap32(Arg_Round(argc, args, 1)));
    if (!image || !image->Exists()) {
        dbg_csol->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The frame is written at the size of its pixels, so nothing is read past them.
    WritePNG32(name, image->Pixels(), image->GetWidth(), image->GetHeight());
}

BUILTIN(F_SpriteSaveStrip)
{
    const char* name = SaveTarget(argc, args, 1);
    if (!name) return;
    const CSprite* sprite = SpriteArg(argc, args);
    const int frames = sprite->GetCount(), w = sprite->GetWidth(), h = sprite->GetHeight();
    if (frames <= 0 || w <= 0 || h <= 0) return;
    // Both factors are widened before multiplying, so a long strip of wide frames cannot overflow
    // int in this product.
    const size_t stripWidth = size_t(frames) * size_t(w);
    // The fill value remains wherever a frame is smaller than the sprite's width or height.
    std::vector<uint32_t> strip(stripWidth * size_t(h), 0xFF000000u);
    for (int f = 0; f < frames; ++f) {
        const CBitmap32* frame = sprite->FrameBitmap(f);
        // One missing frame abandons the whole save; the file is written only after the loop, so
        // no partial strip is left behind.
        if (!frame || !frame->Pixels()) {
            dbg_csol->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // The limits keep the copy inside both the frame's pixels and its own column. With four
        // frames 32 wide a strip row is 128 pixels, so pixel (5, 2) of frame 1 lands at 2 * 128 +
        // 32 + 5 = 293.
        for (int y = 0; y < std::min(h, frame->GetHeight()); ++y)
            for (int x = 0; x < std::min(w, frame->GetWidth()); ++x)
                strip[size_t(y) * stripWidth + size_t(f) * size_t(w) + size_t(x)] =
                    frame->Pixels()[size_t(y) * size_t(frame->GetWidth()) + size_t(x)];
    }
    WritePNG32(name, strip.data(), int(stripWidth), h);
}

// The number in each row is the argument count the name is registered with; sprite_name and
// sprite_get_name share one routine.
const FunctionEntry kSpriteQueries[] = {
    {"sprite_name", F_SpriteGetName, 1},
    {"sprite_exists", F_SpriteExists, 1},
    {"sprite_get_name", F_SpriteGetName, 1},
    {"sprite_get_number", F_SpriteGet<Number>, 1},
    {"sprite_get_width", F_SpriteGet<Width>, 1},
    {"sprite_get_height", F_SpriteGet<Height>, 1},
    {"sprite_get_transparent", F_SpriteGet<Transparent>, 1},
    {"sprite_get_smooth", F_SpriteGet<Smooth>, 1},
    {"sprite_get_preload", F_SpriteGet<Preload>, 1},
    {"sprite_get_xoffset", F_SpriteGet<XOffset>, 1},
    {"sprite_get_yoffset", F_SpriteGet<YOffset>, 1},
    {"sprite_get_bbox_mode", F_SpriteGet<BBoxMode>, 1},
    {"sprite_get_bbox_left", F_SpriteGet<BBoxLeft>, 1},
    {"sprite_get_bbox_right", F_SpriteGet<BBoxRight>, 1},
    {"sprite_get_bbox_top", F_SpriteGet<BBoxTop>, 1},
    {"sprite_get_bbox_bottom", F_SpriteGet<BBoxBottom>, 1},
    {"sprite_get_precise", F_SpriteGet<Precise>, 1},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9},
    {"sprite_set_cache_size", F_ResourceNoEffect, 2},
    {"sprite_set_cache_size_ext", F_ResourceNoEffect, 3},
    {"font_set_cache_size", F_ResourceNoEffect, 2},
    {"sprite_get_tpe", F_ResourceNoEffect, 2},
    {"sprite_set_offset", F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", F_SpriteSetBboxMode, 2},
    {"sprite_set_bbox", F_SpriteSetBbox, 5},
    {"sprite_set_precise", F_SpriteSetPrecise, 2},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
};

// The version-dependent block: the newer signatures (file version 800 and above).
const FunctionEntry kSpriteBlockNewer[] = {
    {"sprite_add", F_SpriteAdd, 6},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
    {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
    {"sprite_replace", F_SpriteReplace, 7},
    {"sprite_add_sprite", F_SpriteUnsupported, 1},
    {"sprite_replace_sprite", F_SpriteUnsupported, 2},
    {"sprite_save_strip", F_SpriteSaveStrip, 2},
};

// These counts must agree with those the bodies test: sprite_add with eight arguments, for
// instance, misses the test for six and so takes the longer form. The alpha loaders are registered
// only in this block, and sprite_save_strip only in the newer one.
const FunctionEntry kSpriteBlockOlder[] = {
    {"sprite_add", F_SpriteAdd, 8},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen, 10},
    {"sprite_add_from_screen", F_SpriteAddFromScreen, 5},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 11},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 6},
    {"sprite_replace", F_SpriteReplace, 9},
    {"sprite_add_alpha", F_SpriteAddAlpha, 6},
    {"sprite_replace_alpha", F_SpriteReplaceAlpha, 7},
};

const FunctionEntry kSpriteCopies[] = {
    {"sprite_delete", F_SpriteDelete, 1}, {"sprite_duplicate", F_SpriteDuplicate, 1},
    {"sprite_assign", F_SpriteAssign, 2}, {"sprite_merge", F_SpriteMerge, 2},
    {"sprite_save", F_SpriteSave, 3},
};
}  // namespace

void InitSpriteFunctions()
{
    Function_Add_Table(kSpriteQueries);
    // Version 799 gets the older block and 800 the newer one. Only one is added, because names
    // such as sprite_add appear in both with different counts.
    if (g_Loader.g_fileVersion < 800)
        Function_Add_Table(kSpriteBlockOlder);
    else
        Function_Add_Table(kSpriteBlockNewer);
    Function_Add_Table(kSpriteCopies);
}
