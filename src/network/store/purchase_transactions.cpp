// The purchase controller's transaction half: payments, the store's transaction updates,
// delivery of what was bought (content downloaded and expanded into the save area),
// consumption and the purchase records.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "network/platform/http_client.h"
#include "network/store/callback_thread.h"
#include "network/store/purchase_controller.h"
#include "network/store/purchase_events.h"
#include "network/store/store_entry_points.h"
#include "network/store/store_text.h"

// Carries an order from payment through delivery to a finished transaction. PurchaseContent queues
// the payment, and the store's answer arrives in TransactionsUpdated, which hands purchased,
// restored and failed transactions to their handlers. A product without a content URL is finished
// at once; one with a URL passes through DownloadContent and then DownloadFinished, which expands
// the archive before finishing. PurchaseContent, ConsumeContent, TransactionsUpdated and
// DownloadFinished take m_Lock, a mutex that is not recursive, so the helpers they call under it
// must not lock it again.
bool PurchaseController::PurchaseContent(int position)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_StoreState != kStoreAvailable) return false;
    if (position < 0 || position >= static_cast<int>(m_Catalogue.size())) {
        dbg_csol->Output("Invalid index for content purchase\n");
        return false;
    }
    // Leaving kStoreAvailable here makes the check above refuse a second order until this one is
    // settled. The payment can be added under the lock because a back end answers on the callback
    // thread, where TransactionsUpdated waits for the lock.
    SetStoreState(kStoreProcessingOrder);
    m_Backend->AddPayment(m_Catalogue[static_cast<size_t>(position)].productId);
    return true;
}

bool PurchaseController::ConsumeContent(int position)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Catalogue.empty()) {
        dbg_csol->Output("The store is not in a valid state for consuming a product\n");
        return false;
    }
    if (position < 0 || position >= static_cast<int>(m_Catalogue.size())) {
        dbg_csol->Output("The product requested for consumption was not found\n");
        return false;
    }
    const std::string id = m_Catalogue[static_cast<size_t>(position)].productId;
    // The stored record decides, not the product's state, so a purchase from an earlier run can be
    // consumed too.
    if (!m_Records.Purchased(id)) {
        dbg_csol->Output("The product requested for consumption has not previously been registered purchased\n");
        return false;
    }
    m_Records.Forget(id);
    SetProductState(id, kProductAvailable);
    return true;
}

void PurchaseController::TransactionsUpdated(const std::vector<StoreTransaction>& transactions)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Transactions can also arrive without an order from PurchaseContent, after a restore for
    // instance, so the busy state is set here as well.
    if (!transactions.empty() && m_StoreState != kStoreProcessingOrder) SetStoreState(kStoreProcessingOrder);
    for (const StoreTransaction& transaction : transactions) {
        switch (transaction.state) {
        case StoreTransaction::Purchased: CompleteTransaction(transaction); break;
        case StoreTransaction::Failed: FailedTransaction(transaction); break;
        case StoreTransaction::Restored: RestoreTransaction(transaction); break;
        // Payment is still under way: the store state stays at processing until a later update
        // settles it.
        case StoreTransaction::Purchasing: break;
        }
    }
}

// Does not finish the transaction itself: ProvideContent does so when there is nothing to fetch,
// DownloadFinished once the content is in place.
void PurchaseController::CompleteTransaction(const StoreTransaction& transaction)
{
    dbg_csol->Output("Transaction complete\n");
    ProvideContent(transaction);
}

void PurchaseController::RestoreTransaction(const StoreTransaction& transaction)
{
    dbg_csol->Output("Transaction restored\n");
    // Delivery runs under the earlier purchase when there is one. If transaction 9 restores 4, the
    // content is provided and finished as 4, and the next line finishes 9.
    ProvideContent(transaction.original ? *transaction.original : transaction);
    m_Backend->FinishTransaction(transaction.id);
}

void PurchaseController::FailedTransaction(const StoreTransaction& transaction)
{
    // A cancellation (code 2) is the buyer's own choice and raises no alert; it is still finished
    // below, like other failures, so that the store does not deliver it again.
    if (transaction.errorCode != kStoreErrorPaymentCancelled) {
        dbg_csol->Output("Transaction failed: %s, error code %d\n", transaction.errorDescription.c_str(),
                         transaction.errorCode);
        Store_PostAlert("Purchase Failed", "Error: " + transaction.errorDescription);
    }
    m_Backend->FinishTransaction(transaction.id);
    SetStoreState(kStoreAvailable);
}

void PurchaseController::ProvideContent(const StoreTransaction& transaction)
{
    // Every catalogue product of the id: a catalogue may list one twice.
    for (size_t i = 0; i < m_Catalogue.size(); ++i) {
        const InAppPurchase product = m_Catalogue[i];
        if (product.productId != transaction.productId) continue;
        // Recorded before any content arrives: if the download then fails, the product counts as
        // purchased but not downloaded.
        m_Records.RecordPurchased(product.productId);
        if (product.contentURL.empty()) {
            dbg_csol->Output("No content URL provided. Purchase complete: '%s'\n", product.productId.c_str());
            m_Records.RecordDownloaded(product.productId);
            SetProductState(product.productId, kProductPurchased);
            m_Backend->FinishTransaction(transaction.id);
            SetStoreState(kStoreAvailable);
        } else {
            dbg_csol->Output("Providing content for product '%s'\n", product.productId.c_str());
            SetProductState(product.productId, kProductDownloading);
            DownloadContent(product.contentURL, product.localPath, transaction);
        }
    }
}

void PurchaseController::DownloadContent(const std::string& url, const std::string& localPath,
                                         const StoreTransaction& transaction)
{
    Download download;
    download.id = m_NextDownload++;
    download.transaction = transaction;
    download.productId = transaction.productId;
    download.localPath = localPath;
    // The id keeps simultaneous transfers apart: download 3 writes to download.zip.3.part in the
    // data folder.
    download.partPath = m_DataFolder + "/download.zip." + std::to_string(download.id) + ".part";
    // Registered before the folder check, because DownloadFailed finds the entry by its id and
    // DropDownload frees the store state once the list is empty.
    m_Downloads.push_back(download);
    // The folder comes from the purchase server or the game: it may not leave the save area.
    if (!RelativePathStaysInside(localPath.c_str())) {
        DownloadFailed(download.id, "the content folder \"" + localPath + "\" lies outside the save area");
        return;
    }
    std::error_code error;
    // The error_code overload does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(m_DataFolder, error);
    HttpTransfer transfer;
    transfer.url = url;
    transfer.destinationPath = download.partPath;
    // The completion only posts to the callback thread's queue, with its own copy of the outcome.
    // It carries the id rather than a pointer, since entries of m_Downloads move as others are
    // added or erased.
    transfer.done = [queue = m_Thread->Queue(), this, id = download.id](HttpOutcome& outcome) {
        queue->Post([this, id, outcome] { DownloadFinished(id, outcome); });
    };
    m_Downloads.back().handle = Http().Start(std::move(transfer));
}

// Call with m_Lock held. The store becomes available only when the last download is gone: with two
// running, the first to end leaves it processing.
void PurchaseController::DropDownload(uint64_t id)
{
    for (auto it = m_Downloads.begin(); it != m_Downloads.end(); ++it) {
        if (it->id != id) continue;
        // After a successful delivery the part file has already been renamed, and this removes
        // nothing.
        std::remove(it->partPath.c_str());
        m_Downloads.erase(it);
        break;
    }
    if (m_Downloads.empty()) SetStoreState(kStoreAvailable);
}

void PurchaseController::DownloadFailed(uint64_t id, const std::string& why)
{
    // The transaction stays unfinished: the store delivers it again, on a restore.
    dbg_csol->Output("Failed to download purchased content with error %s\n", why.c_str());
    DropDownload(id);
}

void PurchaseController::DownloadFinished(uint64_t id, const HttpOutcome& outcome)
{
    Download download;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = std::find_if(m_Downloads.begin(), m_Downloads.end(), [&](const Download& d) { return d.id == id; });
        if (it == m_Downloads.end()) return;
        // A copy, because the entry may move once the lock is released for the expansion.
        download = *it;
        // Only a whole answer of success is content: an error page is not.
        if (outcome.failed || outcome.status < 200 || outcome.status > 299) {
            // A transport error is reported by its own text; an answer such as 404 with no error
            // text becomes "HTTP status 404".
            DownloadFailed(id, outcome.status == 0 || !outcome.error.empty()
                                   ? outcome.error
                                   : "HTTP status " + std::to_string(outcome.status));
            return;
        }
    }
    // Expanded without the lock: the built-ins go on answering meanwhile. Only this thread
    // writes download.zip, the expansion folder and the content list.
    const std::string archive = m_DataFolder + "/download.zip";
    std::vector<std::string> names;
    std::string why;
    // Each step runs only if the one before succeeded, so the content list names files only after
    // a complete expansion. The archive is removed either way.
    bool delivered = std::rename(download.partPath.c_str(), archive.c_str()) == 0;
    if (!delivered) why = "the download could not be kept as " + archive;
    if (delivered) delivered = ExpandContent(m_DataFolder, download.localPath, archive, &names, &why);
    if (delivered) m_ContentList.Store(download.productId, download.localPath, names);
    std::remove(archive.c_str());

    std::lock_guard<std::mutex> guard(m_Lock);
    if (!delivered) {
        DownloadFailed(id, why);
        return;
    }
    DropDownload(id);
    m_Records.RecordDownloaded(download.productId);
    SetProductState(download.productId, kProductPurchased);
    // Finished last: if the game stops before this point, the store still holds the transaction
    // and can deliver it again.
    m_Backend->FinishTransaction(download.transaction.id);
}
