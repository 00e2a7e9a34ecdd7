// Other platforms' services, without effect here: the argument checks and messages of
// their bindings, then a fixed answer.
#include "network/service_builtins.h"

#include "foundation/console.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

constexpr int kAdSlots = 5;

// Reports an ad slot outside 0 to 4; true when the slot is one.
bool AdSlotArg(int argc, const RValue* args, int i)
{
    // The range test below works on the rounded integer, so a fractional script number is settled
    // before the slot is judged.
    const int slot = Arg_Round(argc, args, i);
    if (slot >= 0 && slot < kAdSlots) return true;
    Error_Show_Action("Illegal advertising slot number", false);
    return false;
}

// Its callers ignore the answer: for them the error report is the whole effect, and the call goes
// on to its fixed result either way.
bool CountIs(int argc, int wanted)
{
    if (argc == wanted) return true;
    Error_Show_Action("Illegal argument count", false);
    return false;
}

// The single-argument tile functions: the name, its parameter in the usage line, and
// whether it takes a text ('s') or a real ('r').
struct TileFunction {
    const char* name;
    const char* parameter;
    // Anything other than 's' is checked as a real, because the test in F_Winphone_Tile has no
    // third case.
    char kind;
};

// A row's position is its identity: F_Winphone_Tile<0> reports as winphone_tile_title and
// F_Winphone_Tile<13> as winphone_tile_small_background_image. A row inserted in the middle shifts
// every later one, and the functions after it would then print another tile's name and check for
// another kind.
const TileFunction kTiles[] = {
    {"winphone_tile_title", "title", 's'},
    {"winphone_tile_count", "count", 'r'},
    {"winphone_tile_back_title", "title", 's'},
    {"winphone_tile_back_content", "content", 's'},
    {"winphone_tile_back_content_wide", "content", 's'},
    {"winphone_tile_front_image", "filename", 's'},
    {"winphone_tile_front_image_small", "filename", 's'},
    {"winphone_tile_front_image_wide", "filename", 's'},
    {"winphone_tile_back_image", "filename", 's'},
    {"winphone_tile_back_image_wide", "filename", 's'},
    {"winphone_tile_background_color", "color", 'r'},
    {"winphone_tile_icon_image", "filename", 's'},
    {"winphone_tile_small_icon_image", "filename", 's'},
    {"winphone_tile_small_background_image", "filename", 's'},
};

// The answer to a well-formed tile call; a malformed one gets its usage line instead.
void WinphoneUnsupported() { dbg_csol->Output("Windows Phone functionality not supported on this platform\n"); }

}  // namespace

// The body writes no result, so the 0 it answers must already be in place when it is called.
BUILTIN(F_Service_Nothing) {}
BUILTIN(F_Service_NoText) { Result_Text(result, ""); }

template <int N>
BUILTIN(F_Service_Count)
{
    CountIs(argc, N);
}
// The header only declares the template, so each count in use needs its instantiation here.
// F_Service_Count<5>, for example, would compile in another source file and then fail to link.
template BUILTIN(F_Service_Count<0>);
template BUILTIN(F_Service_Count<1>);
template BUILTIN(F_Service_Count<2>);
template BUILTIN(F_Service_Count<3>);
template BUILTIN(F_Service_Count<4>);
template BUILTIN(F_Service_Count<7>);

BUILTIN(F_Service_CountNoText)
{
    // The text is set before the count is checked, so a call with the wrong count still answers
    // the empty text.
    Result_Text(result, "");
    CountIs(argc, 0);
}

// One letter stands for each expected argument. The outcome is dropped because nothing follows the
// check.
BUILTIN(F_Kavo_EnableAds) { Arg_CheckKinds(argc, args, "rrrrr"); }
BUILTIN(F_Ads_Enable) { Arg_CheckKinds(argc, args, "rrr"); }

BUILTIN(F_Ads_Slot)
{
    // The slot is looked at only after the kinds pass, so a call with wrong arguments does not get
    // the slot error as well.
    if (Arg_CheckKinds(argc, args, "r")) AdSlotArg(argc, args, 0);
}

BUILTIN(F_Ads_Move)
{
    // Index 2 is the slot, the third argument; the first two are checked for their kind and then
    // left unused.
    if (Arg_CheckKinds(argc, args, "rrr")) AdSlotArg(argc, args, 2);
}

BUILTIN(F_Ads_Event) { CountIs(argc, 1); }
BUILTIN(F_Kavo_LeaveRating) { Arg_CheckKinds(argc, args, "ssss"); }

BUILTIN(F_OF_AddLeaderboard)
{
    // Only the count matters here; the kinds of the arguments are not looked at.
    if (argc != 2 && argc != 3) Error_Show_Action("Illegal argument count", false);
}

BUILTIN(F_Facebook_Status) { Result_Text(result, "IDLE"); }

// With exactly one text the event would go to the service; anything else is ignored.
BUILTIN(F_Analytics_Event) { Result_Text(result, ""); }

BUILTIN(F_Analytics_Event_Ext)
{
    // Set first because the function can leave at three places, and each must answer the empty
    // text.
    Result_Text(result, "");
    // A first argument that is not a text ends the call silently, without the error that a bad
    // pair raises.
    if (!Arg_IsText(argc, args, 0)) return;
    // After the event's name: pairs of a parameter's name and its number; a lone last
    // argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        // With four arguments, i = 1 checks arguments 1 and 2; at i = 3 the loop's test 4 < 4
        // fails, so argument 3 is never examined. The first bad pair ends the call, so it reports
        // one error at most.
        if (!Arg_IsText(argc, args, i) || !Arg_IsReal(argc, args, i + 1)) {
            Error_Show("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
}

template <int Tile>
BUILTIN(F_Winphone_Tile)
{
    const TileFunction& tile = kTiles[Tile];
    // The count is tested first, so the kind is only asked of a call that has exactly one
    // argument. A mismatch in either prints the usage line and raises no script error, unlike the
    // two tile functions further down.
    const bool ok = argc == 1 && (tile.kind == 's' ? Arg_IsText(argc, args, 0) : Arg_IsReal(argc, args, 0));
    if (ok)
        WinphoneUnsupported();
    else
        dbg_csol->Output("incorrect arguments to %s( %s )\n", tile.name, tile.parameter);
}
// One instantiation for each row of kTiles, 0 to 13. A row added to the table needs its line here
// too, or its function will not link.
template BUILTIN(F_Winphone_Tile<0>);
template BUILTIN(F_Winphone_Tile<1>);
template BUILTIN(F_Winphone_Tile<2>);
template BUILTIN(F_Winphone_Tile<3>);
template BUILTIN(F_Winphone_Tile<4>);
template BUILTIN(F_Winphone_Tile<5>);
template BUILTIN(F_Winphone_Tile<6>);
template BUILTIN(F_Winphone_Tile<7>);
template BUILTIN(F_Winphone_Tile<8>);
template BUILTIN(F_Winphone_Tile<9>);
template BUILTIN(F_Winphone_Tile<10>);
template BUILTIN(F_Winphone_Tile<11>);
template BUILTIN(F_Winphone_Tile<12>);
template BUILTIN(F_Winphone_Tile<13>);

BUILTIN(F_Winphone_Tile_Wide_Content)
{
    const char* usage = "incorrect arguments to winphone_tile_wide_content( content, index )\n";
    // The count comes before the kinds, so argument 1 is not examined in a call that is too short.
    // Both failures print the same usage line and differ only in the error that follows.
    if (argc != 2) {
        dbg_csol->Output("%s", usage);
        Error_Show_Action("Illegal argument count", false);
    } else if (!Arg_IsText(argc, args, 0) || !Arg_IsReal(argc, args, 1)) {
        dbg_csol->Output("%s", usage);
        Error_Show_Action("Illegal argument type", false);
    } else {
        WinphoneUnsupported();
    }
}

BUILTIN(F_Winphone_Tile_Cycle_Images)
{
    // Only the first file name has its kind checked; the second to ninth may be of any kind.
    if (argc >= 1 && argc <= 9 && Arg_IsText(argc, args, 0)) {
        WinphoneUnsupported();
        return;
    }
    dbg_csol->Output(
        "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_Show_Action("Illegal argument count", false);
}

BUILTIN(F_Immersion_Play_Effect)
{
    // One argument or more passes without a look at its kind, and nothing is played.
    if (argc < 1) Error_Show("Too few arguments to immersion_play()", false);
}

namespace {

// Shared by every row of the table below. It looks at neither its arguments nor its result, so
// whatever the result held on entry is what the script gets.
BUILTIN(F_Win8_Unsupported) { dbg_csol->Output("Windows8 functionality not supported\n"); }

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kMetroFunctions[] = {
    {"win8_livetile_tile_notification", F_Win8_Unsupported, 4},
    {"win8_livetile_tile_clear", F_Win8_Unsupported, 0},
    {"win8_livetile_badge_notification", F_Win8_Unsupported, 1},
    {"win8_livetile_badge_clear", F_Win8_Unsupported, 0},
    {"win8_livetile_queue_enable", F_Win8_Unsupported, 1},
    {"win8_appbar_enable", F_Win8_Unsupported, 1},
    {"win8_appbar_add_element", F_Win8_Unsupported, 6},
    {"win8_appbar_remove_element", F_Win8_Unsupported, 1},
    {"win8_share_image", F_Win8_Unsupported, 3},
    {"win8_share_screenshot", F_Win8_Unsupported, 2},
    {"win8_share_file", F_Win8_Unsupported, 3},
    {"win8_share_url", F_Win8_Unsupported, 3},
    {"win8_share_text", F_Win8_Unsupported, 3},
    {"win8_settingscharm_add_entry", F_Win8_Unsupported, 2},
    {"win8_settingscharm_add_html_entry", F_Win8_Unsupported, 3},
    {"win8_settingscharm_remove_entry", F_Win8_Unsupported, 1},
    {"win8_search_enable", F_Win8_Unsupported, 1},
    {"win8_search_disable", F_Win8_Unsupported, 0},
    {"win8_search_add_suggestions", F_Win8_Unsupported, 1},
    {"win8_device_touchscreen_available", F_Win8_Unsupported, 0},
    {"win8_secondarytile_pin", F_Win8_Unsupported, 8},
    {"win8_secondarytile_delete", F_Win8_Unsupported, 1},
    {"win8_secondarytile_badge_notification", F_Win8_Unsupported, 2},
    {"win8_livetile_notification_begin", F_Win8_Unsupported, 1},
    {"win8_livetile_notification_secondary_begin", F_Win8_Unsupported, 2},
    {"win8_livetile_notification_expiry", F_Win8_Unsupported, 1},
    {"win8_livetile_notification_tag", F_Win8_Unsupported, 1},
    {"win8_livetile_notification_text_add", F_Win8_Unsupported, 1},
    {"win8_livetile_notification_image_add", F_Win8_Unsupported, 1},
    {"win8_livetile_notification_end", F_Win8_Unsupported, 0},
};

}  // namespace

// The table is private to this source file, so this call is the only way its rows reach the
// registry.
void InitMetroFunctions() { Function_Add_Table(kMetroFunctions); }
