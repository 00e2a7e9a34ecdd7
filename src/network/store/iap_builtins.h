// The in-app purchase built-ins (the iap_ names), whose rows are in the online-service
// family's table.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_Kavo_EnableInAppPurchases);
BUILTIN(F_Kavo_RetrieveInAppPurchases);
BUILTIN(F_Kavo_AcquireInAppPurchase);
BUILTIN(F_Kavo_ConsumeInAppPurchase);
BUILTIN(F_Kavo_ProductPurchased);
BUILTIN(F_Kavo_ProductDownloaded);
BUILTIN(F_Kavo_GetPurchasedDetails);
BUILTIN(F_Kavo_RestoreInAppPurchases);
BUILTIN(F_Kavo_InAppPurchaseEventQueue);
BUILTIN(F_Kavo_InAppPurchasesStoreStatus);
BUILTIN(F_Kavo_InAppPurchasesProductStatus);
BUILTIN(F_Kavo_InAppPurchasesProductDetails);
BUILTIN(F_Kavo_InAppPurchasesProductFiles);
