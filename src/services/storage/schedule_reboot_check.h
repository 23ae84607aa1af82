// The scheduled reboot's check and the launch of the reboot program, on their own so that they
// can be driven directly with a clock of the caller's choosing.
#pragma once

#include <halvexa/os.h>
#include <halvexa/result.h>
#include <halvexa/schedule_reboot.h>

#include <cstdint>

namespace QNTR {

// Fills the local date and time the check reads. 0 on success.
typedef int (*ScheduleRebootClock)(OSDateTime* now);

// Installs clock (null: the machine's local clock) and returns the one it replaces.
ScheduleRebootClock ScheduleReboot_SetClock(ScheduleRebootClock clock);

// One check: in the reboot window of a day whose bit is set, launches the reboot program;
// outside it, restores the check frequency and ends a reboot program still recorded.
uint32_t ScheduleReboot_Check(void* param);

// Starts the reboot program into *slot: HX_E_INVALIDARG for a null slot, HX_E_HANDLE when the
// slot holds a process already, HX_E_UNSPECIFIED when the program cannot be started.
HxResult ScheduleReboot_CreateRebootApp(void** slot);

// Ends a recorded reboot program (waiting up to 3000 ms) and clears the slot.
void ScheduleReboot_EndRebootApp(void** slot);
// Forgets a recorded reboot program without ending it.
void ScheduleReboot_CloseRebootApp(void** slot);

// Relaxed whole-word access to the fields that two threads share.
inline uint32_t LoadWord(const uint32_t& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}
inline void StoreWord(uint32_t& word, uint32_t value)
{
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

}  // namespace QNTR
