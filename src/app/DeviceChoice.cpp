#include "DeviceChoice.h"

#include "PanelTexts.h"
#include "base/Errors.h"

#include <exception>

namespace tirilo {

TDeviceChoice::TDeviceChoice(TMidiOutput& device, ISettingsStore& settings,
                             std::function<void(const std::string&)> showName)
    : device_(device), settings_(settings), showName_(std::move(showName))
{
}

void TDeviceChoice::BuildDeviceList()
{
    for (int i = 0; i < device_.NumDevices; ++i) {
        device_.SetDeviceID(i);
        DeviceNames.push_back(device_.ProductName());
    }
}

bool TDeviceChoice::WriteSetting()
{
    TRegistry registry(settings_, TRegRoot::LocalMachine);
    if (!registry.OpenKey(SettingKeyWrite, true))
        return false;
    registry.WriteString(SettingValueName, DeviceName);
    registry.CloseKey();
    return true;
}

void TDeviceChoice::LoadSetting()
{
    {
        TRegistry registry(settings_, TRegRoot::LocalMachine);
        // Where the settings may not be changed, the choice is read all the same.
        const bool open = registry.OpenKeyWhereAllowed(SettingKeyRead);
        if (registry.RootUnreadable()) {
            // Nothing is written over settings that cannot be read, and the
            // songbook plays all the same.
            SettingsFailure = registry.LastError();
            if (SettingsFailure.empty())
                SettingsFailure = "Die Einstellungen können nicht gelesen werden";
            if (!DeviceNames.empty())
                DeviceName = DeviceNames.front();
            return;
        }
        SettingsFailure.clear();
        if (open) {
            if (registry.ValueExists(SettingValueName))
                DeviceName = registry.ReadString(SettingValueName);
            registry.CloseKey();
        }
    }
    if (DeviceName.empty() && !DeviceNames.empty()) {
        DeviceName = DeviceNames.front();
        // The device is opened all the same; the caller reports this later.
        try {
            WriteSetting();
        } catch (...) {
            WriteFailure = std::current_exception();
        }
    }
}

void TDeviceChoice::OpenDevice()
{
    if (device_.DeviceID() < 0)
        return;
    device_.SetProductName(DeviceName);
    if (showName_)
        showName_(HelpDeviceCaption(DeviceName));
    device_.Open();
    DeviceOpen = true;
}

void TDeviceChoice::CloseDevice()
{
    if (!DeviceOpen)
        return;
    device_.Close();
    DeviceOpen = false;
}

void TDeviceChoice::NextDevice()
{
    std::size_t i = 0;
    while (i < DeviceNames.size() && DeviceNames[i] != DeviceName)
        ++i;
    if (DeviceNames.empty())
        throw EListError("Der Index der Liste überschreitet das Maximum (0)");
    DeviceName = i + 1 < DeviceNames.size() ? DeviceNames[i + 1] : DeviceNames.front();
    // The device is switched even when the choice cannot be stored; the
    // failure is reported afterwards.
    std::exception_ptr writeFailure;
    try {
        WriteSetting();
    } catch (...) {
        writeFailure = std::current_exception();
    }
    CloseDevice();
    OpenDevice();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
}

} // namespace tirilo
