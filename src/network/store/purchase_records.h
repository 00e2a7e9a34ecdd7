// The two purchase flags of each product, purchased and downloaded, kept in the user
// defaults under one section per game ("Purchases <game>"), so they survive restarts
// until the product is consumed.
#pragma once

#include <string>

class PurchaseRecords {
public:
    explicit PurchaseRecords(const std::string& gameName) : m_Section("Purchases " + gameName) {}

    bool Purchased(const std::string& productId) const { return Flag(productId, "purchased"); }
    bool Downloaded(const std::string& productId) const { return Flag(productId, "downloaded"); }
    void RecordPurchased(const std::string& productId) { SetFlag(productId, "purchased", true); }
    void RecordDownloaded(const std::string& productId) { SetFlag(productId, "downloaded", true); }
    // Both flags cleared.
    void Forget(const std::string& productId);

private:
    bool Flag(const std::string& productId, const char* which) const;
    void SetFlag(const std::string& productId, const char* which, bool on);

    std::string m_Section;
};
