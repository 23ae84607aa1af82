// One counted use of the GSM modem manager for the length of a public operation. Unlike a bare
// count, the use that ends last frees the instance, so a host that releases the manager while
// another of its threads is still sending neither frees it too early nor leaks it.
#pragma once

#include <halvexa/gsm_modem_manager.h>

namespace QNTR {
namespace gsm_detail {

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
