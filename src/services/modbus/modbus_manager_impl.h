// The Modbus device manager's implementation: the device set under one mutex.
#pragma once

#include <halvexa/mbus.h>
#include <halvexa/modbus_manager.h>

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <set>

// The class is exported; its private helpers are not.
#define MODBUS_IMPL_HIDDEN __attribute__((visibility("hidden")))

namespace QNTR {
namespace KP9020 {

struct ptModbusDeviceInfo {
    mbus* handle;  // owned: allocated by mbus_init, freed by mbus_close
    char ip[129];
    int32_t port;
    uint8_t DI[ModbusManager::kMaxBytes];  // bits of the last input read
    uint8_t DO[ModbusManager::kMaxBytes];  // bits of the last output read
};

class HALVEXA_API ModbusManager_Impl {
public:
    ModbusManager_Impl();
    virtual ~ModbusManager_Impl();
    ModbusManager_Impl(const ModbusManager_Impl&) = delete;
    ModbusManager_Impl& operator=(const ModbusManager_Impl&) = delete;

    int32_t AddDevice(ptModbusDeviceInfo** device, const char* ip, int32_t port);
    int32_t RemoveDevice(ptModbusDeviceInfo** device);
    int32_t PollingStatus(ptModbusDeviceInfo* device, int* connected, int diQuantity, int doQuantity);
    int32_t GetDIStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count);
    int32_t GetDOStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count);
    int32_t SetDO(ptModbusDeviceInfo* device, int number, bool on);

private:
    // One poll read under the mutex: 0 or an exception answer (bits kept), -1 failed.
    MODBUS_IMPL_HIDDEN int32_t readCoils(ptModbusDeviceInfo* device, uint16_t start, int quantity, uint8_t* out, const char* what);
    MODBUS_IMPL_HIDDEN int32_t copyStatus(ptModbusDeviceInfo* device, bool outputs, uint8_t* out, uint64_t count);
    MODBUS_IMPL_HIDDEN bool known(ptModbusDeviceInfo* device) const;  // caller holds m_mutex

    boost::mutex m_mutex;
    std::set<ptModbusDeviceInfo*> m_devices;
    // Manager-wide: the outcome of the last poll of any device. Set and read outside the mutex.
    std::atomic<uint32_t> m_connected;
};

}  // namespace KP9020
}  // namespace QNTR
