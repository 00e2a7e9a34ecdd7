// The mplay_* built-ins without a transport: they read no argument they do not keep,
// check nothing and answer that nothing is connected, found or received.
#include "network/dplay_builtins.h"

#include "network/network_state.h"
#include "network/service_builtins.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Most calls answer 0 (F_Service_Nothing) or the empty text (F_Service_NoText).
BUILTIN(F_MPlay_Connect_Status) { Result_Real(result, g_Network.dplay.connectStatus); }
BUILTIN(F_MPlay_Session_Status) { Result_Real(result, g_Network.dplay.sessionStatus); }
BUILTIN(F_MPlay_Session_Mode) { g_Network.dplay.migrateHost = Arg_Round(argc, args, 0) > 0; }
BUILTIN(F_MPlay_Message_Name) { Result_Text(result, "Unknown"); }

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kDPlayFunctions[] = {
    {"mplay_init_ipx", F_Service_Nothing, 0},
    {"mplay_init_tcpip", F_Service_Nothing, 1},
    {"mplay_init_modem", F_Service_Nothing, 2},
    {"mplay_init_serial", F_Service_Nothing, 5},
    {"mplay_connect_status", F_MPlay_Connect_Status, 0},
    {"mplay_end", F_Service_Nothing, 0},
    {"mplay_session_mode", F_MPlay_Session_Mode, 1},
    {"mplay_session_create", F_Service_Nothing, 3},
    {"mplay_session_find", F_Service_Nothing, 0},
    {"mplay_session_name", F_Service_NoText, 1},
    {"mplay_session_join", F_Service_Nothing, 2},
    {"mplay_session_status", F_MPlay_Session_Status, 0},
    {"mplay_session_end", F_Service_Nothing, 0},
    {"mplay_player_find", F_Service_Nothing, 0},
    {"mplay_player_name", F_Service_NoText, 1},
    {"mplay_player_id", F_Service_Nothing, 1},
    {"mplay_data_write", F_Service_Nothing, 2},
    {"mplay_data_read", F_Service_Nothing, 1},
    {"mplay_data_mode", F_Service_Nothing, 1},
    {"mplay_message_send", F_Service_Nothing, 3},
    {"mplay_message_send_guaranteed", F_Service_Nothing, 3},
    {"mplay_message_receive", F_Service_Nothing, 1},
    {"mplay_message_id", F_Service_Nothing, 0},
    {"mplay_message_value", F_Service_Nothing, 0},
    {"mplay_message_player", F_Service_Nothing, 0},
    {"mplay_message_name", F_MPlay_Message_Name, 0},
    {"mplay_message_count", F_Service_Nothing, 1},
    {"mplay_message_clear", F_Service_Nothing, 1},
    {"mplay_ipaddress", F_Service_NoText, 0},
};

}  // namespace

void InitDPlayFunctions() { Function_Add_Table(kDPlayFunctions); }
