// Purchase flags in the user defaults. A product id becomes part of a key percent-encoded,
// so no id can end a key early or start a section.
#include "network/store/purchase_records.h"

#include "foundation/console.h"
#include "network/store/store_text.h"
#include "foundation/user_defaults.h"

namespace {

std::string KeyFor(const std::string& productId, const char* which)
{
    return EncodeQueryValue(productId) + "." + which;
}

}  // namespace

bool PurchaseRecords::Flag(const std::string& productId, const char* which) const
{
    return UserDefaults_Get(m_Section, KeyFor(productId, which)) == "1";
}

void PurchaseRecords::SetFlag(const std::string& productId, const char* which, bool on)
{
    if (!UserDefaults_Set(m_Section, KeyFor(productId, which), on ? "1" : ""))
        dbg_csol->Output("ERROR: Failed to record the purchase of %s in %s\n", productId.c_str(),
                         UserDefaults_Path().c_str());
}

void PurchaseRecords::Forget(const std::string& productId)
{
    SetFlag(productId, "purchased", false);
    SetFlag(productId, "downloaded", false);
}
