// Everything the in-app purchase layer holds while a game runs: the tables the built-ins
// copy the catalogue and the purchased files into, the script structures they fill, the
// purchase event queue with its lock, and the purchase controller, in one struct that
// Store_Reset brings back to the start.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mutex.h"
#include "network/store/store_entry_points.h"

class CDS_Queue;
class PurchaseController;

struct StoreState {
    // The catalogue as last copied, and the purchased files as last read.
    SInAppPurchase purchases[kInAppPurchaseMax] = {};
    int purchaseCount = 0;
    std::unique_ptr<SInAppPurchasedFileDetails[]> purchasedFiles;  // kInAppPurchaseMax records
    int purchasedFileCount = 0;

    // The script structures, made by the first iap_activate and kept for the run.
    int masterMap = -1;
    int purchasesList = -1;
    int purchaseMaps[kInAppPurchaseMax];
    int purchasedDetailsMap = -1;

    // The event queue. iapMutex guards the values waiting to join it (raised on other
    // threads), the flag and the alerts; the queue is made and filled on the engine thread.
    Mutex iapMutex;
    int eventQueue = -1;
    CDS_Queue* eventQueueObject = nullptr;  // to notice a queue the game destroyed
    bool updated = false;
    std::vector<double> pendingEvents;
    std::vector<std::pair<std::string, std::string>> pendingAlerts;  // title, text
    std::thread::id engineThread;

    // The controller: none until the first entry point asks, and none at all without a
    // store.
    bool storeChosen = false;
    std::unique_ptr<PurchaseController> controller;
};

extern StoreState g_Store;

// Stops the controller (its threads and transfers) and forgets every structure id and
// queued value, as at start. Called on the engine thread, which it notes as such.
void Store_Reset();
// The purchase controller, made on first use from the configured store; null when no
// store is configured.
PurchaseController* Store_Controller();
