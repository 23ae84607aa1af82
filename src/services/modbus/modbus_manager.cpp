// The exported front of the Modbus device manager: forwards to its shared implementation.
#include <halvexa/modbus_manager.h>

#include "services/modbus/modbus_manager_impl.h"

namespace QNTR {
namespace KP9020 {

ModbusManager::ModbusManager() : m_impl(std::make_shared<ModbusManager_Impl>()) {}
ModbusManager::ModbusManager(const ModbusManager& other) = default;
ModbusManager& ModbusManager::operator=(const ModbusManager& other) = default;
ModbusManager::~ModbusManager() = default;

int32_t ModbusManager::AddDevice(ptModbusDeviceInfo** device, const char* ip, int32_t port)
{
    return m_impl->AddDevice(device, ip, port);
}

int32_t ModbusManager::RemoveDevice(ptModbusDeviceInfo** device) { return m_impl->RemoveDevice(device); }

int32_t ModbusManager::PollingStatus(ptModbusDeviceInfo* device, int* connected, int diQuantity, int doQuantity)
{
    return m_impl->PollingStatus(device, connected, diQuantity, doQuantity);
}

int32_t ModbusManager::GetDIStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count)
{
    return m_impl->GetDIStatus(device, out, count);
}

int32_t ModbusManager::GetDOStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count)
{
    return m_impl->GetDOStatus(device, out, count);
}

int32_t ModbusManager::SetDO(ptModbusDeviceInfo* device, int number, bool on)
{
    return m_impl->SetDO(device, number, on);
}

}  // namespace KP9020
}  // namespace QNTR
