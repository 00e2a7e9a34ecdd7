// The online-service family: the device, system and URL bindings, the pause latch and the
// family's registration table, whose rows come from several domains in one fixed order.
#include "network/kavo_builtins.h"

#include "foundation/console.h"
#include "foundation/timing.h"
#include "gamedata/loader.h"
#include "graphics/display.h"
#include "library/digest_builtins.h"
#include "network/achievement_builtins.h"
#include "network/achievement_cache.h"
#include "network/kavo_constants.h"
#include "network/kavo_variables.h"
#include "network/network_state.h"
#include "network/platform/achievement_service.h"
#include "network/platform/host_system.h"
#include "network/platform/url_opener.h"
#include "network/service_builtins.h"
#include "network/store/iap_builtins.h"
#include "runtime/device_input_builtins.h"
#include "runtime/global_variables.h"
#include "runtime/input.h"
#include "runtime/room_draw.h"
#include "script/constants.h"
#include "script/function_registry.h"

#include <cstring>

namespace {

// Answers script queries about the device, the system, the pointers and the tilt, opens addresses,
// and registers the whole family in one table. The built-ins and the per-step hooks meet in the
// state that Kavo() returns, which holds the URL openers, the remembered language and the pause
// flags. InitKavoFunctions adds the rows, and UpdateKavoFunctions then runs once a step. A focus
// report only raises a flag; the next step turns it into the value that scripts read. The
// constants and variables travel separately, as two functions handed over while static objects are
// constructed.
KavoState& Kavo() { return g_Network.kavo; }

// url_open and its kin open their first argument, which must be a text.
void OpenFirstArgument(int argc, const RValue* args, bool exactlyOne)
{
    // The count is checked before the type because the type check reads argument 0. With
    // exactlyOne set, a call with two arguments is refused here; without it, two or three
    // arguments pass and those after the first are not read.
    if (argc < 1 || (exactlyOne && argc != 1)) {
        Error_Show_Action("Illegal argument count", false);
        return;
    }
    if (!Arg_IsText(argc, args, 0)) {
        Error_Show_Action("Illegal argument type", false);
        return;
    }
    // The opener list belongs to the shared state, not to this call, because UpdateKavoFunctions
    // hands the same list to ReapURLOpeners in later steps.
    OpenURL(Arg_TextOrEmpty(argc, args, 0), Kavo().urlOpeners);
}

BUILTIN(F_Kavo_OpenURL) { OpenFirstArgument(argc, args, true); }
BUILTIN(F_Kavo_OpenURL_ext) { OpenFirstArgument(argc, args, false); }
BUILTIN(F_Kavo_GetDomain) { Result_Text(result, "localhost"); }

// A call with any argument fails the count check and writes nothing, so the caller sees whatever
// the result held on entry. The platform, device and tilt queries work the same way.
BUILTIN(F_Kavo_GetTimer)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, static_cast<double>(Timing_Time()));
}

// Reads the same constant as the os_type variable, so a script gets 6 from both and can compare
// either with os_linux.
BUILTIN(F_Kavo_GetPlatform)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, kRunnerPlatform);
}

// The -1 is the real answer here, not an error mark: it equals device_ios_unknown, and the
// os_device variable returns the same constant.
BUILTIN(F_Kavo_GetDevice)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, kRunnerDevice);
}

// Kavo_GetCPUDetails answers 0 (only the count is checked).
BUILTIN(F_Kavo_NoArguments) { Arg_CheckKinds(argc, args, ""); }

BUILTIN(F_Kavo_GetConfig)
{
    // Stored first so that both early returns below, for a wrong argument count and for a missing
    // configuration, still answer an empty text rather than leave the result unwritten.
    Result_Text(result, "");
    if (!Arg_CheckKinds(argc, args, "")) return;
    const char* config = g_Loader.g_pKavoConfig;
    if (config == nullptr) return;
    // Only the first seven characters count, and case matters: "Default" and "Default2" both
    // become "KAVO_PAID", while "default" or "Def" is returned unchanged. The null test above has
    // to stay ahead of this, since strncmp must not be given a null pointer.
    Result_Text(result, std::strncmp(config, "Default", 7) == 0 ? "KAVO_PAID" : config);
}

BUILTIN(F_Kavo_GetSessionKey) {}

// The host is asked at the first call and the answer is reused while languageKnown stays set, so a
// language changed during the game does not show up.
BUILTIN(F_OS_GetLanguage)
{
    KavoState& k = Kavo();
    // A separate flag, rather than a test for an empty name, keeps an empty answer from
    // PreferredLanguageCode from causing a new lookup on every call.
    if (!k.languageKnown) {
        k.languageName = PreferredLanguageCode();
        k.languageKnown = true;
    }
    Result_Text(result, k.languageName);
}

BUILTIN(F_Display_GetDpiX) { Result_Real(result, GetDPIX()); }
BUILTIN(F_Display_GetDpiY) { Result_Real(result, GetDPIY()); }

// Negative values are stored too, since they mean something to the getters: they select the
// device's own size. With -1 and 480, the width getter answers g_DeviceWidth and the height getter
// 480.
BUILTIN(F_Display_SetGuiSize)
{
    g_GUI_Width = Arg_Trunc(argc, args, 0);
    g_GUI_Height = Arg_Trunc(argc, args, 1);
}

// Each axis falls back on its own. Zero is not negative, so a GUI width of 0 is reported as 0 and
// not replaced by the device width.
BUILTIN(F_Display_GetGuiWidth) { Result_Real(result, g_GUI_Width < 0 ? g_Display.g_DeviceWidth : g_GUI_Width); }
BUILTIN(F_Display_GetGuiHeight)
{
    Result_Real(result, g_GUI_Height < 0 ? g_Display.g_DeviceHeight : g_GUI_Height);
}

// The picture functions of other platforms: no picture is ever chosen.
BUILTIN(F_Kavo_NoPicture)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, -1);
}

// Turns argument 0 into a pointer device number, or -1 when it lies outside 0 to kPointerDevices -
// 1. Callers must test the sign before they use it as an index.
int PointerArg(int argc, const RValue* args)
{
    const int device = Arg_Round(argc, args, 0);
    return device >= 0 && device < kPointerDevices ? device : -1;
}

// A device that PointerArg refuses leaves the result as it was on entry; no error is shown here
// and g_IO is not indexed. The Y version follows the same path.
BUILTIN(F_Kavo_MouseXRaw)
{
    const int device = PointerArg(argc, args);
    if (device >= 0) Result_Real(result, g_IO.mousePosX[device]);
}

BUILTIN(F_Kavo_MouseYRaw)
{
    const int device = PointerArg(argc, args);
    if (device >= 0) Result_Real(result, g_IO.mousePosY[device]);
}

BUILTIN(F_Kavo_GetTiltX)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, Kavo().accelX);
}
BUILTIN(F_Kavo_GetTiltY)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, Kavo().accelY);
}
BUILTIN(F_Kavo_GetTiltZ)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Real(result, Kavo().accelZ);
}

BUILTIN(F_Kavo_IsKeypadOpen) { Result_Bool(result, Kavo().keypadOpen); }

// Reads the latched flag and not osPauseEventRaised. UpdateOSEvents sets and clears the latched
// one, so a focus report that comes in halfway through a step does not alter the answer.
BUILTIN(F_Kavo_OSPauseEvent)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Bool(result, Kavo().osPauseEvent);
}

// Nothing is remembered here between calls, in contrast to os_get_language: each query goes to
// GetIsNetworkConnected.
BUILTIN(F_OS_IsNetworkConnected) { Result_Bool(result, GetIsNetworkConnected()); }

// os_powersave_enable and os_lock_orientation: a desktop has neither switch, and a wrong
// call is ignored silently.
BUILTIN(F_OS_DesktopSwitch) {}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kKavoFunctions[] = {
    // virtual keys (the input unit)
    {"Kavo_AddVirtualKey", F_IO_AddVirtualKey, 5},
    {"Kavo_DeleteVirtualKey", F_IO_DeleteVirtualKey, 1},
    {"Kavo_ShowVirtualKey", F_IO_ShowVirtualKey, 1},
    {"Kavo_HideVirtualKey", F_IO_HideVirtualKey, 1},
    {"virtual_key_add", F_IO_AddVirtualKey, 5},
    {"virtual_key_delete", F_IO_DeleteVirtualKey, 1},
    {"virtual_key_show", F_IO_ShowVirtualKey, 1},
    {"virtual_key_hide", F_IO_HideVirtualKey, 1},
    // achievements and the cloud
    {"Kavo_LoginAchievements", F_Kavo_LoginAchievements, 0},
    {"Kavo_LogoutAchievements", F_Kavo_LogoutAchievements, 0},
    {"Kavo_PostAchievement", F_Kavo_PostAchievement, 2},
    {"Kavo_PostScore", F_Kavo_PostScore, 2},
    {"Kavo_AchievementsAvailable", F_Kavo_AchievementsAvailable, 0},
    {"achievement_available", F_Kavo_AchievementsAvailable, 0},
    {"achievement_post_score", F_Kavo_PostScore, 2},
    {"achievement_post", F_Kavo_PostAchievement, 2},
    {"achievement_login", F_Kavo_LoginAchievements, 0},
    {"achievement_logout", F_Kavo_LogoutAchievements, 0},
    {"achievement_show_achievements", F_Kavo_AchievementsShowAchievements, 0},
    {"achievement_show_leaderboards", F_Kavo_AchievementsShowLeaderboards, 0},
    {"cloud_file_save", F_Kavo_CloudFileSave, 2},
    {"cloud_string_save", F_Kavo_CloudStringSave, 2},
    {"cloud_synchronise", F_Kavo_CloudSynchronise, 0},
    // addresses
    {"Kavo_OpenURL", F_Kavo_OpenURL, 1},
    {"Kavo_OpenURL_ext", F_Kavo_OpenURL_ext, 2},
    {"Kavo_OpenURL_full", F_Kavo_OpenURL_ext, 3},
    {"url_open", F_Kavo_OpenURL, 1},
    {"url_open_ext", F_Kavo_OpenURL_ext, 2},
    {"url_open_full", F_Kavo_OpenURL_ext, 3},
    {"url_get_domain", F_Kavo_GetDomain, 1},
    // advertising, rewards, ratings and clickable buttons of other platforms
    {"Kavo_EnableAds", F_Kavo_EnableAds, 5},
    {"Kavo_DisableAds", F_Ads_Slot, 1},
    {"Kavo_LeaveRating", F_Kavo_LeaveRating, 4},
    {"ads_enable", F_Ads_Enable, 3},
    {"ads_disable", F_Ads_Slot, 1},
    {"ads_event", F_Ads_Event, 1},
    {"ads_get_display_width", F_Ads_Slot, 1},
    {"ads_get_display_height", F_Ads_Slot, 1},
    {"ads_move", F_Ads_Move, 3},
    {"ads_interstitial_available", F_Service_Nothing, 0},
    {"ads_interstitial_display", F_Service_Nothing, 0},
    {"ads_engagement_available", F_Service_Nothing, 1},
    {"ads_engagement_launch", F_Service_Nothing, 1},
    {"ads_engagement_active", F_Service_Nothing, 1},
    {"ads_setup", F_Service_Nothing, 2},
    {"ads_set_reward_callback", F_Service_Nothing, 1},
    {"playhaven_add_notification_badge", F_Service_Nothing, 5},
    {"playhaven_hide_notification_badge", F_Service_Nothing, 0},
    {"playhaven_update_notification_badge", F_Service_Nothing, 0},
    {"playhaven_position_notification_badge", F_Service_Nothing, 4},
    {"pocketchange_display_reward", F_Service_Nothing, 0},
    {"pocketchange_display_shop", F_Service_Nothing, 0},
    {"clickable_add", F_Service_Nothing, 6},
    {"clickable_add_ext", F_Service_Nothing, 8},
    {"clickable_change", F_Service_Nothing, 4},
    {"clickable_change_ext", F_Service_Nothing, 5},
    {"clickable_delete", F_Service_Nothing, 1},
    {"shop_leave_rating", F_Kavo_LeaveRating, 4},
    // the system
    {"Kavo_GetTimer", F_Kavo_GetTimer, 0},
    {"Kavo_GetPlatform", F_Kavo_GetPlatform, 0},
    {"Kavo_GetDevice", F_Kavo_GetDevice, 0},
    {"Kavo_GetCPUDetails", F_Kavo_NoArguments, 0},
    {"Kavo_GetConfig", F_Kavo_GetConfig, 0},
    {"Kavo_GetSessionKey", F_Kavo_GetSessionKey, 0},
    {"get_timer", F_Kavo_GetTimer, 0},
    {"os_get_config", F_Kavo_GetConfig, 0},
    {"os_get_language", F_OS_GetLanguage, 0},
    {"display_get_dpi_x", F_Display_GetDpiX, 0},
    {"display_get_dpi_y", F_Display_GetDpiY, 0},
    {"display_set_gui_size", F_Display_SetGuiSize, 2},
    {"display_get_gui_width", F_Display_GetGuiWidth, 0},
    {"display_get_gui_height", F_Display_GetGuiHeight, 0},
    {"Kavo_SelectPicture", F_Kavo_NoPicture, 0},
    {"Kavo_GetPictureSprite", F_Kavo_NoPicture, 0},
    {"device_ios_get_imagename", F_Kavo_NoPicture, 0},
    {"device_ios_get_image", F_Kavo_NoPicture, 0},
    // OpenFeint
    {"Kavo_OF_StartDashboard", F_Service_Count<0>, 0},
    {"Kavo_OF_AddAchievement", F_Service_Count<2>, 2},
    {"Kavo_OF_AddLeaderboard", F_OF_AddLeaderboard, 3},
    {"Kavo_OF_SendChallenge", F_Service_Count<3>, 3},
    {"Kavo_OF_SendInvite", F_Service_Count<1>, 1},
    {"Kavo_OF_SendSocial", F_Service_Count<3>, 3},
    {"Kavo_OF_SetURL", F_Service_Count<1>, 1},
    {"Kavo_OF_AcceptChallenge", F_Service_CountNoText, 0},
    {"Kavo_OF_IsOnline", F_Service_Count<0>, 0},
    {"Kavo_OF_SendChallengeResult", F_Service_Count<2>, 2},
    {"openfeint_start", F_Service_Count<0>, 0},
    {"achievement_map_achievement", F_Service_Count<2>, 2},
    {"achievement_map_leaderboard", F_OF_AddLeaderboard, 3},
    {"openfeint_send_challenge", F_Service_Count<3>, 3},
    {"openfeint_send_invite", F_Service_Count<1>, 1},
    {"openfeint_send_social", F_Service_Count<3>, 3},
    {"openfeint_set_url", F_Service_Count<1>, 1},
    {"openfeint_accept_challenge", F_Service_CountNoText, 0},
    {"achievement_is_online", F_Service_Count<0>, 0},
    {"openfeint_send_result", F_Service_Count<2>, 2},
    // the mouse of each pointer device (the input unit)
    {"Kavo_MouseCheckButton", F_Kavo_MouseCheckButton, 2},
    {"Kavo_MouseCheckButtonPressed", F_Kavo_MouseCheckButtonPressed, 2},
    {"Kavo_MouseCheckButtonReleased", F_Kavo_MouseCheckButtonReleased, 2},
    {"Kavo_MouseX", F_Kavo_MouseX, 1},
    {"Kavo_MouseY", F_Kavo_MouseY, 1},
    // raw pointers, tilt and keypad
    {"Kavo_MouseXRaw", F_Kavo_MouseXRaw, 1},
    {"Kavo_MouseYRaw", F_Kavo_MouseYRaw, 1},
    {"Kavo_GetTiltX", F_Kavo_GetTiltX, 0},
    {"Kavo_GetTiltY", F_Kavo_GetTiltY, 0},
    {"Kavo_GetTiltZ", F_Kavo_GetTiltZ, 0},
    {"Kavo_IsKeypadOpen", F_Kavo_IsKeypadOpen, 0},
    {"device_mouse_check_button", F_Kavo_MouseCheckButton, 2},
    {"device_mouse_check_button_pressed", F_Kavo_MouseCheckButtonPressed, 2},
    {"device_mouse_check_button_released", F_Kavo_MouseCheckButtonReleased, 2},
    {"device_mouse_x", F_Kavo_MouseX, 1},
    {"device_mouse_y", F_Kavo_MouseY, 1},
    {"device_mouse_raw_x", F_Kavo_MouseXRaw, 1},
    {"device_mouse_raw_y", F_Kavo_MouseYRaw, 1},
    {"device_get_tilt_x", F_Kavo_GetTiltX, 0},
    {"device_get_tilt_y", F_Kavo_GetTiltY, 0},
    {"device_get_tilt_z", F_Kavo_GetTiltZ, 0},
    {"device_is_keypad_open", F_Kavo_IsKeypadOpen, 0},
    // in-app purchases
    {"iap_activate", F_Kavo_EnableInAppPurchases, 1},
    {"iap_status", F_Kavo_RetrieveInAppPurchases, 0},
    {"iap_acquire", F_Kavo_AcquireInAppPurchase, 1},
    {"iap_consume", F_Kavo_ConsumeInAppPurchase, 1},
    {"iap_is_purchased", F_Kavo_ProductPurchased, 1},
    {"iap_is_downloaded", F_Kavo_ProductDownloaded, 1},
    {"iap_files_purchased", F_Kavo_GetPurchasedDetails, 0},
    {"iap_restore_all", F_Kavo_RestoreInAppPurchases, 0},
    {"iap_event_queue", F_Kavo_InAppPurchaseEventQueue, 0},
    {"iap_store_status", F_Kavo_InAppPurchasesStoreStatus, 0},
    {"iap_product_status", F_Kavo_InAppPurchasesProductStatus, 1},
    {"iap_product_details", F_Kavo_InAppPurchasesProductDetails, 2},
    {"iap_product_files", F_Kavo_InAppPurchasesProductFiles, 2},
    // Facebook
    {"facebook_init", F_Service_Nothing, 0},
    {"facebook_login", F_Service_Count<1>, 1},
    {"facebook_status", F_Facebook_Status, 0},
    {"facebook_graph_request", F_Service_Count<4>, 4},
    {"facebook_dialog", F_Service_Count<3>, 3},
    {"facebook_logout", F_Service_Count<0>, 0},
    {"facebook_user_id", F_Service_CountNoText, 0},
    {"facebook_accesstoken", F_Service_CountNoText, 0},
    {"facebook_launch_offerwall", F_Service_Nothing, 1},
    {"facebook_post_message", F_Service_Count<7>, 7},
    {"facebook_send_invite", F_Service_Count<4>, 4},
    // the pause flag
    {"Kavo_OSPauseEvent", F_Kavo_OSPauseEvent, 0},
    {"os_is_paused", F_Kavo_OSPauseEvent, 0},
    // digests and Base64
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_Md5StringUnicode, 1},
    {"md5_string_utf8", F_Md5StringUtf8, 1},
    {"md5_file", F_Md5File, 1},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1},
    {"sha1_file", F_Sha1File, 1},
    // the network and the desktop's switches
    {"os_is_network_connected", F_OS_IsNetworkConnected, 0},
    {"os_powersave_enable", F_OS_DesktopSwitch, 1},
    {"os_lock_orientation", F_OS_DesktopSwitch, 1},
    // analytics, Windows Phone tiles, cryptwell saves and haptics
    {"analytics_event", F_Analytics_Event, 1},
    {"analytics_event_ext", F_Analytics_Event_Ext, -1},
    {"winphone_tile_title", F_Winphone_Tile<0>, 1},
    {"winphone_tile_count", F_Winphone_Tile<1>, 1},
    {"winphone_tile_back_title", F_Winphone_Tile<2>, 1},
    {"winphone_tile_back_content", F_Winphone_Tile<3>, 1},
    {"winphone_tile_back_content_wide", F_Winphone_Tile<4>, 1},
    {"winphone_tile_front_image", F_Winphone_Tile<5>, 1},
    {"winphone_tile_front_image_small", F_Winphone_Tile<6>, 1},
    {"winphone_tile_front_image_wide", F_Winphone_Tile<7>, 1},
    {"winphone_tile_back_image", F_Winphone_Tile<8>, 1},
    {"winphone_tile_back_image_wide", F_Winphone_Tile<9>, 1},
    {"winphone_tile_background_color", F_Winphone_Tile<10>, 1},
    {"winphone_tile_icon_image", F_Winphone_Tile<11>, 1},
    {"winphone_tile_small_icon_image", F_Winphone_Tile<12>, 1},
    {"winphone_tile_wide_content", F_Winphone_Tile_Wide_Content, 2},
    {"winphone_tile_cycle_images", F_Winphone_Tile_Cycle_Images, -1},
    {"winphone_tile_small_background_image", F_Winphone_Tile<13>, 1},
    {"cryptwellLogin", F_Service_NoText, 2},
    {"cryptwellSave", F_Service_NoText, 2},
    {"cryptwellLoad", F_Service_NoText, 1},
    {"cryptwellIsLoggedIn", F_Service_NoText, 0},
    {"cryptwellIsLoaded", F_Service_NoText, 0},
    {"immersion_play_effect", F_Immersion_Play_Effect, 1},
    {"immersion_stop", F_Service_Nothing, 0},
};

// The system's constants and variables follow the built-in ones in their tables, which
// start-up fills before any game loads: every program with the built-ins links this file,
// so they are handed in before.
struct KavoRowsInstaller {
    // Runs while static objects are constructed; g_installKavoRows exists for this effect alone.
    // C++ leaves the construction order between source files open, so code added here must not
    // count on another file's objects being ready.
    KavoRowsInstaller()
    {
        // The functions are handed over uncalled. Adding rows right here would be too early, as
        // they have to come after the built-in ones, which start-up has yet to fill in.
        Constant_SetTrailingRows(InitKavoFunctionConstants);
        GlobalVariables_SetTrailingRows(InitKavoBuiltInVariables);
    }
} g_installKavoRows;

}  // namespace

// The flag is assigned, not just set, so regaining the focus before the next step withdraws a loss
// that has not been latched yet. It does not touch osPauseEvent: a pause already latched lasts
// until the next UpdateOSEvents.
void ReportWindowKeyStatus(bool isKey) { Kavo().osPauseEventRaised = !isKey; }

// Moves a report through two flags. A loss before step 1 makes osPauseEvent true in step 1; with
// no new loss, step 2 takes the second branch and clears it. Another loss before step 2 takes the
// first branch again, so the game sees two paused steps in a row.
void UpdateOSEvents()
{
    KavoState& k = Kavo();
    if (k.osPauseEventRaised) {
        log_csol->Output("Pause event has been registered for this frame\n");
        k.osPauseEvent = true;
        // Consuming the report is what limits the pause: left set, it would lead into this branch
        // again at each step, and os_is_paused would stay true until the window regained the
        // focus.
        k.osPauseEventRaised = false;
    } else if (k.osPauseEvent) {
        log_csol->Output("Pause event has been unregistered\n");
        k.osPauseEvent = false;
    }
}

void InitKavoFunctions()
{
    UpdateCache();
    Set_AchievementSystem(AreOnlineAchievementsAvailable());
    // The place of this call among the other tables' registrations decides the rows' indexes, so
    // moving it shifts them just as reordering the rows would.
    Function_Add_Table(kKavoFunctions);
}

// Must run once a step and no more. A second call in the same step would find the report already
// consumed and clear osPauseEvent, so a script running afterwards would miss the pause.
void UpdateKavoFunctions()
{
    UpdateAchievementCache();
    UpdateOSEvents();
    ReapURLOpeners(Kavo().urlOpeners);
}

// Only the achievement cache gets a closing call at teardown; the pause flags and the remembered
// language simply stay in the shared state.
void QuitKavoFunctions() { QuitAchievementCache(); }
