// The local store's catalogue, payments and restores.
#include "network/store/local_store.h"

#include <json-c/json.h>

#include <algorithm>
#include <memory>

#include "foundation/console.h"
#include "network/store/callback_thread.h"

namespace {

// Lets unique_ptr drop the one reference that json_object_from_file hands over. Objects looked up
// inside the root are borrowed from it and must not be released on their own.
struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};

// A missing key, a JSON null and a value of another type all give the fallback: "price": 2 becomes
// "$0.99", not "2".
std::string Member(json_object* object, const char* key, const std::string& fallback)
{
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !json_object_is_type(value, json_type_string))
        return fallback;
    return json_object_get_string(value);
}

// Unlike Member, this does not check the type. json-c converts the value, so 0 and null read as
// false, while a non-empty string, even "false", reads as true. The fallback covers only an absent
// key.
bool Flag(json_object* object, const char* key, bool fallback)
{
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value)) return fallback;
    return json_object_get_boolean(value) != 0;
}

}  // namespace

LocalStore::LocalStore(const std::string& cataloguePath, CallbackThread& thread) : m_Thread(thread)
{
    Load(cataloguePath);
}

// Runs from the constructor, before any job is posted, so it fills the members without taking
// m_Lock.
void LocalStore::Load(const std::string& path)
{
    std::unique_ptr<json_object, JsonRelease> root(json_object_from_file(path.c_str()));
    if (!root || !json_object_is_type(root.get(), json_type_object)) {
        m_LoadError = "the catalogue " + path + " is not a JSON object: " + json_util_get_last_err();
        dbg_csol->Output("Local store: %s\n", m_LoadError.c_str());
        // Both flags keep their default of true and m_Products stays empty, so a payment is still
        // taken but fails as a product that is not sold.
        return;
    }
    m_Network = Flag(root.get(), "network", true);
    m_Payments = Flag(root.get(), "payments_allowed", true);
    json_object* products = nullptr;
    json_object_object_get_ex(root.get(), "products", &products);
    // json-c accepts a null object in the type test, so an absent "products" counts as an empty
    // list.
    const size_t count = json_object_is_type(products, json_type_array) ? json_object_array_length(products) : 0;
    for (size_t i = 0; i < count; ++i) {
        json_object* entry = json_object_array_get_idx(products, i);
        if (!json_object_is_type(entry, json_type_object)) continue;
        Product product;
        product.info.id = Member(entry, "id", "");
        // The id has to be read before this line, since it stands in for a missing title.
        product.info.title = Member(entry, "title", product.info.id);
        product.info.description = Member(entry, "description", "");
        product.info.price = Member(entry, "price", "$0.99");
        product.consumable = Flag(entry, "consumable", false);
        product.error = Member(entry, "error", "The purchase could not be completed");
        json_object* code = nullptr;
        if (json_object_object_get_ex(entry, "error_code", &code)) product.errorCode = json_object_get_int(code);
        json_object* outcome = nullptr;
        json_object_object_get_ex(entry, "outcome", &outcome);
        std::vector<std::string> names;
        if (json_object_is_type(outcome, json_type_array)) {
            for (size_t k = 0; k < json_object_array_length(outcome); ++k)
                names.push_back(json_object_get_string(json_object_array_get_idx(outcome, k)));
        } else if (outcome != nullptr) {
            names.push_back(json_object_get_string(outcome));
        }
        for (const std::string& name : names) {
            if (name == "purchase") {
                product.outcomes.push_back(Outcome::Purchase);
            } else if (name == "cancel") {
                product.outcomes.push_back(Outcome::Cancel);
            } else if (name == "fail") {
                product.outcomes.push_back(Outcome::Fail);
            } else {
                dbg_csol->Output("Local store: unknown outcome \"%s\" of %s; it fails\n", name.c_str(),
                                 product.info.id.c_str());
                // An unknown word still takes its place in the list, so the outcomes after it stay
                // with the purchases they were written for.
                product.outcomes.push_back(Outcome::Fail);
            }
        }
        // AddPayment indexes with size() - 1, which would wrap around on an empty list, so each
        // product gets at least one outcome.
        if (product.outcomes.empty()) product.outcomes.push_back(Outcome::Purchase);
        m_Products.push_back(std::move(product));
    }
    json_object* owned = nullptr;
    json_object_object_get_ex(root.get(), "owned", &owned);
    const size_t ownedCount = json_object_is_type(owned, json_type_array) ? json_object_array_length(owned) : 0;
    // The ids are not looked up in the products, so an owned id without a catalogue entry is
    // restored too.
    for (size_t i = 0; i < ownedCount; ++i) Own(json_object_get_string(json_object_array_get_idx(owned, i)));
    dbg_csol->Output("Local store: %zu products from %s\n", m_Products.size(), path.c_str());
}

// The caller holds m_Lock. The first of several entries with one id wins. The pointer stays valid
// because m_Products does not change after Load.
LocalStore::Product* LocalStore::Find(const std::string& id)
{
    for (Product& product : m_Products)
        if (product.info.id == id) return &product;
    return nullptr;
}

// Keeps each id once, in the order first owned, so a restore reports a product once however often
// it was bought.
void LocalStore::Own(const std::string& id)
{
    if (std::find(m_Owned.begin(), m_Owned.end(), id) == m_Owned.end()) m_Owned.push_back(id);
}

bool LocalStore::IsInternetAvailable()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Network;
}

bool LocalStore::CanMakePayments()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Payments;
}

// Queued jobs read m_Observer when they run, so a change also affects answers already waiting. It
// does not wait for a call in progress. PurchaseController calls this after destroying its
// callback thread, so m_Thread must not be used here.
void LocalStore::SetObserver(StoreObserver* observer)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Observer = observer;
}

// Even failures are answered from the posted job, not from this call. The ids are copied because
// the job may outlive the caller's vector. A load error takes precedence over a missing network.
void LocalStore::RequestProducts(const std::vector<std::string>& ids)
{
    m_Thread.Post([this, ids] {
        std::vector<StoreProduct> found;
        std::vector<std::string> invalid;
        std::string error;
        StoreObserver* observer;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            observer = m_Observer;
            if (!m_LoadError.empty()) {
                error = m_LoadError;
            } else if (!m_Network) {
                error = "the network is not available";
            } else {
                for (const std::string& id : ids) {
                    if (const Product* product = Find(id))
                        found.push_back(product->info);
                    else
                        invalid.push_back(id);
                }
            }
        }
        // The observer is called with m_Lock released. PurchaseController holds its own lock while
        // calling the store, and takes that same lock in its answers; holding both here would lock
        // in the opposite order and could deadlock.
        if (observer == nullptr) return;
        if (!error.empty())
            observer->ProductsFailed(error);
        else
            observer->ProductsReceived(found, invalid);
    });
}

// The caller holds m_Lock, which keeps the numbers unique across threads.
StoreTransaction LocalStore::NewTransaction(const std::string& productId, StoreTransaction::State state)
{
    StoreTransaction transaction;
    transaction.id = m_NextTransaction++;
    transaction.productId = productId;
    transaction.state = state;
    return transaction;
}

// The transaction starts as Failed and only a purchase changes that, so the other branches just
// fill in the error. The buyer's result arrives later through TransactionsUpdated.
void LocalStore::AddPayment(const std::string& productId)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Product* product = Find(productId);
    StoreTransaction transaction = NewTransaction(productId, StoreTransaction::Failed);
    if (product == nullptr) {
        transaction.errorDescription = "The product is not sold by this store";
        dbg_csol->Output("Local store: %s is not in the catalogue\n", productId.c_str());
    } else {
        // The index stops at the last outcome. With ["fail", "purchase"], nextOutcome 0 gives
        // index 0 and fails, 1 gives index 1 and buys, and 2 is held at index 1 and buys again.
        const Outcome outcome = product->outcomes[std::min(product->nextOutcome, product->outcomes.size() - 1)];
        ++product->nextOutcome;
        if (outcome == Outcome::Purchase) {
            transaction.state = StoreTransaction::Purchased;
            if (!product->consumable) Own(productId);
            dbg_csol->Output("Local store: %s bought (transaction %llu)\n", productId.c_str(),
                             static_cast<unsigned long long>(transaction.id));
        } else if (outcome == Outcome::Cancel) {
            transaction.errorCode = kStoreErrorPaymentCancelled;
            transaction.errorDescription = "The buyer cancelled the payment";
            dbg_csol->Output("Local store: the purchase of %s is cancelled\n", productId.c_str());
        } else {
            transaction.errorCode = product->errorCode;
            transaction.errorDescription = product->error;
            dbg_csol->Output("Local store: the purchase of %s fails: %s\n", productId.c_str(), product->error.c_str());
        }
    }
    // Failed and cancelled transactions are entered as well, and stay until FinishTransaction is
    // called with their id.
    m_Unfinished[transaction.id] = productId;
    Report({transaction});
}

void LocalStore::RestoreCompletedTransactions()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<StoreTransaction> restored;
    for (const std::string& id : m_Owned) {
        StoreTransaction transaction = NewTransaction(id, StoreTransaction::Restored);
        // The original takes a number of its own: in a fresh store with two owned products the
        // restored transactions are 1 and 3, their originals 2 and 4. Only the restored number
        // goes into m_Unfinished.
        transaction.original = std::make_shared<StoreTransaction>(NewTransaction(id, StoreTransaction::Purchased));
        m_Unfinished[transaction.id] = id;
        restored.push_back(std::move(transaction));
    }
    dbg_csol->Output("Local store: restoring %zu purchases\n", restored.size());
    // With nothing owned the observer hears nothing at all, not even an empty list.
    if (!restored.empty()) Report(std::move(restored));
}

// An unknown id, or one finished before, is ignored.
void LocalStore::FinishTransaction(uint64_t transactionId)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Unfinished.find(transactionId);
    if (it == m_Unfinished.end()) return;
    dbg_csol->Output("Local store: transaction %llu of %s finished\n", static_cast<unsigned long long>(transactionId),
                     it->second.c_str());
    m_Unfinished.erase(it);
}

// Takes no lock itself, since its callers already hold m_Lock, which is not recursive; the job
// takes it later to read the observer. The job uses this store, so the callback thread must stop
// before the store is destroyed.
void LocalStore::Report(std::vector<StoreTransaction> transactions)
{
    m_Thread.Post([this, transactions = std::move(transactions)] {
        StoreObserver* observer;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            observer = m_Observer;
        }
        if (observer != nullptr) observer->TransactionsUpdated(transactions);
    });
}
