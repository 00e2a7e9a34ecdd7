// Built-ins that draw sprites and backgrounds: each checks its resource, converts its
// arguments and calls the resource's draw routine. Plain variants draw white with the
// current alpha; tiled ones cover the current room. Their table stands in the drawing
// family (shell/tsl_functions.cpp).
#include "runtime/sprite_draw_builtins.h"

#include "gamedata/background.h"
#include "gamedata/sprite.h"
#include "graphics/draw_colour.h"
#include "graphics/graphic_functions.h"
#include "runtime/instance.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <cmath>

namespace {
// Floors rather than truncates, so 2.75 gives 2 and -0.5 gives -1. Converting a float outside
// int's range is undefined in C++, so the bounds are tested first. NaN fails both comparisons and
// gives 0, as do infinities and values out of range.
int FloorToInt(float f) { return (f > -2147483648.0f && f < 2147483648.0f) ? int(std::floor(f)) : 0; }
}  // namespace

// Reads everything from the instance, so self must not be null; F_DrawSelf tests that before
// calling. Colour and alpha are the instance's own blend and alpha, not the current drawing alpha.
void KVTSL_draw_self(CInstance* self)
{
    // The frame is the floor of image_index, without the rule for negative frames.
    const CSprite* s = Sprite_Data(self->i_sprite_index);
    if (s == nullptr) {
        Error_Show_Action("Trying to draw non-existing sprite.", false);
        return;
    }
    s->Draw(FloorToInt(self->i_image_index), self->i_x, self->i_y, self->i_image_xscale, self->i_image_yscale,
            self->i_image_angle, self->i_image_blend, self->i_image_alpha);
}

namespace {
// Both macros expect variables named argc and args in the function that uses them. The index is
// the script argument's position, counted from 0.
#define F(i) Arg_Float(argc, args, i)
#define C(i) Arg_Colour(argc, args, i)

// Holds colour only; the alpha goes to the draw routines as a separate argument.
constexpr uint32_t kWhite = 0xFFFFFF;

// The calling instance's current frame.
int InstanceFrame(const CInstance* self) { return self ? FloorToInt(self->i_image_index) : 0; }

// Sprite = argument 0 truncated; frame = argument 1 floored, or the instance's frame when
// negative. Null (after reporting) when no sprite has that index.
const CSprite* SpriteAndFrame(CInstance* self, int argc, const RValue* args, int& frame)
{
    const int sprite = Arg_Trunc(argc, args, 0);
    frame = FloorToInt(F(1));
    // Because the floor comes first, a frame of -0.5 is already -1 and selects the instance's
    // frame. With image_index 3.6, a script frame of -1 draws frame 3; without an instance it
    // becomes 0. A negative image_index is not corrected here, so the frame can still be negative
    // on return.
    if (frame < 0) frame = InstanceFrame(self);
    const CSprite* data = Sprite_Data(sprite);
    if (!data) Error_Show_Action("Trying to draw non-existing sprite.", false);
    return data;
}

// Reports a missing background itself, so callers just skip drawing on null. The index is rounded,
// where the sprite helper truncates: 2.7 names background 3 but sprite 2.
const CBackground* DrawnBackgroundArg(int argc, const RValue* args)
{
    const CBackground* data = Background_Data(Arg_RoundFloat(argc, args, 0));
    if (!data) Error_Show_Action("Trying to draw non-existing background.", false);
    return data;
}

BUILTIN(F_DrawSprite)
{
    int frame;
    // The position is converted only once the sprite is found; a missing sprite has already been
    // reported by the helper.
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame)) s->DrawSimple(frame, F(2), F(3));
}

BUILTIN(F_DrawSpriteExt)
{
    int frame;
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->Draw(frame, F(2), F(3), F(4), F(5), F(6), C(7), F(8));
}

BUILTIN(F_DrawSpritePos)
{
    // The frame is truncated, without the instance's frame for negative numbers.
    const CSprite* s = Sprite_Data(Arg_Trunc(argc, args, 0));
    if (!s) {
        Error_Show_Action("Trying to draw non-existing sprite.", false);
        return;
    }
    // Truncation makes a frame of -0.5 into 0, where the other sprite calls would floor it to -1
    // and take the instance's frame. Arguments 2 to 9 pass through in script order, and alpha
    // comes from argument 10.
    s->DrawPos(Arg_Trunc(argc, args, 1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), 0xFFFFFFFFu, F(10));
}

BUILTIN(F_DrawSpriteStretched)
{
    int frame;
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawStretched(frame, F(2), F(3), F(4), F(5), kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSpriteStretchedExt)
{
    int frame;
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawStretched(frame, F(2), F(3), F(4), F(5), C(6), F(7));
}

BUILTIN(F_DrawSpritePart)
{
    int frame;
    // The two ones stand where the extended variant passes arguments 8 and 9, so the part is drawn
    // unscaled. The current alpha is read on each call.
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawPart(frame, F(2), F(3), F(4), F(5), F(6), F(7), 1, 1, kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSpritePartExt)
{
    int frame;
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawPart(frame, F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), C(10), F(11));
}

BUILTIN(F_DrawSpriteGeneral)
{
    int frame;
    // Takes four separate colours, arguments 11 to 14, and its own alpha, so the current alpha
    // plays no part.
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawGeneral(frame, F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), C(11), C(12), C(13), C(14), F(15));
}

BUILTIN(F_DrawSpriteTiled)
{
    int frame;
    // The ones are the scale factors the extended variant takes from arguments 4 and 5. The region
    // size is asked for on every call, not kept.
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawTiled(frame, F(2), F(3), 1, 1, true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(), kWhite,
                     GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawSpriteTiledExt)
{
    int frame;
    if (const CSprite* s = SpriteAndFrame(self, argc, args, frame))
        s->DrawTiled(frame, F(2), F(3), F(4), F(5), true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(), C(6),
                     F(7));
}

BUILTIN(F_DrawBackground)
{
    // Backgrounds have no frame argument, so positions start at argument 1 and each later index is
    // one lower than in the matching sprite call.
    if (const CBackground* b = DrawnBackgroundArg(argc, args)) b->DrawSimple(F(1), F(2));
}

BUILTIN(F_DrawBackgroundExt)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args)) b->Draw(F(1), F(2), F(3), F(4), F(5), C(6), F(7));
}

BUILTIN(F_DrawBackgroundStretched)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawStretched(F(1), F(2), F(3), F(4), kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawBackgroundStretchedExt)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args)) b->DrawStretched(F(1), F(2), F(3), F(4), C(5), F(6));
}

BUILTIN(F_DrawBackgroundPart)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawPart(F(1), F(2), F(3), F(4), F(5), F(6), 1, 1, kWhite, GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawBackgroundPartExt)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawPart(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), C(9), F(10));
}

BUILTIN(F_DrawBackgroundGeneral)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawGeneral(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), C(10), C(11), C(12), C(13), F(14));
}

BUILTIN(F_DrawBackgroundTiled)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawTiled(F(1), F(2), 1, 1, true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(), kWhite,
                     GR_Draw_Get_Alpha());
}

BUILTIN(F_DrawBackgroundTiledExt)
{
    if (const CBackground* b = DrawnBackgroundArg(argc, args))
        b->DrawTiled(F(1), F(2), F(3), F(4), true, true, 0, 0, TiledRegionWidth(), TiledRegionHeight(), C(5), F(6));
}

BUILTIN(F_DrawSelf)
{
    // Called without an instance, this does nothing and reports nothing.
    if (self != nullptr) KVTSL_draw_self(self);
}

BUILTIN(F_SpriteGetTexture)
{
    // Both arguments are rounded here, unlike in the drawing calls: 1.7 names sprite 2 here but
    // sprite 1 in draw_sprite. A subimage of -0.4 rounds to 0 and so does not select the
    // instance's frame.
    const int sprite = Arg_RoundFloat(argc, args, 0);
    int subimage = Arg_RoundFloat(argc, args, 1);
    // A negative frame means the calling instance's current one.
    if (subimage < 0 && self != nullptr) {
        // Same range test as FloorToInt: NaN or a value too large for int gives subimage 0.
        float frame = std::floor(self->i_image_index);
        subimage = (frame > -2147483648.0f && frame < 2147483648.0f) ? static_cast<int>(frame) : 0;
    }
    // On a missing sprite the function returns before writing result, which keeps whatever the
    // caller put there.
    if (!Sprite_Exists(sprite)) {
        Error_Show_Action("Trying to get texture from non-existing sprite.", false);
        return;
    }
    Result_Real(result, static_cast<double>(Sprite_GetTexture(sprite, subimage)));
}

BUILTIN(F_BackgroundGetTexture)
{
    const int background = Arg_RoundFloat(argc, args, 0);
    if (!Background_Exists(background)) {
        Error_Show_Action("Trying to get texture from non-existing background.", false);
        return;
    }
    Result_Real(result, static_cast<double>(Background_GetTexture(background)));
}

// The number is the argument count, one more than the highest index the function reads:
// draw_sprite_ext reads up to argument 8 and is listed with 9. Change both together when an
// argument is added.
const FunctionEntry kSpriteDrawFunctions[] = {
    {"draw_self", F_DrawSelf, 0},
    {"draw_sprite", F_DrawSprite, 4},
    {"draw_sprite_ext", F_DrawSpriteExt, 9},
    {"draw_sprite_pos", F_DrawSpritePos, 11},
    {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_part", F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
    {"draw_background", F_DrawBackground, 3},
    {"draw_background_ext", F_DrawBackgroundExt, 8},
    {"draw_background_stretched", F_DrawBackgroundStretched, 5},
    {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
    {"draw_background_part", F_DrawBackgroundPart, 7},
    {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
    {"draw_background_general", F_DrawBackgroundGeneral, 15},
    {"draw_background_tiled", F_DrawBackgroundTiled, 3},
    {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
};

// The texture queries of sprites and backgrounds, the first rows of the texture table.
const FunctionEntry kResourceTextureFunctions[] = {
    {"sprite_get_texture", F_SpriteGetTexture, 2},
    {"background_get_texture", F_BackgroundGetTexture, 1},
};
}  // namespace

// Registered apart from the texture queries, so that the caller can place each table in its own
// family.
void InitSpriteDrawFunctions() { Function_Add_Table(kSpriteDrawFunctions); }
void InitResourceTextureFunctions() { Function_Add_Table(kResourceTextureFunctions); }
