// Built-ins of the background resources: queries, loading, captures, generated images,
// copies, deleting and saving, with the two signature sets of the version-dependent members.
#include "gamedata/resource_builtins.h"

#include "foundation/console.h"
#include "gamedata/background.h"
#include "gamedata/loader.h"
#include "gamedata/resource_bindings.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap32.h"
#include "graphics/png_writer.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <memory>

namespace {
// Lets scripts query, create, load, capture, copy and save backgrounds through the numbered table.
// Each built-in reads its arguments, calls a Background_ function or a CBackground method and puts
// a number or flag in the result. Several serve two argument lists and tell them apart by argc,
// where the shorter list leaves out the preload flag. InitBackgroundFunctions registers the list
// that fits the version of the loaded game file, so the counts in the tables and the argc tests
// must be changed together.
const ResourceKind kBackground = {"background",      Background_Exists,    Background_Name,
                                  Background_Delete, Background_Duplicate, Background_Assign};

// Can give null, so callers test the pointer before using it.
CBackground* BackgroundArg(int argc, const RValue* args)
{
    return ResourceArg<CBackground, Background_Data>(argc, args);
}

constexpr TRoutine F_BackgroundExists = F_ResourceExists<kBackground>;
constexpr TRoutine F_BackgroundGetName = F_ResourceGetName<kBackground>;

// The getter is a template argument, so each property becomes a routine of its own that fits
// straight into the function table.
template <int (*Get)(const CBackground&)>
constexpr TRoutine F_BackgroundGet = F_ResourceGet<CBackground, Background_Data, Get>;

int Width(const CBackground& b) { return b.GetWidth(); }
int Height(const CBackground& b) { return b.GetHeight(); }
// The flags go through int because the template accepts only getters that return int; scripts see
// 0 or 1.
int Transparent(const CBackground& b) { return b.GetTransparent(); }
int Smooth(const CBackground& b) { return b.Smooth(); }
int Preload(const CBackground& b) { return b.GetPreload(); }

// Does nothing when either background is missing. When both exist but one lacks its own bitmap,
// SetAlphaFromBackground prints a message instead.
BUILTIN(F_BackgroundSetAlphaFromBackground)
{
    CBackground* background = BackgroundArg(argc, args);
    const CBackground* source = Background_Data(Arg_Round(argc, args, 1));
    if (background && source) background->SetAlphaFromBackground(source);
}

// Preload is on when there are just three arguments; with four, the last one decides.
BUILTIN(F_BackgroundCreateColor)
{
    const int index = Background_AddEmpty();
    Result_Real(result, index);
    Background_Data(index)->CreateColor(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1),
                                        uint32_t(Arg_Round(argc, args, 2)), argc == 3 || Arg_FlagAbove(argc, args, 3));
}

// The same rule one step further along: five arguments mean preload, a sixth decides it.
BUILTIN(F_BackgroundCreateGradient)
{
    const int index = Background_AddEmpty();
    Result_Real(result, index);
    Background_Data(index)->CreateGradient(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1),
                                           uint32_t(Arg_Round(argc, args, 2)), uint32_t(Arg_Round(argc, args, 3)),
                                           Arg_Round(argc, args, 4), argc == 5 || Arg_FlagAbove(argc, args, 5));
}

// A negative index ends the call before the result is set here. Four arguments mean preload;
// otherwise argument 4 decides.
BUILTIN(F_BackgroundReplace)
{
    const int index = ExistingResourceArg(kBackground, "replace", argc, args);
    if (index < 0) return;
    const bool preload = argc == 4 || Arg_FlagAbove(argc, args, 4);
    Result_Bool(result, Background_Replace(index, Arg_Text(argc, args, 1), Arg_Flag(argc, args, 2),
                                           Arg_Flag(argc, args, 3), preload));
}

// Takes no transparent or smooth flag: argument 2 is preload, where F_BackgroundReplace has
// transparent.
BUILTIN(F_BackgroundReplaceAlpha)
{
    const int index = ExistingResourceArg(kBackground, "replace", argc, args);
    if (index < 0) return;
    Result_Bool(result, Background_Replace_Alpha(index, Arg_Text(argc, args, 1), Arg_Flag(argc, args, 2)));
}

// The result is the new index, or -1 when the file could not be found or loaded.
BUILTIN(F_BackgroundAdd)
{
    const bool preload = argc == 3 || Arg_FlagAbove(argc, args, 3);
    Result_Real(result,
                Background_Add(Arg_Text(argc, args, 0), Arg_Flag(argc, args, 1), Arg_Flag(argc, args, 2), preload));
}

BUILTIN(F_BackgroundAddAlpha)
{
    Result_Real(result, Background_Add_Alpha(Arg_Text(argc, args, 0), Arg_Flag(argc, args, 1)));
}

// Stands in for names that are registered but do nothing: scripts get -1 and a line on the console
// rather than an unknown function.
BUILTIN(F_BackgroundUnsupported)
{
    Result_Real(result, -1);
    dbg_csol->Output("unsupported function");
}

IBitmap* SurfaceCapture(int surface, int x, int y, int w, int h)
{
    return GR_Surface_Screenshot_Part(surface, x, y, w, h);
}

// The capture in a new background; first is the index of x.
void CreateFromCapture(RValue& result, int argc, const RValue* args, int first, IBitmap* image, int newerCount,
                       bool olderKeepsAlphaUnlessTransparent)
{
    // The background is added and its index returned before the image is looked at, so a failed
    // capture still yields a valid, empty background.
    const int index = Background_AddEmpty();
    Result_Real(result, index);
    // Takes ownership, so the image is deleted on every way out; CreateFromBitmap doesn't free it.
    std::unique_ptr<IBitmap> hold(image);
    if (!image) return;
    // Skips x, y, w and h to reach the flags. From the screen first is 0 and the flags start at 4;
    // from a surface first is 1, since the surface comes before x, and they start at 5.
    const int a = first + 4;
    CBackground* background = Background_Data(index);
    // Shorter list: one flag both sets transparent and, when off, keeps the alpha of the capture;
    // preload is always off. An argc that fits neither branch leaves the background empty.
    if (argc == newerCount) {
        const bool remove = Arg_FlagAbove(argc, args, a);
        background->CreateFromBitmap(image, remove, Arg_FlagAbove(argc, args, a + 1), false, !remove);
    } else if (argc == newerCount + 1) {
        // Longer list: adds preload as a third flag. Alpha is kept only if the caller allows it
        // and transparent is off.
        const bool transparent = Arg_FlagAbove(argc, args, a);
        background->CreateFromBitmap(image, transparent, Arg_FlagAbove(argc, args, a + 1),
                                     Arg_FlagAbove(argc, args, a + 2),
                                     olderKeepsAlphaUnlessTransparent && !transparent);
    }
}

// Six arguments are the shorter list, seven the longer. The false means that the longer one never
// keeps alpha.
BUILTIN(F_BackgroundCreateFromScreen)
{
    CreateFromCapture(result, argc, args, 0,
                      GR_Device_Screenshot_Part(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1),
                                                Arg_Round(argc, args, 2), Arg_Round(argc, args, 3)),
                      6, false);
}

// One argument more than the screen version in both lists. Here the longer list does keep alpha
// when transparent is off.
BUILTIN(F_BackgroundCreateFromSurface)
{
    CreateFromCapture(result, argc, args, 1,
                      SurfaceCapture(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                     Arg_Round(argc, args, 3), Arg_Round(argc, args, 4)),
                      7, true);
}

constexpr TRoutine F_BackgroundDelete = F_ResourceDelete<kBackground>;
constexpr TRoutine F_BackgroundDuplicate = F_ResourceDuplicate<kBackground>;
constexpr TRoutine F_BackgroundAssign = F_ResourceAssign<kBackground>;

// Saves only backgrounds with a bitmap of their own. One that still draws from a texture page has
// none, so it ends with a console message and no file.
BUILTIN(F_BackgroundSave)
{
    const CBackground* background = BackgroundArg(argc, args);
    // A missing background or an empty name is shown as a script error, while missing pixels are
    // only logged.
    if (!background) {
        Error_Show_Action("Trying to save non-existing background bitmap.", false);
        return;
    }
    const char* name = Arg_Text(argc, args, 1);
    if (!name || !*name) {
        Error_Show_Action("Trying to save background bitmap to empty image file name.", false);
        return;
    }
    const CBitmap32* picture = background->Bitmap();
    if (!picture || !picture->Pixels()) {
        dbg_csol->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The picture is written at the size of its own pixels, so nothing is read past them.
    CBitmap32 image(*picture);
    WritePNG32(name, image.Pixels(), image.GetWidth(), image.GetHeight());
}

// These take the same arguments for every game version, so they stand apart from the two blocks
// below. Two of the names lead to the same routine.
const FunctionEntry kBackgroundQueries[] = {
    {"background_name", F_BackgroundGetName, 1},
    {"background_exists", F_BackgroundExists, 1},
    {"background_get_name", F_BackgroundGetName, 1},
    {"background_get_width", F_BackgroundGet<Width>, 1},
    {"background_get_height", F_BackgroundGet<Height>, 1},
    {"background_get_transparent", F_BackgroundGet<Transparent>, 1},
    {"background_get_smooth", F_BackgroundGet<Smooth>, 1},
    {"background_get_preload", F_BackgroundGet<Preload>, 1},
    {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
};

// For version 800 and up. The routines read these counts through argc: 3 for background_add, say,
// is what turns preload on.
const FunctionEntry kBackgroundBlockNewer[] = {
    {"background_create_color", F_BackgroundCreateColor, 3},
    {"background_replace", F_BackgroundReplace, 4},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
    {"background_create_gradient", F_BackgroundCreateGradient, 5},
    {"background_add", F_BackgroundAdd, 3},
    {"background_add_background", F_BackgroundUnsupported, 1},
    {"background_replace_background", F_BackgroundUnsupported, 2},
};

// For versions below 800. The shared names take one argument more, the preload flag, and the two
// alpha functions exist only here.
const FunctionEntry kBackgroundBlockOlder[] = {
    {"background_create_color", F_BackgroundCreateColor, 4},
    {"background_replace", F_BackgroundReplace, 5},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 7},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 8},
    {"background_create_gradient", F_BackgroundCreateGradient, 6},
    {"background_add", F_BackgroundAdd, 4},
    {"background_add_alpha", F_BackgroundAddAlpha, 2},
    {"background_replace_alpha", F_BackgroundReplaceAlpha, 3},
};

const FunctionEntry kBackgroundCopies[] = {
    {"background_delete", F_BackgroundDelete, 1},
    {"background_duplicate", F_BackgroundDuplicate, 1},
    {"background_assign", F_BackgroundAssign, 2},
    {"background_save", F_BackgroundSave, 2},
};
}  // namespace

// The file version must be known before this runs, as it picks the block. Only one block is added,
// because both hold the same names with different argument counts; version 800 itself gets the
// newer one.
void InitBackgroundFunctions()
{
    Function_Add_Table(kBackgroundQueries);
    if (g_Loader.g_fileVersion < 800)
        Function_Add_Table(kBackgroundBlockOlder);
    else
        Function_Add_Table(kBackgroundBlockNewer);
    Function_Add_Table(kBackgroundCopies);
}
