// QNTR::KP9020::ModbusManager: reads the digital inputs and switches the digital outputs of
// Modbus TCP I/O boxes. The host adds a device by address and port, polls it at its own pace,
// reads the bits of the last poll and sets single outputs. Every request goes to unit 1; the
// inputs are the coils from 0 on, the outputs the coils from 16 on (output n is coil n + 15).
// Bits are in coil-status layout: the first coil in bit 0 of the first byte.
// HALVEXA_CXX_ONLY
#pragma once

#include <halvexa/export.h>

#include <cstdint>
#include <memory>

namespace QNTR {
namespace KP9020 {

// A device handle: valid from a successful AddDevice until its RemoveDevice.
struct ptModbusDeviceInfo;
class ModbusManager_Impl;

// Copies share one set of devices, which lives until the last copy is destroyed.
class HALVEXA_API ModbusManager {
public:
    static constexpr int kMaxCoils = 32;  // inputs and outputs kept per device
    static constexpr int kMaxBytes = 4;

    ModbusManager();
    ModbusManager(const ModbusManager& other);
    ModbusManager& operator=(const ModbusManager& other);
    virtual ~ModbusManager();

    // Connects to ip:port and stores the new device's handle in *device. 0, 0x80000003 for bad
    // arguments, 0x80000002 out of memory, -1 when the device cannot be reached.
    int32_t AddDevice(ptModbusDeviceInfo** device, const char* ip, int32_t port);
    // Closes and forgets the device; -1 when it is not (or no longer) one of this manager's.
    int32_t RemoveDevice(ptModbusDeviceInfo** device);
    // Reads diQuantity inputs and doQuantity outputs (0..32 each) with a 2-second wait per
    // transfer. *connected gets 0 when a read of this poll failed; SetDO then refuses until a
    // poll succeeds. After a failed read the device's next request goes over a new connection.
    int32_t PollingStatus(ptModbusDeviceInfo* device, int* connected, int diQuantity, int doQuantity);
    // Copies count (1..4) bytes of the last polled inputs or outputs.
    int32_t GetDIStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count);
    int32_t GetDOStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count);
    // Switches output number (from 1) on or off.
    int32_t SetDO(ptModbusDeviceInfo* device, int number, bool on);

private:
    std::shared_ptr<ModbusManager_Impl> m_impl;
};

}  // namespace KP9020
}  // namespace QNTR
