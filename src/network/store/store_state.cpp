// The in-app purchase layer's state, its reset, and the choice of store: a local
// catalogue named in options.ini or the user defaults ([Store] Catalogue=FILE), else none.
#include "network/store/store_state.h"

#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/load_save.h"
#include "gamedata/loader.h"
#include "network/store/local_store.h"
#include "network/store/purchase_controller.h"
#include "foundation/user_defaults.h"

#include <filesystem>

StoreState g_Store;

namespace {

// The local catalogue's file: options.ini beside the game first (a relative name is in
// the game's folder), then the user defaults (relative to their folder); empty for none.
std::string CataloguePath()
{
    if (g_Loader.g_pGameINI != nullptr) {
        if (const char* name = g_Loader.g_pGameINI->ReadString("Store", "Catalogue", nullptr); name && *name)
            return name[0] == '/' ? std::string(name) : std::string(GetFilePrePend()) + name;
    }
    const std::string name = UserDefaults_Get("Store", "Catalogue");
    if (name.empty() || name[0] == '/') return name;
    return std::filesystem::path(UserDefaults_Path()).parent_path().string() + "/" + name;
}

}  // namespace

void Store_Reset()
{
    StoreState& s = g_Store;
    s.controller.reset();
    s.storeChosen = false;
    s.iapMutex.Lock();
    s.pendingEvents.clear();
    s.pendingAlerts.clear();
    s.updated = false;
    s.iapMutex.Unlock();
    s.eventQueue = -1;
    s.eventQueueObject = nullptr;
    s.engineThread = std::this_thread::get_id();
    s.purchaseCount = 0;
    s.purchasedFileCount = 0;
    s.purchasedFiles.reset();
    s.masterMap = s.purchasesList = s.purchasedDetailsMap = -1;
    for (int& map : s.purchaseMaps) map = -1;
}

PurchaseController* Store_Controller()
{
    StoreState& s = g_Store;
    if (s.storeChosen) return s.controller.get();
    s.storeChosen = true;
    const std::string catalogue = CataloguePath();
    if (catalogue.empty()) {
        dbg_csol->Output("No store is configured: in-app purchases are not available\n");
        return nullptr;
    }
    dbg_csol->Output("Store: the local catalogue %s\n", catalogue.c_str());
    const std::string dataFolder = pathForDataFile();
    const std::string gameName = std::filesystem::path(dataFolder).filename().string();
    s.controller = std::make_unique<PurchaseController>(
        [&](CallbackThread& thread) { return std::make_unique<LocalStore>(catalogue, thread); }, dataFolder, gameName);
    return s.controller.get();
}
