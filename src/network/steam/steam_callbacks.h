// The two kinds of registration with the library: a notification delivered to a member
// function for as long as the object lives (CCallback), and the one result of a call
// (CCallResult). A record the library hands over null is never read: a notification is
// then dropped, and a call result arrives as an input/output failure over a zeroed record.
#pragma once

#include <cstring>

#include "network/steam/steam_library.h"

template <class Owner, class Param>
class CCallback final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param* param);
    CCallback(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler)
    {
        m_iCallback = Param::k_iCallback;
        Steam_RegisterCallback(this, Param::k_iCallback);
    }
    ~CCallback() { Steam_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param) override
    {
        if (param) (m_owner->*m_handler)(static_cast<Param*>(param));
    }
    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Param)); }

private:
    Owner* m_owner;
    Handler m_handler;
};

template <class Owner, class Param>
class CCallResult final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param* param, bool ioFailure);
    CCallResult() { m_iCallback = Param::k_iCallback; }
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Waits for the result of the call (replacing any earlier one); false for no call.
    bool Set(SteamAPICall_t call, Owner* owner, Handler handler)
    {
        Cancel();
        m_owner = owner;
        m_handler = handler;
        if (call == 0) return false;
        m_call = call;
        Steam_RegisterCallResult(this, call);
        return true;
    }
    bool IsActive() const { return m_call != 0; }
    void Cancel()
    {
        if (m_call != 0) Steam_UnregisterCallResult(this, m_call);
        m_call = 0;
    }

    void Run(void* param) override { Run(param, false, m_call); }
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override
    {
        // Only the result of the call waited for, once.
        if (m_call == 0 || call != m_call) return;
        m_call = 0;
        Param zeroed;
        if (param == nullptr) {
            std::memset(&zeroed, 0, sizeof zeroed);
            ioFailure = true;
        }
        (m_owner->*m_handler)(param ? static_cast<Param*>(param) : &zeroed, ioFailure);
    }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Param)); }

private:
    Owner* m_owner = nullptr;
    Handler m_handler = nullptr;
    SteamAPICall_t m_call = 0;
};
