// The Modbus device manager: devices, polls and outputs, every request under one mutex.
#include "services/modbus/modbus_manager_impl.h"

#include <halvexa/result.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "services/modbus/modbus_log.h"

// The host's filter sees these messages as coming from "ModbusManager_Impl".
#define MM_LOG(...) LogChannel_Log(&g_logModbusManager, HX_LOG_FAILURE, "ModbusManager_Impl", __LINE__, __VA_ARGS__)

namespace QNTR {
namespace KP9020 {

namespace {
constexpr uint8_t kUnit = 1;
constexpr uint16_t kFirstInput = 0;
constexpr uint16_t kFirstOutput = 16;
constexpr int kOutputBase = 15;  // output n is coil n + 15
constexpr uint32_t kPollTimeout = 2;
constexpr uint16_t kCoilOn = 0xFF00;
constexpr uint16_t kCoilOff = 0x0000;

void freeDevice(ptModbusDeviceInfo* device)
{
    if (device->handle)
        mbus_close(device->handle);  // frees the handle mbus_init allocated
    delete device;
}
}  // namespace

ModbusManager_Impl::ModbusManager_Impl() : m_connected(1) {}

ModbusManager_Impl::~ModbusManager_Impl()
{
    boost::mutex::scoped_lock lock(m_mutex);
    for (ptModbusDeviceInfo* device : m_devices)
        freeDevice(device);
    m_devices.clear();
}

bool ModbusManager_Impl::known(ptModbusDeviceInfo* device) const
{
    if (m_devices.count(device) != 0)
        return true;
    MM_LOG("No this device info in stl map.");
    return false;
}

int32_t ModbusManager_Impl::AddDevice(ptModbusDeviceInfo** device, const char* ip, int32_t port)
{
    if (!device || !ip || port < 1 || port > 65535)
        return HX_E_INVALIDARG;
    auto* info = new (std::nothrow) ptModbusDeviceInfo{};
    if (!info) {
        MM_LOG("new ptModbusDeviceInfo failed");
        return HX_E_NOMEM;
    }
    std::snprintf(info->ip, sizeof info->ip, "%s", ip);
    info->port = port;
    info->handle = mbus_init(nullptr);
    if (!info->handle) {
        MM_LOG("mbus_init failed.");
        freeDevice(info);
        return HX_E_FAIL;
    }
    if (mbus_connect(info->handle, info->ip, static_cast<uint16_t>(port), MBUS_FLAG_ALLOCATED) != 0) {
        MM_LOG("mbus_connect fail: ip(%s), port(%d)", info->ip, port);
        freeDevice(info);
        return HX_E_FAIL;
    }
    try {
        boost::mutex::scoped_lock lock(m_mutex);
        m_devices.insert(info);
    } catch (const std::bad_alloc&) {
        MM_LOG("new ptModbusDeviceInfo failed");
        freeDevice(info);
        return HX_E_NOMEM;
    }
    *device = info;
    return HX_OK;
}

int32_t ModbusManager_Impl::RemoveDevice(ptModbusDeviceInfo** device)
{
    if (!device || !*device)
        return HX_E_INVALIDARG;
    boost::mutex::scoped_lock lock(m_mutex);
    if (!known(*device))
        return HX_E_FAIL;
    m_devices.erase(*device);
    freeDevice(*device);
    return HX_OK;
}

int32_t ModbusManager_Impl::readCoils(ptModbusDeviceInfo* device, uint16_t start, int quantity, uint8_t* out,
                                      const char* what)
{
    boost::mutex::scoped_lock lock(m_mutex);
    if (!known(device))
        return HX_E_INVALIDARG;
    // The shorter wait holds only for the poll; other requests keep the handle's own.
    mbus* h = device->handle;
    uint32_t saved = h->timeout;
    h->timeout = kPollTimeout;
    int32_t r = mbus_cmd_read_coil_status(h, kUnit, start, static_cast<uint16_t>(quantity), out);
    h->timeout = saved;
    if (r < 0) {
        MM_LOG("retrieving %s: mbus_cmd_read_coil_status failed: %X", what, static_cast<unsigned>(r));
        m_connected = 0;
        h->drain = 1;
        return HX_E_FAIL;
    }
    return HX_OK;
}

int32_t ModbusManager_Impl::PollingStatus(ptModbusDeviceInfo* device, int* connected, int diQuantity,
                                          int doQuantity)
{
    if (!device || !connected || diQuantity < 0 || diQuantity > ModbusManager::kMaxCoils || doQuantity < 0 ||
        doQuantity > ModbusManager::kMaxCoils)
        return HX_E_INVALIDARG;
    {
        boost::mutex::scoped_lock lock(m_mutex);
        if (!known(device))
            return HX_E_FAIL;
    }
    m_connected = 1;
    int32_t inputs = readCoils(device, kFirstInput, diQuantity, device->DI, "DI");
    if (inputs == HX_E_INVALIDARG)
        return HX_E_FAIL;  // removed meanwhile
    int32_t outputs = readCoils(device, kFirstOutput, doQuantity, device->DO, "DO");
    if (outputs == HX_E_INVALIDARG)
        return HX_E_FAIL;
    // The caller learns how this poll went. The manager's flag may already tell of another
    // device's poll that ran in between: a failed poll could report 1, a good one 0.
    *connected = inputs == HX_OK && outputs == HX_OK ? 1 : 0;
    return HX_OK;
}

int32_t ModbusManager_Impl::copyStatus(ptModbusDeviceInfo* device, bool outputs, uint8_t* out, uint64_t count)
{
    if (!device || !out || count == 0 || count > static_cast<uint64_t>(ModbusManager::kMaxBytes))
        return HX_E_INVALIDARG;
    boost::mutex::scoped_lock lock(m_mutex);
    if (!known(device))
        return HX_E_FAIL;
    std::memcpy(out, outputs ? device->DO : device->DI, static_cast<size_t>(count));
    return HX_OK;
}

int32_t ModbusManager_Impl::GetDIStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count)
{
    return copyStatus(device, false, out, count);
}

int32_t ModbusManager_Impl::GetDOStatus(ptModbusDeviceInfo* device, uint8_t* out, uint64_t count)
{
    return copyStatus(device, true, out, count);
}

int32_t ModbusManager_Impl::SetDO(ptModbusDeviceInfo* device, int number, bool on)
{
    if (!device || number < 1)
        return HX_E_INVALIDARG;
    if (m_connected == 0) {
        MM_LOG("SetDO fail: Modbus is disconnect");
        return HX_E_FAIL;
    }
    boost::mutex::scoped_lock lock(m_mutex);
    if (!known(device))
        return HX_E_FAIL;
    uint16_t coil = static_cast<uint16_t>(number + kOutputBase);
    int32_t r = mbus_cmd_force_single_coil(device->handle, kUnit, coil, on ? kCoilOn : kCoilOff);
    if (r < 0) {
        MM_LOG("mbus_cmd_force_single_coil fail: %X", static_cast<unsigned>(r));
        return HX_E_FAIL;
    }
    return HX_OK;
}

}  // namespace KP9020
}  // namespace QNTR
