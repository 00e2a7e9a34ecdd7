// Registers the online-service family in its order.
#include "network/kavo_builtins.h"

#include "library/digest_builtins.h"
#include "network/store/iap_builtins.h"
#include "script/function_registry.h"

namespace {

// The in-app purchase rows, which come before the digests in the family's order.
const FunctionEntry kKavoFunctions[] = {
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
};

}  // namespace

void InitKavoFunctions()
{
    // The rows up to "os_is_paused" come first, "os_is_network_connected" and the rest
    // after the digests; of the first, only the in-app purchase rows are built.
    Function_Add_Table(kKavoFunctions);
    InitDigestFunctions();
}
