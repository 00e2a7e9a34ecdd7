// The purchase event queue and the dispatch of event 66. Values raised on the engine
// thread join the ds_queue at once; values from other threads wait under the purchase
// lock until the engine thread next looks (the dispatch or "iap_event_queue"), so the
// data-structure tables are never touched off the engine thread.
#include "network/store/purchase_events.h"

#include <cstdio>
#include <thread>

#include "foundation/message.h"
#include "library/ds_ids.h"
#include "library/ds_queue.h"
#include "network/store/store_state.h"
#include "runtime/event_dispatch.h"

namespace {

class IAPLock {
public:
    IAPLock() { g_Store.iapMutex.Lock(); }
    ~IAPLock() { g_Store.iapMutex.Unlock(); }
    IAPLock(const IAPLock&) = delete;
    IAPLock& operator=(const IAPLock&) = delete;
};

bool OnEngineThread() { return std::this_thread::get_id() == g_Store.engineThread; }

// Engine thread, lock held: the waiting values join the queue, made when there is none
// (or the game destroyed it).
void FlushPending()
{
    StoreState& s = g_Store;
    if (s.pendingEvents.empty()) return;
    if (s.eventQueue < 0 || thequeues.Get(s.eventQueue) != s.eventQueueObject || s.eventQueueObject == nullptr) {
        s.eventQueueObject = new CDS_Queue();
        s.eventQueue = thequeues.Insert(s.eventQueueObject);
    }
    for (double value : s.pendingEvents) s.eventQueueObject->Enqueue(RValue(value));
    s.pendingEvents.clear();
}

void ShowAlert(const std::string& title, const std::string& text)
{
    if (!Message_ShowBox(title.c_str(), text.c_str())) {
        std::printf("%s: %s\n", title.c_str(), text.c_str());
        std::fflush(stdout);
    }
}

}  // namespace

void KVIAPEvent(int value)
{
    IAPLock lock;
    g_Store.updated = true;
    g_Store.pendingEvents.push_back(value);
    if (OnEngineThread()) FlushPending();
}

void KVIAPEventM(int value) { KVIAPEvent(value); }

int IAP_EventQueue()
{
    IAPLock lock;
    FlushPending();
    return g_Store.eventQueue;
}

void Store_PostAlert(const std::string& title, const std::string& text)
{
    IAPLock lock;
    g_Store.pendingAlerts.emplace_back(title, text);
}

void KVIAPEventsDispatch()
{
    bool updated;
    std::vector<std::pair<std::string, std::string>> alerts;
    {
        IAPLock lock;
        FlushPending();
        updated = g_Store.updated;
        g_Store.updated = false;
        alerts.swap(g_Store.pendingAlerts);
    }
    // No lock while the alert waits or the handlers run: a handler may buy, and buying
    // raises events at once.
    for (const auto& alert : alerts) ShowAlert(alert.first, alert.second);
    if (updated) HandlePurchaseEvent();
}
