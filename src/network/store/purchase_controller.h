// The purchase controller: the runner's front to the store. It learns which products
// exist (from the game or from the developer's purchase server), asks the store for
// their details, places payments, delivers what was bought (downloading and expanding
// content where a product has some), records purchases so they survive restarts, and
// announces every change of the store's or a product's state as a purchase event.
//
// The engine thread calls the public entry points; the store's answers and the
// controller's transfers arrive on the callback thread. One lock guards the catalogue
// and the states, so the built-ins never see them half changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/store/content_delivery.h"
#include "network/store/purchase_records.h"
#include "network/store/store_backend.h"

class CallbackThread;
class HttpClient;
struct HttpOutcome;
struct SInAppPurchase;
struct SInAppPurchasedFileDetails;

// One product of the catalogue.
struct InAppPurchase {
    std::string title = "No Title";
    std::string description = "No Description";
    std::string productId = "No ID";
    std::string contentURL = "No URL";
    std::string price = "$1.00";
    std::string localPath = "No Local Path";  // the folder, in the save area, its content goes to
    int state = -1;                           // 0 purchased, 1 available, 2 downloading
};

class PurchaseController : public StoreObserver {
public:
    using BackendMaker = std::function<std::unique_ptr<StoreBackend>(CallbackThread&)>;
    // dataFolder: the game's save folder, which content and the content list go into;
    // gameName: the name its purchase records are kept under.
    PurchaseController(const BackendMaker& makeBackend, std::string dataFolder, const std::string& gameName);
    ~PurchaseController() override;
    PurchaseController(const PurchaseController&) = delete;
    PurchaseController& operator=(const PurchaseController&) = delete;

    void SetDeveloperServerURL(const std::string& url);
    // Once a run: the product identifier of the purchase server (empty: none) and the
    // catalogue the game gives (null: none).
    void Setup(const std::string& productIdentifier, const std::vector<InAppPurchase>* catalogue);
    void Restore();
    bool PurchaseContent(int position);
    bool ConsumeContent(int position);
    // The first catalogue position of exactly this id, -1 when none.
    int Find(const std::string& id);
    int StoreState();
    // The catalogue's title, description, id, price and state, while the store state is 1 or 2.
    int CopyCatalogue(SInAppPurchase* table, int max);
    int RetrievePurchasedFileDetails(SInAppPurchasedFileDetails* records, int max);
    bool ProductPurchased(const std::string& id);
    bool ProductDownloaded(const std::string& id);

    // The store's answers (callback thread).
    void ProductsReceived(const std::vector<StoreProduct>& products,
                          const std::vector<std::string>& invalidIds) override;
    void ProductsFailed(const std::string& error) override;
    void TransactionsUpdated(const std::vector<StoreTransaction>& transactions) override;

private:
    // A content download in progress.
    struct Download {
        uint64_t id = 0;
        uint64_t handle = 0;  // the HTTP client's
        StoreTransaction transaction;
        std::string productId;
        std::string localPath;
        std::string partPath;  // where the body arrives
    };

    // Everything below runs with m_Lock held.
    void SetStoreState(int state);
    void SetProductState(const std::string& id, int state);
    void LoadStore();
    void RequestProducts();
    void RetrieveAvailablePurchases();
    void ReceivedAvailablePurchases(const HttpOutcome& outcome);
    void CompleteTransaction(const StoreTransaction& transaction);
    void RestoreTransaction(const StoreTransaction& transaction);
    void FailedTransaction(const StoreTransaction& transaction);
    void ProvideContent(const StoreTransaction& transaction);
    void DownloadContent(const std::string& url, const std::string& localPath, const StoreTransaction& transaction);
    void DropDownload(uint64_t id);
    void DownloadFailed(uint64_t id, const std::string& why);
    // On the callback thread, without the lock while the archive is expanded.
    void DownloadFinished(uint64_t id, const HttpOutcome& outcome);
    HttpClient& Http();

    std::mutex m_Lock;
    std::string m_DataFolder;
    PurchaseRecords m_Records;
    ContentList m_ContentList;
    bool m_Initialised = false;
    std::vector<InAppPurchase> m_Catalogue;
    std::vector<std::string> m_RequestIds;
    int m_StoreState = -2;
    std::vector<Download> m_Downloads;
    uint64_t m_NextDownload = 1;
    std::string m_DeveloperServerURL;
    std::string m_ProductIdentifier;
    std::unique_ptr<CallbackThread> m_Thread;
    std::unique_ptr<StoreBackend> m_Backend;
    std::unique_ptr<HttpClient> m_Http;  // made by the first transfer
};
