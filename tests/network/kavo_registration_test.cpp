// The registration tables of the online-service family, the Windows 8 family that follows
// it and the legacy multiplayer family: every row in its place with its count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_cases.h"
#include "script/engine_state.h"
#include "script/function_registry.h"

namespace {

using servicetest::Case;
using servicetest::ExpectCases;

// What a registration is expected to hold for one built-in. The routine is not part of it and is
// checked separately where it matters.
struct Row {
    const char* name;
    // The count as registered, compared as it stands, including the -1 of analytics_event_ext and
    // winphone_tile_cycle_images. It is not always what the built-in insists on: url_get_domain is
    // registered with 1 and still answers when called without arguments.
    int argc;
};

// The order matters as much as the names: row i is expected exactly i places after the first. A
// row added or removed in the registration has to be changed at the same place here, along with
// the total of 180 in the test, or the rows after it are reported as wrong. Old and new names are
// rows of their own, often far apart.
const Row kKavoRows[] = {
    {"Kavo_AddVirtualKey", 5},
    {"Kavo_DeleteVirtualKey", 1},
    {"Kavo_ShowVirtualKey", 1},
    {"Kavo_HideVirtualKey", 1},
    {"virtual_key_add", 5},
    {"virtual_key_delete", 1},
    {"virtual_key_show", 1},
    {"virtual_key_hide", 1},
    {"Kavo_LoginAchievements", 0},
    {"Kavo_LogoutAchievements", 0},
    {"Kavo_PostAchievement", 2},
    {"Kavo_PostScore", 2},
    {"Kavo_AchievementsAvailable", 0},
    {"achievement_available", 0},
    {"achievement_post_score", 2},
    {"achievement_post", 2},
    {"achievement_login", 0},
    {"achievement_logout", 0},
    {"achievement_show_achievements", 0},
    {"achievement_show_leaderboards", 0},
    {"cloud_file_save", 2},
    {"cloud_string_save", 2},
    {"cloud_synchronise", 0},
    {"Kavo_OpenURL", 1},
    {"Kavo_OpenURL_ext", 2},
    {"Kavo_OpenURL_full", 3},
    {"url_open", 1},
    {"url_open_ext", 2},
    {"url_open_full", 3},
    {"url_get_domain", 1},
    {"Kavo_EnableAds", 5},
    {"Kavo_DisableAds", 1},
    {"Kavo_LeaveRating", 4},
    {"ads_enable", 3},
    {"ads_disable", 1},
    {"ads_event", 1},
    {"ads_get_display_width", 1},
    {"ads_get_display_height", 1},
    {"ads_move", 3},
    {"ads_interstitial_available", 0},
    {"ads_interstitial_display", 0},
    {"ads_engagement_available", 1},
    {"ads_engagement_launch", 1},
    {"ads_engagement_active", 1},
    {"ads_setup", 2},
    {"ads_set_reward_callback", 1},
    {"playhaven_add_notification_badge", 5},
    {"playhaven_hide_notification_badge", 0},
    {"playhaven_update_notification_badge", 0},
    {"playhaven_position_notification_badge", 4},
    {"pocketchange_display_reward", 0},
    {"pocketchange_display_shop", 0},
    {"clickable_add", 6},
    {"clickable_add_ext", 8},
    {"clickable_change", 4},
    {"clickable_change_ext", 5},
    {"clickable_delete", 1},
    {"shop_leave_rating", 4},
    {"Kavo_GetTimer", 0},
    {"Kavo_GetPlatform", 0},
    {"Kavo_GetDevice", 0},
    {"Kavo_GetCPUDetails", 0},
    {"Kavo_GetConfig", 0},
    {"Kavo_GetSessionKey", 0},
    {"get_timer", 0},
    {"os_get_config", 0},
    {"os_get_language", 0},
    {"display_get_dpi_x", 0},
    {"display_get_dpi_y", 0},
    {"display_set_gui_size", 2},
    {"display_get_gui_width", 0},
    {"display_get_gui_height", 0},
    {"Kavo_SelectPicture", 0},
    {"Kavo_GetPictureSprite", 0},
    {"device_ios_get_imagename", 0},
    {"device_ios_get_image", 0},
    {"Kavo_OF_StartDashboard", 0},
    {"Kavo_OF_AddAchievement", 2},
    {"Kavo_OF_AddLeaderboard", 3},
    {"Kavo_OF_SendChallenge", 3},
    {"Kavo_OF_SendInvite", 1},
    {"Kavo_OF_SendSocial", 3},
    {"Kavo_OF_SetURL", 1},
    {"Kavo_OF_AcceptChallenge", 0},
    {"Kavo_OF_IsOnline", 0},
    {"Kavo_OF_SendChallengeResult", 2},
    {"openfeint_start", 0},
    {"achievement_map_achievement", 2},
    {"achievement_map_leaderboard", 3},
    {"openfeint_send_challenge", 3},
    {"openfeint_send_invite", 1},
    {"openfeint_send_social", 3},
    {"openfeint_set_url", 1},
    {"openfeint_accept_challenge", 0},
    {"achievement_is_online", 0},
    {"openfeint_send_result", 2},
    {"Kavo_MouseCheckButton", 2},
    {"Kavo_MouseCheckButtonPressed", 2},
    {"Kavo_MouseCheckButtonReleased", 2},
    {"Kavo_MouseX", 1},
    {"Kavo_MouseY", 1},
    {"Kavo_MouseXRaw", 1},
    {"Kavo_MouseYRaw", 1},
    {"Kavo_GetTiltX", 0},
    {"Kavo_GetTiltY", 0},
    {"Kavo_GetTiltZ", 0},
    {"Kavo_IsKeypadOpen", 0},
    {"device_mouse_check_button", 2},
    {"device_mouse_check_button_pressed", 2},
    {"device_mouse_check_button_released", 2},
    {"device_mouse_x", 1},
    {"device_mouse_y", 1},
    {"device_mouse_raw_x", 1},
    {"device_mouse_raw_y", 1},
    {"device_get_tilt_x", 0},
    {"device_get_tilt_y", 0},
    {"device_get_tilt_z", 0},
    {"device_is_keypad_open", 0},
    {"iap_activate", 1},
    {"iap_status", 0},
    {"iap_acquire", 1},
    {"iap_consume", 1},
    {"iap_is_purchased", 1},
    {"iap_is_downloaded", 1},
    {"iap_files_purchased", 0},
    {"iap_restore_all", 0},
    {"iap_event_queue", 0},
    {"iap_store_status", 0},
    {"iap_product_status", 1},
    {"iap_product_details", 2},
    {"iap_product_files", 2},
    {"facebook_init", 0},
    {"facebook_login", 1},
    {"facebook_status", 0},
    {"facebook_graph_request", 4},
    {"facebook_dialog", 3},
    {"facebook_logout", 0},
    {"facebook_user_id", 0},
    {"facebook_accesstoken", 0},
    {"facebook_launch_offerwall", 1},
    {"facebook_post_message", 7},
    {"facebook_send_invite", 4},
    {"Kavo_OSPauseEvent", 0},
    {"os_is_paused", 0},
    {"base64_encode", 1},
    {"base64_decode", 1},
    {"md5_string_unicode", 1},
    {"md5_string_utf8", 1},
    {"md5_file", 1},
    {"sha1_string_unicode", 1},
    {"sha1_string_utf8", 1},
    {"sha1_file", 1},
    {"os_is_network_connected", 0},
    {"os_powersave_enable", 1},
    {"os_lock_orientation", 1},
    {"analytics_event", 1},
    {"analytics_event_ext", -1},
    {"winphone_tile_title", 1},
    {"winphone_tile_count", 1},
    {"winphone_tile_back_title", 1},
    {"winphone_tile_back_content", 1},
    {"winphone_tile_back_content_wide", 1},
    {"winphone_tile_front_image", 1},
    {"winphone_tile_front_image_small", 1},
    {"winphone_tile_front_image_wide", 1},
    {"winphone_tile_back_image", 1},
    {"winphone_tile_back_image_wide", 1},
    {"winphone_tile_background_color", 1},
    {"winphone_tile_icon_image", 1},
    {"winphone_tile_small_icon_image", 1},
    {"winphone_tile_wide_content", 2},
    {"winphone_tile_cycle_images", -1},
    {"winphone_tile_small_background_image", 1},
    {"cryptwellLogin", 2},
    {"cryptwellSave", 2},
    {"cryptwellLoad", 1},
    {"cryptwellIsLoggedIn", 0},
    {"cryptwellIsLoaded", 0},
    {"immersion_play_effect", 1},
    {"immersion_stop", 0},
};

// These rows are expected directly behind the last one of kKavoRows, without a gap. The same table
// also drives the calls in the MetroFamily test, so a row added here is called there as well.
const Row kMetroRows[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
};

// Read from left to right and then down: the three columns only save space, and the sequence is
// the order of registration.
const Row kDPlayRows[] = {
    {"mplay_init_ipx", 0},        {"mplay_init_tcpip", 1},     {"mplay_init_modem", 2},
    {"mplay_init_serial", 5},     {"mplay_connect_status", 0}, {"mplay_end", 0},
    {"mplay_session_mode", 1},    {"mplay_session_create", 3}, {"mplay_session_find", 0},
    {"mplay_session_name", 1},    {"mplay_session_join", 2},   {"mplay_session_status", 0},
    {"mplay_session_end", 0},     {"mplay_player_find", 0},    {"mplay_player_name", 1},
    {"mplay_player_id", 1},       {"mplay_data_write", 2},     {"mplay_data_read", 1},
    {"mplay_data_mode", 1},       {"mplay_message_send", 3},   {"mplay_message_send_guaranteed", 3},
    {"mplay_message_receive", 1}, {"mplay_message_id", 0},     {"mplay_message_value", 0},
    {"mplay_message_player", 0},  {"mplay_message_name", 0},   {"mplay_message_count", 1},
    {"mplay_message_clear", 1},   {"mplay_ipaddress", 0},
};

// Gives the position of a built-in in the engine's function table. An unknown name is recorded as
// a failure of the running test, but the function still returns, so the caller has to cope with an
// index that is not valid.
int IndexOf(const char* name)
{
    // Registering here lets each test run alone or in any order. It happens again on each call,
    // and the tests compare positions from different calls, so a repeated registration has to
    // leave every built-in at the same index.
    textmath::RegisterFamilies();
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    return index;
}

// The rows from `first` on match the table; false when one is missing.
template <size_t N>
void ExpectRows(int first, const Row (&rows)[N])
{
    // An index that stayed at -1 because the name was not found stops here, before it is used to
    // read the table.
    ASSERT_GE(first, 0);
    // Keeps the loop inside the registered part of the table. With first at 100 and 180 rows, the
    // last one read is 279, so at least 280 functions must be registered. The cast keeps the
    // comparison between signed numbers.
    ASSERT_LE(first + int(N), g_ScriptEngine.functions.the_numb);
    // EXPECT lets the loop run on, so one run lists all differing rows. If a single row is missing
    // from the registration, the mismatches begin at that row and go on behind it, so the first
    // one reported is the place to look.
    for (size_t i = 0; i < N; ++i) {
        EXPECT_STREQ(g_ScriptEngine.functions.the_functions[first + i].f_name, rows[i].name) << "row " << i;
        EXPECT_EQ(g_ScriptEngine.functions.the_functions[first + i].f_argnumb, rows[i].argc) << rows[i].name;
    }
}

TEST(KavoFamily, RegistersItsRowsInOrderFollowedByTheWindows8Family)
{
    // Only the first name is looked up; the other positions follow from it by counting, which is
    // what makes this a check of order and not just of presence.
    const int first = IndexOf("Kavo_AddVirtualKey");
    ExpectRows(first, kKavoRows);
    // Guards the table above: a row dropped from both the registration and the table would
    // otherwise go unnoticed. The same number is used below to find the start of the next family.
    ASSERT_EQ(std::size(kKavoRows), 180u);
    // A name with the right count but no function behind it would pass ExpectRows, so the routines
    // are checked on their own.
    for (size_t i = 0; i < std::size(kKavoRows); ++i)
        EXPECT_NE(g_ScriptEngine.functions.the_functions[first + i].f_routine, nullptr) << kKavoRows[i].name;
    // One binding under the old and the new name.
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[IndexOf("url_open")].f_routine,
              g_ScriptEngine.functions.the_functions[IndexOf("Kavo_OpenURL")].f_routine);
    // The pointers themselves are compared, so two separate functions that merely behave alike
    // would not do. The pairs are samples from different groups of the table: URL, pause, virtual
    // keys and mouse.
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[IndexOf("os_is_paused")].f_routine,
              g_ScriptEngine.functions.the_functions[IndexOf("Kavo_OSPauseEvent")].f_routine);
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[IndexOf("virtual_key_add")].f_routine,
              g_ScriptEngine.functions.the_functions[IndexOf("Kavo_AddVirtualKey")].f_routine);
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[IndexOf("device_mouse_check_button_released")].f_routine,
              g_ScriptEngine.functions.the_functions[IndexOf("Kavo_MouseCheckButtonReleased")].f_routine);
    // The 180 rows take the places from first to first + 179, so the next family must begin at
    // first + 180. One extra row at the end of this family, which ExpectRows would not see, fails
    // here.
    EXPECT_EQ(IndexOf("win8_livetile_tile_notification"), first + 180);
}

TEST(MetroFamily, RegistersItsRowsInOrderEachSayingItIsNotSupported)
{
    const int first = IndexOf("win8_livetile_tile_notification");
    ExpectRows(first, kMetroRows);
    std::vector<Case> cases;
    // Each row is called twice, once without arguments and once with nine of mixed kinds. Nine is
    // more than any row registers, the largest being the 8 of win8_secondarytile_pin, so the calls
    // show that neither the number nor the kind of the arguments matters: the answer is 0 with the
    // same message and no error.
    for (const Row& row : kMetroRows) {
        cases.push_back({row.name, {}, 0, "", "Windows8 functionality not supported\n"});
        cases.push_back({row.name, {1, "two", 3, 4, 5, 6, 7, 8, 9}, 0, "", "Windows8 functionality not supported\n"});
    }
    // All the cases are collected first and handed over in one call, in the order of the table.
    ExpectCases(cases);
}

TEST(DPlayFamily, RegistersItsRowsInOrderBeforeThePhysicsFamily)
{
    const int first = IndexOf("mplay_init_ipx");
    ExpectRows(first, kDPlayRows);
    // The family has 29 rows, so its last one is at first + 28, and that place must come before
    // the physics family. Unlike the Windows 8 rows, which must follow at once, other built-ins
    // may stand in between.
    EXPECT_LT(first + int(std::size(kDPlayRows)) - 1, IndexOf("physics_world_create"));
    // The lower limit is just as loose: the family has to start somewhere after sound_play, not
    // directly behind it.
    EXPECT_GT(first, IndexOf("sound_play"));
}

}  // namespace
