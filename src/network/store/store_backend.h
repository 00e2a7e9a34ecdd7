// The platform store behind the purchase controller: what it knows of products, the
// payments it takes and the transactions it reports. A back end answers on the store's
// callback thread, never on the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One product as the store describes it.
struct StoreProduct {
    std::string id;
    std::string title;
    std::string description;
    std::string price;  // formatted for the buyer
};

// One transaction of the store's payment queue.
struct StoreTransaction {
    enum State { Purchasing, Purchased, Failed, Restored };
    uint64_t id = 0;
    std::string productId;
    State state = Purchasing;
    int errorCode = 0;  // for a failed one: 2 means the buyer cancelled
    std::string errorDescription;
    // A restored transaction names the earlier purchase it restores.
    std::shared_ptr<StoreTransaction> original;
};

constexpr int kStoreErrorPaymentCancelled = 2;

// What the store tells the controller, on the callback thread.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void ProductsReceived(const std::vector<StoreProduct>& products,
                                  const std::vector<std::string>& invalidIds) = 0;
    virtual void ProductsFailed(const std::string& error) = 0;
    virtual void TransactionsUpdated(const std::vector<StoreTransaction>& transactions) = 0;
};

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Whether the store can be reached, and whether this user may pay.
    virtual bool IsInternetAvailable() = 0;
    virtual bool CanMakePayments() = 0;
    // The observer of the payment queue (null: none); kept until replaced.
    virtual void SetObserver(StoreObserver* observer) = 0;
    virtual void RequestProducts(const std::vector<std::string>& ids) = 0;
    virtual void AddPayment(const std::string& productId) = 0;
    // Replays every completed purchase as a restored transaction.
    virtual void RestoreCompletedTransactions() = 0;
    // Until finished, a transaction is the store's to deliver again.
    virtual void FinishTransaction(uint64_t transactionId) = 0;
};
