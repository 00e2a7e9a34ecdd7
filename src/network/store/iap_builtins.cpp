// The in-app purchase built-ins: the status map, the product list and maps, and the map
// of purchased files that the game reads, filled from the store's entry points.
#include "network/store/iap_builtins.h"

#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

#include "gamedata/options.h"
#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "network/store/purchase_events.h"
#include "network/store/store_entry_points.h"
#include "network/store/store_state.h"
#include "network/store/store_text.h"

namespace {

// Turns the store's records into script maps and lists, and script arguments back into product
// ids. EnableInAppPurchases creates the shared structures, whose ids stay in g_Store; the
// retrieving built-ins then copy the catalogue or the purchased files into g_Store and fill the
// maps from that copy. Buying and consuming go straight to the store's entry points once
// GetPurchaseId has found the id. StoreStateText and ProductStateText supply the status words the
// game compares, with a default for any other state.
const char* StoreStateText(int state)
{
    switch (state) {
    case kStoreNotAvailable: return "Not Available";
    case kStoreLoading: return "Loading";
    case kStoreAvailable: return "Available";
    case kStoreProcessingOrder: return "Processing Order";
    default: return "Not Enabled";
    }
}

// The default also covers states without a word of their own, so a script always gets one of four
// texts.
const char* ProductStateText(int state)
{
    switch (state) {
    case kProductPurchased: return "Purchased";
    case kProductAvailable: return "Available";
    case kProductDownloading: return "Downloading";
    default: return "Unavailable";
    }
}

// Sets a map's key to a value, replacing the old value or only adding a missing key.
void MapSet(int mapId, const char* key, const RValue& value, bool replace)
{
    CDS_Map* map = GetDsMap(mapId);
    // An id without a map is ignored, so callers need not check it first.
    if (map == nullptr) return;
    RValue k = RValue::String(key);
    if (replace)
        map->Replace(k, value);
    else
        map->Add(k, value);
    k.Free();
}

void MapSetText(int mapId, const char* key, const char* text, bool replace)
{
    RValue value = RValue::String(text);
    MapSet(mapId, key, value, replace);
    value.Free();
}

void ListAddText(CDS_List* list, const char* text)
{
    RValue value = RValue::String(text);
    list->Add(value);
    value.Free();
}

// The product id an argument names: a string as it stands, or a real as a position in
// the product list, whose map there gives its "id".
bool GetPurchaseId(std::string* id, int argc, const RValue* args)
{
    if (!Arg_Present(argc, 0)) return false;
    // Text is taken as it stands, without a look at the catalogue, so even an unknown or empty id
    // counts as found.
    if (Arg_IsText(argc, args, 0)) {
        *id = Arg_TextOrEmpty(argc, args, 0);
        return true;
    }
    // A real goes through three steps: 2 picks the third entry of the product list, that entry is
    // a map's id, and the map's "id" key holds the product id. A gap at any step gives false.
    const CDS_List* list = thelists.Get(g_Store.purchasesList);
    const RValue* entry = list ? list->GetValue(Arg_Round(argc, args, 0)) : nullptr;
    const CDS_Map* map = entry && entry->IsReal() ? GetDsMap(Round_Int32(entry->GetReal())) : nullptr;
    if (map == nullptr) return false;
    RValue key = RValue::String("id");
    const MapStore* found = map->Find(key);
    // Freed before the result is tested, so both ways out release it.
    key.Free();
    if (found == nullptr || !found->value.IsString()) return false;
    *id = found->value.GetString() ? found->value.GetString() : "";
    return true;
}

int CopyCatalogue()
{
    // Refreshes the shared copy and its count together; CataloguePosition and BuildProductMap read
    // that copy, so callers that need current data copy first.
    g_Store.purchaseCount = RetrieveAvailableInAppPurchases(g_Store.purchases, kInAppPurchaseMax);
    return g_Store.purchaseCount;
}

// The first copied product whose id equals the text ignoring case, -1 when none.
int CataloguePosition(const char* id)
{
    for (int i = 0; i < g_Store.purchaseCount; ++i)
        if (strcasecmp(g_Store.purchases[i].productId, id) == 0) return i;
    return -1;
}

void BuildProductMap(int index, int mapId)
{
    const SInAppPurchase& product = g_Store.purchases[index];
    // These calls pass false and so only add missing keys; a map that already has a "price" keeps
    // it.
    MapSetText(mapId, "title", product.title, false);
    MapSetText(mapId, "description", product.description, false);
    MapSetText(mapId, "price", product.price, false);
    MapSetText(mapId, "id", product.productId, false);
    MapSetText(mapId, "status", ProductStateText(product.state), false);
}

// A string member of a product map into a record's field; other values leave it empty.
void SetCatalogEntryFromDsMap(const CDS_Map& map, const char* key, char* field)
{
    RValue k = RValue::String(key);
    const MapStore* found = map.Find(k);
    k.Free();
    // A missing key or a value that is no string leaves the field as the caller zeroed it.
    if (found != nullptr && found->value.IsString() && found->value.GetString())
        CopyField(field, kPurchaseTextSize, found->value.GetString());
}

// One record per product map of the list, in order.
std::vector<SInAppPurchase> BuildPurchasesList(int listId)
{
    std::vector<SInAppPurchase> records;
    const CDS_List* list = thelists.Get(listId);
    for (int i = 0; list != nullptr && i < list->Size(); ++i) {
        const RValue* entry = list->GetValue(i);
        const CDS_Map* map =
            entry->IsReal() && entry->GetReal() >= 0 ? GetDsMap(Round_Int32(entry->GetReal())) : nullptr;
        // Entries that are no map are skipped, so the records can be fewer than the entries: a
        // list of 3 with one bad entry gives 2, and later products move up.
        if (map == nullptr) continue;
        SInAppPurchase record = {};
        SetCatalogEntryFromDsMap(*map, "id", record.productId);
        SetCatalogEntryFromDsMap(*map, "title", record.title);
        SetCatalogEntryFromDsMap(*map, "description", record.description);
        SetCatalogEntryFromDsMap(*map, "content_url", record.contentURL);
        SetCatalogEntryFromDsMap(*map, "local_path", record.localPath);
        SetCatalogEntryFromDsMap(*map, "price", record.price);
        records.push_back(record);
    }
    return records;
}

void CreateScriptStructures()
{
    StoreState& s = g_Store;
    // masterMap doubles as the mark that everything below exists. A second enabling therefore
    // keeps the ids that scripts may already hold.
    if (s.masterMap >= 0) return;
    s.masterMap = CreateDsMap(0);
    s.purchasesList = thelists.Insert(new CDS_List());
    // One map for each catalogue slot is made in advance, so slot i of the catalogue can use
    // purchaseMaps[i] without further checks.
    for (int& map : s.purchaseMaps) map = CreateDsMap(0);
    s.purchasedDetailsMap = CreateDsMap(0);
}

// "Illegal argument count" unless exactly n arguments came.
bool ExactCount(int argc, int n)
{
    if (argc == n) return true;
    Error_Show_Action("Illegal argument count", false);
    return false;
}

}  // namespace

// Has two forms: text as the first argument enables the store with a server, and a real of 0 or
// more names a list of product maps and enables it without one. Any other call only creates the
// structures.
BUILTIN(F_Kavo_EnableInAppPurchases)
{
    CreateScriptStructures();
    if (Arg_IsText(argc, args, 0)) {
        const std::string url =
            g_Options.ini.g_pIAPServerURL ? FilterServerURL(g_Options.ini.g_pIAPServerURL) : std::string();
        // Null stands for no server address, either because the options have none or because the
        // filter left nothing of it.
        EnableInAppPurchases(Arg_TextOrEmpty(argc, args, 0), url.empty() ? nullptr : url.c_str());
        return;
    }
    if (!Arg_Present(argc, 0) || Arg_Real(argc, args, 0) < 0) return;
    std::vector<SInAppPurchase> records = BuildPurchasesList(Arg_Round(argc, args, 0));
    std::vector<SInAppPurchase*> pointers;
    // The addresses are taken once the vector is complete, since growing it would move the
    // records. They point into a local vector and are valid only until this built-in returns.
    for (SInAppPurchase& record : records) pointers.push_back(&record);
    EnableServerlessInAppPurchases(pointers.data(), static_cast<int>(pointers.size()));
}

BUILTIN(F_Kavo_RetrieveInAppPurchases)
{
    StoreState& s = g_Store;
    // Replaces the old text, as the status changes between calls while the map stays the same.
    MapSetText(s.masterMap, "status", StoreStateText(GetAppStoreState()), true);
    const int count = CopyCatalogue();
    CDS_Map* master = GetDsMap(s.masterMap);
    if (count > 0 && master != nullptr) {
        RValue key = RValue::String("purchases");
        // The "purchases" key tells whether the product list has been filled. The first call that
        // finds products fills it; later calls renew only the status texts, so the list does not
        // grow twice.
        const bool listed = master->Exists(key);
        key.Free();
        if (listed) {
            for (int i = 0; i < count; ++i)
                MapSetText(s.purchaseMaps[i], "status", ProductStateText(s.purchases[i].state), true);
        } else {
            // The list goes into the master map by id while still empty; the products are added to
            // the same list below.
            MapSet(s.masterMap, "purchases", RValue(s.purchasesList), false);
            CDS_List* list = thelists.Get(s.purchasesList);
            for (int i = 0; i < count; ++i) {
                BuildProductMap(i, s.purchaseMaps[i]);
                if (list != nullptr) list->Add(RValue(s.purchaseMaps[i]));
            }
        }
    }
    Result_Real(result, s.masterMap);
}

BUILTIN(F_Kavo_AcquireInAppPurchase)
{
    std::string id;
    if (!GetPurchaseId(&id, argc, args)) return;
    // The 1 that follows says that the request was passed on, not that the purchase went through.
    AcquireInAppPurchase(id.c_str());
    Result_Real(result, 1);
}

BUILTIN(F_Kavo_ConsumeInAppPurchase)
{
    std::string id;
    if (!GetPurchaseId(&id, argc, args)) return;
    ConsumeInAppPurchase(id.c_str());
    Result_Real(result, 1);
}

BUILTIN(F_Kavo_ProductPurchased)
{
    std::string id;
    // The count is checked first, so a wrong number of arguments is reported and no id is looked
    // up.
    if (ExactCount(argc, 1) && GetPurchaseId(&id, argc, args)) Result_Bool(result, inappProductPurchased(id.c_str()));
}

BUILTIN(F_Kavo_ProductDownloaded)
{
    std::string id;
    if (ExactCount(argc, 1) && GetPurchaseId(&id, argc, args)) Result_Bool(result, inappProductDownloaded(id.c_str()));
}

BUILTIN(F_Kavo_GetPurchasedDetails)
{
    StoreState& s = g_Store;
    // Allocated on the first call and reused after that. The elements are not cleared, so only the
    // first purchasedFileCount records may be read.
    if (!s.purchasedFiles) s.purchasedFiles.reset(new SInAppPurchasedFileDetails[kInAppPurchaseMax]);
    s.purchasedFileCount = RetrievePurchasedFileDetails(s.purchasedFiles.get(), kInAppPurchaseMax);
    for (int i = 0; i < s.purchasedFileCount; ++i) {
        const SInAppPurchasedFileDetails& record = s.purchasedFiles[i];
        CDS_Map* map = GetDsMap(s.purchasedDetailsMap);
        RValue key = RValue::String(record.productId);
        // A missing map counts as known, so that no list is created which nothing would refer to.
        // A product already in the map keeps the list made for it earlier, which lets scripts hold
        // on to its id.
        const bool known = map == nullptr || map->Exists(key);
        key.Free();
        if (known) continue;
        CDS_List* files = new CDS_List();
        const int filesId = thelists.Insert(files);
        MapSet(s.purchasedDetailsMap, record.productId, RValue(filesId), false);
        // Fills the list after it was entered in the map, which works because files points to the
        // very list the map's id names.
        for (int f = 0; f < record.count; ++f) ListAddText(files, record.files[f]);
    }
    Result_Real(result, s.purchasedDetailsMap);
}

BUILTIN(F_Kavo_RestoreInAppPurchases) { RestoreInAppPurchases(); }

BUILTIN(F_Kavo_InAppPurchaseEventQueue) { Result_Real(result, IAP_EventQueue()); }

BUILTIN(F_Kavo_InAppPurchasesStoreStatus) { Result_Text(result, StoreStateText(GetAppStoreState())); }

BUILTIN(F_Kavo_InAppPurchasesProductStatus)
{
    // Set first, so an argument without a product id and an id not in the catalogue both give
    // empty text.
    Result_Text(result, "");
    std::string id;
    if (!GetPurchaseId(&id, argc, args)) return;
    const int count = CopyCatalogue();
    // Searches from the end, so among ids that differ only in case the last one decides, whereas
    // CataloguePosition takes the first.
    for (int i = count - 1; i >= 0; --i) {
        if (strcasecmp(g_Store.purchases[i].productId, id.c_str()) != 0) continue;
        Result_Text(result, ProductStateText(g_Store.purchases[i].state));
        return;
    }
}

// A position in the copied catalogue: the argument rounded, or the product whose id a
// string names (ignoring case); -1 for a string that names none.
BUILTIN(F_Kavo_InAppPurchasesProductDetails)
{
    // A negative masterMap means that the structures were not created yet, so there is nothing to
    // answer from.
    if (!ExactCount(argc, 2) || g_Store.masterMap < 0) return;
    // Must come before the position is worked out, because CataloguePosition searches the copy
    // made here.
    const int count = CopyCatalogue();
    const int position =
        Arg_IsText(argc, args, 0) ? CataloguePosition(Arg_TextOrEmpty(argc, args, 0)) : Arg_Round(argc, args, 0);
    // Only positions of the products just copied: the rest of the table is no product.
    if (position < 0 || position >= count) return;
    // Writes into the map the caller names in the second argument; keys it already has are kept,
    // so a map reused for another product would show the old texts.
    BuildProductMap(position, Arg_Round(argc, args, 1));
}

BUILTIN(F_Kavo_InAppPurchasesProductFiles)
{
    if (!ExactCount(argc, 2)) return;
    // Reads the records left by the last F_Kavo_GetPurchasedDetails call and does not ask the
    // store again.
    const StoreState& s = g_Store;
    int position = Arg_Round(argc, args, 0);
    // A product id names its own record of purchased files, wherever the list put it.
    if (Arg_IsText(argc, args, 0)) {
        // Replaces the rounded value, which means nothing for text; it stays -1 when no record
        // matches, and the test below then returns.
        position = -1;
        for (int i = 0; i < s.purchasedFileCount && position < 0; ++i)
            if (strcasecmp(s.purchasedFiles[i].productId, Arg_TextOrEmpty(argc, args, 0)) == 0) position = i;
    }
    CDS_List* list = thelists.Get(Arg_Round(argc, args, 1));
    if (position < 0 || position >= s.purchasedFileCount || list == nullptr) return;
    const SInAppPurchasedFileDetails& record = s.purchasedFiles[position];
    // Appends to the caller's list without emptying it, so a second call with the same list adds
    // the files again.
    for (int f = 0; f < record.count; ++f) ListAddText(list, record.files[f]);
}
