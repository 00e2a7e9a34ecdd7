// The entry points over the purchase controller. Without a store there is no controller,
// and each answers 0, an empty result or nothing.
#include "network/store/store_entry_points.h"

#include <vector>

#include "network/store/purchase_controller.h"
#include "network/store/store_state.h"

// Passes script requests on to the purchase controller, which each call fetches through
// Store_Controller, so the first call of a run may create it. The two enabling calls differ in
// where the catalogue comes from: one gives Setup a product identifier and no catalogue, the other
// an empty identifier and a catalogue built from the game's records. Purchase and consumption turn
// an id into a catalogue position first, and a null or unknown id ends the call quietly.
void EnableInAppPurchases(const char* productIdentifier, const char* serverURL)
{
    PurchaseController* controller = Store_Controller();
    if (controller == nullptr) return;
    // The server address is set before Setup, which is given only the identifier.
    controller->SetDeveloperServerURL(serverURL ? serverURL : "");
    controller->Setup(productIdentifier ? productIdentifier : "", nullptr);
}

void EnableServerlessInAppPurchases(SInAppPurchase** records, int count)
{
    PurchaseController* controller = Store_Controller();
    if (controller == nullptr) return;
    std::vector<InAppPurchase> catalogue;
    for (int i = 0; i < count; ++i) {
        // The text fields are read as C strings, so each must be zero-terminated. The record's
        // state is not taken over, and a count of 0 gives an empty catalogue.
        const SInAppPurchase& record = *records[i];
        InAppPurchase product;
        product.productId = record.productId;
        product.title = record.title;
        product.description = record.description;
        product.price = record.price;
        product.localPath = record.localPath;
        product.contentURL = record.contentURL;
        catalogue.push_back(std::move(product));
    }
    controller->Setup("", &catalogue);
}

void RestoreInAppPurchases()
{
    if (PurchaseController* controller = Store_Controller()) controller->Restore();
}

void AcquireInAppPurchase(const char* id)
{
    PurchaseController* controller = Store_Controller();
    if (controller == nullptr || id == nullptr) return;
    const int position = controller->Find(id);
    // Find answers a negative position for an unknown id. PurchaseContent checks the range again
    // under its lock, and its refusal is not passed on.
    if (position >= 0) controller->PurchaseContent(position);
}

void ConsumeInAppPurchase(const char* id)
{
    PurchaseController* controller = Store_Controller();
    if (controller == nullptr || id == nullptr) return;
    const int position = controller->Find(id);
    if (position >= 0) controller->ConsumeContent(position);
}

int GetAppStoreState()
{
    PurchaseController* controller = Store_Controller();
    return controller ? controller->StoreState() : 0;
}

int RetrieveAvailableInAppPurchases(SInAppPurchase* table, int max)
{
    PurchaseController* controller = Store_Controller();
    return controller ? controller->CopyCatalogue(table, max) : 0;
}

int RetrievePurchasedFileDetails(SInAppPurchasedFileDetails* records, int max)
{
    PurchaseController* controller = Store_Controller();
    return controller ? controller->RetrievePurchasedFileDetails(records, max) : 0;
}

bool inappProductPurchased(const char* id)
{
    PurchaseController* controller = Store_Controller();
    // The order of the tests matters: a null controller or id stops the evaluation before the
    // call.
    return controller != nullptr && id != nullptr && controller->ProductPurchased(id);
}

bool inappProductDownloaded(const char* id)
{
    PurchaseController* controller = Store_Controller();
    return controller != nullptr && id != nullptr && controller->ProductDownloaded(id);
}
