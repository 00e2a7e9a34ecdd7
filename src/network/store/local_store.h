// The local store: a stand-in for a platform store, for tests and for people who test
// their games. A JSON file lists the products the store sells and what happens when each
// is bought; the store answers on the callback thread, as a platform store would.
//
//   { "network": true, "payments_allowed": true,
//     "products": [ { "id": "com.example.gold", "title": "Gold", "description": "100 gold",
//                     "price": "$0.99", "outcome": "purchase", "consumable": true },
//                   { "id": "com.example.map", "outcome": ["fail", "purchase"],
//                     "error": "The card was declined", "error_code": 0 } ],
//     "owned": [ "com.example.map" ] }
//
// An outcome is "purchase", "cancel" or "fail"; a list of them is used one purchase at a
// time, its last one for every purchase after. "owned" lists what the buyer bought before;
// restoring replays those and what was bought since, except consumable products.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/store/store_backend.h"

class CallbackThread;

class LocalStore : public StoreBackend {
public:
    // Reads the catalogue; a file that does not read makes a store whose product
    // requests fail, saying why.
    LocalStore(const std::string& cataloguePath, CallbackThread& thread);

    bool IsInternetAvailable() override;
    bool CanMakePayments() override;
    void SetObserver(StoreObserver* observer) override;
    void RequestProducts(const std::vector<std::string>& ids) override;
    void AddPayment(const std::string& productId) override;
    void RestoreCompletedTransactions() override;
    void FinishTransaction(uint64_t transactionId) override;

private:
    enum class Outcome { Purchase, Cancel, Fail };
    struct Product {
        StoreProduct info;
        std::vector<Outcome> outcomes;
        size_t nextOutcome = 0;
        bool consumable = false;
        std::string error;
        int errorCode = 0;
    };

    void Load(const std::string& path);
    Product* Find(const std::string& id);
    void Own(const std::string& id);
    StoreTransaction NewTransaction(const std::string& productId, StoreTransaction::State state);
    // Hands the transactions to the observer on the callback thread.
    void Report(std::vector<StoreTransaction> transactions);

    CallbackThread& m_Thread;
    std::mutex m_Lock;
    StoreObserver* m_Observer = nullptr;
    std::string m_LoadError;
    bool m_Network = true;
    bool m_Payments = true;
    std::vector<Product> m_Products;
    std::vector<std::string> m_Owned;
    std::map<uint64_t, std::string> m_Unfinished;  // transaction id to product id
    uint64_t m_NextTransaction = 1;
};
