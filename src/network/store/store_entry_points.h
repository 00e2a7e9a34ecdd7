// The store's entry points: the C-style calls through which the in-app purchase
// built-ins reach the purchase controller, and the fixed-size tables they copy the
// catalogue and the purchased files into. Without a store every entry point answers 0,
// an empty result or nothing. Engine thread only.
#pragma once

#include <cstdint>

constexpr int kInAppPurchaseMax = 16;
constexpr int kPurchaseTextSize = 256;
constexpr int kPurchasedFilesMax = 128;
constexpr int kPurchasedPathSize = 512;

// Product states.
constexpr int kProductPurchased = 0;
constexpr int kProductAvailable = 1;
constexpr int kProductDownloading = 2;

// Store states.
constexpr int kStoreNotEnabled = -2;
constexpr int kStoreNotAvailable = -1;
constexpr int kStoreLoading = 0;
constexpr int kStoreAvailable = 1;
constexpr int kStoreProcessingOrder = 2;

// One product of the catalogue as the built-ins see it (and as a game's product maps
// give it to iap_activate).
struct SInAppPurchase {
    char title[kPurchaseTextSize];
    char description[kPurchaseTextSize];
    char productId[kPurchaseTextSize];
    char price[kPurchaseTextSize];
    char contentURL[kPurchaseTextSize];
    char localPath[kPurchaseTextSize];
    int32_t state;  // 0 purchased, 1 available, 2 downloading, other: unavailable
};

// The files expanded for one product, from the content list.
struct SInAppPurchasedFileDetails {
    char productId[kPurchaseTextSize];
    char files[kPurchasedFilesMax][kPurchasedPathSize];
    int32_t count;
};

// Sets the controller up for a product identifier of the purchase server, whose address
// comes from options.ini (null: none).
void EnableInAppPurchases(const char* productIdentifier, const char* serverURL);
// Sets the controller up with a catalogue the game gives.
void EnableServerlessInAppPurchases(SInAppPurchase** records, int count);
void RestoreInAppPurchases();
void AcquireInAppPurchase(const char* id);
void ConsumeInAppPurchase(const char* id);
int GetAppStoreState();
// Copies up to max products of the catalogue (title, description, id, price, state);
// 0 unless the store state is 1 or 2.
int RetrieveAvailableInAppPurchases(SInAppPurchase* table, int max);
// Fills up to max records from the content list; their number.
int RetrievePurchasedFileDetails(SInAppPurchasedFileDetails* records, int max);
bool inappProductPurchased(const char* id);
bool inappProductDownloaded(const char* id);
