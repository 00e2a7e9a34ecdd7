// The purchase controller's set-up, catalogue and product requests, and the queries the
// built-ins make.
#include "network/store/purchase_controller.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>

#include "foundation/console.h"
#include "network/platform/http_client.h"
#include "network/store/callback_thread.h"
#include "network/store/purchase_events.h"
#include "network/store/store_entry_points.h"
#include "network/store/store_text.h"

namespace {

struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};

// A string member of a catalogue object; empty when absent or not a string.
std::string StringMember(json_object* object, const char* key)
{
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !json_object_is_type(value, json_type_string)) return {};
    return json_object_get_string(value);
}

}  // namespace

// m_ContentList reads the member m_DataFolder, not the parameter, which has been moved from by
// then. This relies on m_DataFolder being declared before m_ContentList in the class.
PurchaseController::PurchaseController(const BackendMaker& makeBackend, std::string dataFolder,
                                       const std::string& gameName)
    : m_DataFolder(std::move(dataFolder)), m_Records(gameName), m_ContentList(m_DataFolder + "/purchased_content.json"),
      m_Thread(std::make_unique<CallbackThread>())
{
    // The backend gets a reference to the thread, so the thread is created first and has to exist
    // for as long as the backend posts answers to it.
    m_Backend = makeBackend(*m_Thread);
}

PurchaseController::~PurchaseController()
{
    // The callback thread goes first, so no answer reaches a controller being torn down;
    // then the transfers, whose late answers find the thread's queue stopped.
    m_Thread.reset();
    m_Http.reset();
    // Removes the part file of each download still listed, after the HTTP client that fills them
    // is gone.
    for (const Download& download : m_Downloads) std::remove(download.partPath.c_str());
    if (m_Backend) m_Backend->SetObserver(nullptr);
    m_Backend.reset();
}

HttpClient& PurchaseController::Http()
{
    if (!m_Http) m_Http = std::make_unique<HttpClient>();
    return *m_Http;
}

// Raises the event even when the state is unchanged. It does so under m_Lock, so the lock order is
// the controller's, then the event queue's; code holding the latter must not call into the
// controller.
void PurchaseController::SetStoreState(int state)
{
    m_StoreState = state;
    KVIAPEventM(-1);
}

// Goes on after a match because the catalogue may list an id twice: with it at positions 0 and 3,
// both entries change and the events 0 and 3 are raised.
void PurchaseController::SetProductState(const std::string& id, int state)
{
    for (size_t i = 0; i < m_Catalogue.size(); ++i) {
        if (m_Catalogue[i].productId != id) continue;
        m_Catalogue[i].state = state;
        KVIAPEventM(static_cast<int>(i));
    }
}

// Has to be called before Setup to have an effect, because the URL is read while Setup makes its
// product request.
void PurchaseController::SetDeveloperServerURL(const std::string& url)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_DeveloperServerURL = url;
}

// The lock is held throughout, so an answer arriving on the callback thread waits until the set-up
// is complete. Once one call has gone through, later ones change nothing, whether or not the store
// became available.
void PurchaseController::Setup(const std::string& productIdentifier, const std::vector<InAppPurchase>* catalogue)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Initialised) {
        dbg_csol->Output("Purchase controller is not in a valid state to be (re)loaded\n");
        return;
    }
    m_ProductIdentifier = productIdentifier;
    m_Catalogue = catalogue ? *catalogue : std::vector<InAppPurchase>();
    LoadStore();
    m_Initialised = true;
}

// The observer is set before the request, since an answer that finds no observer, as in
// LocalStore, is dropped.
void PurchaseController::LoadStore()
{
    SetStoreState(kStoreLoading);
    m_Backend->SetObserver(this);
    RequestProducts();
}

void PurchaseController::RequestProducts()
{
    if (!m_Backend->IsInternetAvailable()) {
        dbg_csol->Output("Internet connectivity is not available for purchasing!\n");
        SetStoreState(kStoreNotAvailable);
    } else {
        dbg_csol->Output("Network is available for purchasing\n");
    }
    if (!m_Backend->CanMakePayments()) {
        dbg_csol->Output("Parental-controls are enabled\n");
        return;
    }
    // The purchase server needs both the URL and the product identifier. When both are given it
    // takes precedence over the game's catalogue, which its answer replaces.
    if (!m_DeveloperServerURL.empty() && !m_ProductIdentifier.empty()) {
        RetrieveAvailablePurchases();
        return;
    }
    if (m_Catalogue.empty()) {
        dbg_csol->Output("No Developer Server specified and no products available!\n");
        SetStoreState(kStoreNotAvailable);
        return;
    }
    // Builds the list from the game's catalogue, asking for each id once: products a, b, a give
    // the request a, b.
    if (m_RequestIds.empty()) {
        for (const InAppPurchase& product : m_Catalogue) {
            if (std::find(m_RequestIds.begin(), m_RequestIds.end(), product.productId) != m_RequestIds.end()) continue;
            m_RequestIds.push_back(product.productId);
            dbg_csol->Output("User indicated product with ID %s is available for purchase!\n",
                             product.productId.c_str());
        }
    }
    // Called with m_Lock held, so a backend must answer from the callback thread. Answering inside
    // this call would make ProductsReceived lock a mutex its own thread already holds.
    m_Backend->RequestProducts(m_RequestIds);
}

void PurchaseController::RetrieveAvailablePurchases()
{
    HttpTransfer transfer;
    // The identifier is encoded so that a character such as & in it cannot split the query.
    transfer.url = m_DeveloperServerURL + "/products/purchases?product=" + EncodeQueryValue(m_ProductIdentifier);
    transfer.maxBytes = 16 * 1024 * 1024;
    dbg_csol->Output("Retrieving available purchases from %s\n", transfer.url.c_str());
    // The work moves to the callback thread's queue, and the outcome is copied because the job
    // runs after this function has returned. The queue is captured itself, so a late answer need
    // not reach through the controller to find it.
    transfer.done = [queue = m_Thread->Queue(), this](HttpOutcome& outcome) {
        queue->Post([this, outcome] {
            std::lock_guard<std::mutex> guard(m_Lock);
            ReceivedAvailablePurchases(outcome);
        });
    };
    Http().Start(std::move(transfer));
}

void PurchaseController::ReceivedAvailablePurchases(const HttpOutcome& outcome)
{
    if (outcome.status == 0) {
        dbg_csol->Output("Failed to retrieve available purchases with error %s\n", outcome.error.c_str());
        return;
    }
    // An error page is no catalogue: the store is then not available, as for any answer
    // that is not one.
    if (outcome.failed || outcome.status < 200 || outcome.status > 299) {
        dbg_csol->Output("Failed to retrieve available purchases with error HTTP status %ld\n", outcome.status);
        SetStoreState(kStoreNotAvailable);
        return;
    }
    // The parser needs text ending in a null character, which the body's bytes do not promise,
    // hence the copy.
    const std::string text(outcome.body.begin(), outcome.body.end());
    dbg_csol->Output("Json data received: %s\n", text.c_str());
    std::unique_ptr<json_object, JsonRelease> decoded(json_tokener_parse(text.c_str()));
    if (!decoded || !json_object_is_type(decoded.get(), json_type_array)) {
        SetStoreState(kStoreNotAvailable);
        return;
    }
    // Cleared only once the answer has proved to be an array, so a bad answer leaves the earlier
    // catalogue in place. Positions obtained before this point no longer apply.
    m_Catalogue.clear();
    m_RequestIds.clear();
    for (size_t i = 0; i < json_object_array_length(decoded.get()); ++i) {
        json_object* entry = json_object_array_get_idx(decoded.get(), i);
        // A skipped entry takes no position: an object, a number and another object become
        // positions 0 and 1.
        if (!json_object_is_type(entry, json_type_object)) continue;
        InAppPurchase product;
        product.productId = StringMember(entry, "purchase_id");
        // An absent member gives an empty string here, replacing the "No URL" default. Title,
        // description and price keep their defaults until ProductsReceived fills them in.
        product.contentURL = StringMember(entry, "url");
        product.localPath = StringMember(entry, "path");
        dbg_csol->Output("Proprietary server indicated %s is available for purchase\n", product.productId.c_str());
        // Has to come before the push below, which moves the id out of product. A repeated id is
        // requested once but keeps both catalogue entries.
        if (std::find(m_RequestIds.begin(), m_RequestIds.end(), product.productId) == m_RequestIds.end())
            m_RequestIds.push_back(product.productId);
        m_Catalogue.push_back(std::move(product));
    }
    m_Backend->RequestProducts(m_RequestIds);
}

void PurchaseController::ProductsReceived(const std::vector<StoreProduct>& products,
                                          const std::vector<std::string>& invalidIds)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The -1 event is queued before the products' own events, but the lock keeps CopyCatalogue
    // waiting until their details are filled in too.
    SetStoreState(kStoreAvailable);
    for (const StoreProduct& product : products) {
        auto match = std::find_if(m_Catalogue.begin(), m_Catalogue.end(),
                                  [&](const InAppPurchase& p) { return p.productId == product.id; });
        if (match == m_Catalogue.end()) continue;
        match->title = product.title;
        match->description = product.description;
        match->price = product.price;
        // The state comes from the saved records, so it survives a restart. A product recorded as
        // purchased but not as downloaded shows as downloading; without the purchased flag it is
        // available, whatever the other flag says.
        const bool purchased = m_Records.Purchased(product.id);
        const int state = !purchased                         ? kProductAvailable
                          : m_Records.Downloaded(product.id) ? kProductPurchased
                                                             : kProductDownloading;
        SetProductState(product.id, state);
        dbg_csol->Output("Product title: %s\n", product.title.c_str());
        dbg_csol->Output("Product description: %s\n", product.description.c_str());
        dbg_csol->Output("Product price: %s\n", product.price.c_str());
        dbg_csol->Output("Product id: %s\n", product.id.c_str());
    }
    // Unknown ids are only logged; their catalogue entries stay, with the state they had.
    for (const std::string& id : invalidIds) dbg_csol->Output("Invalid product id: %s\n", id.c_str());
    dbg_csol->Output("Products available callback\n");
}

void PurchaseController::ProductsFailed(const std::string& error)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    dbg_csol->Output("Error with products request: %s\n", error.c_str());
}

// The restored purchases arrive later through TransactionsUpdated, not from this call.
void PurchaseController::Restore()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Backend->RestoreCompletedTransactions();
}

// Takes m_Lock, so the private methods, which run with it held, must not call this.
int PurchaseController::Find(const std::string& id)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (size_t i = 0; i < m_Catalogue.size(); ++i)
        if (m_Catalogue[i].productId == id) return static_cast<int>(i);
    return -1;
}

int PurchaseController::StoreState()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_StoreState;
}

// Outside those two states the table is left untouched. With five products and a max of 3, three
// are copied; a max of 0 or less copies none.
int PurchaseController::CopyCatalogue(SInAppPurchase* table, int max)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_StoreState != kStoreAvailable && m_StoreState != kStoreProcessingOrder) return 0;
    int count = 0;
    for (const InAppPurchase& product : m_Catalogue) {
        if (count >= max) break;
        // Records are filled in catalogue order without gaps, so the position carried by a product
        // event is also its index in the table.
        SInAppPurchase& record = table[count++];
        record = SInAppPurchase{};
        CopyField(record.title, sizeof record.title, product.title);
        CopyField(record.description, sizeof record.description, product.description);
        CopyField(record.productId, sizeof record.productId, product.productId);
        CopyField(record.price, sizeof record.price, product.price);
        record.state = product.state;
    }
    return count;
}

int PurchaseController::RetrievePurchasedFileDetails(SInAppPurchasedFileDetails* records, int max)
{
    // The list is replaced whole on the callback thread, so it reads whole here.
    return m_ContentList.Retrieve(records, max);
}

// Both queries go to the saved records and take no m_Lock, so they do not depend on the catalogue
// having loaded or listing the id.
bool PurchaseController::ProductPurchased(const std::string& id) { return m_Records.Purchased(id); }
bool PurchaseController::ProductDownloaded(const std::string& id) { return m_Records.Downloaded(id); }
