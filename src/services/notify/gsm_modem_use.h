// What the GSM modem manager's parts share: the check of a destination, and one counted use of
// the manager.
#pragma once

#include <halvexa/gsm_modem_manager.h>

namespace QNTR {
namespace gsm_detail {

// A destination that a message may go to: an optional '+' and 1 to kGsmDestinationDigits digits,
// nothing else (no blanks or dashes between them).
bool IsDestination(const char* phone);

// One counted use of the GSM modem manager for the length of a public operation. Unlike a bare
// count, the use that ends last frees the instance, so a host that releases the manager while
// another of its threads is still sending neither frees it too early nor leaks it.
class ModemUse {
public:
    explicit ModemUse(GSMModemManager* manager) : m_manager(manager) { m_manager->AddRef(); }
    ~ModemUse() { m_manager->Release(); }
    ModemUse(const ModemUse&) = delete;
    ModemUse& operator=(const ModemUse&) = delete;

private:
    GSMModemManager* m_manager;
};

}  // namespace gsm_detail
}  // namespace QNTR
