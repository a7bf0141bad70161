#pragma once
// Which MIDI output device the songbook plays through: the names of all
// devices, collected once at start-up, the chosen name, remembered in the
// settings store under HKEY_LOCAL_MACHINE "Software\Fennek" as
// `miditreiber`, and opening, closing and switching the device.
#include "midiout/MidiOutput.h"
#include "settings/Settings.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tirilo {

inline constexpr const char* SettingKeyRead = "Software\\Fennek";
inline constexpr const char* SettingKeyWrite = "Software\\Fennek\\";
inline constexpr const char* SettingValueName = "miditreiber";

class TDeviceChoice {
public:
    // `showName` receives the caption for the help panel's device line.
    TDeviceChoice(TMidiOutput& device, ISettingsStore& settings,
                  std::function<void(const std::string&)> showName);

    // Product names by device number; duplicates stay. Built once.
    std::vector<std::string> DeviceNames;
    // The chosen device's product name; "" until the setting is read.
    std::string DeviceName;
    // An open was asked for since the last close (not that it succeeded).
    bool DeviceOpen = false;

    // Selects each device in turn and appends its name; a device that
    // cannot report its name raises, with the names read so far kept.
    void BuildDeviceList();
    // Reads the setting into DeviceName; when it is missing or empty, the
    // first device is chosen and written. Where the settings may not be
    // changed, the choice is still read (and a new one is not stored). A
    // write that fails is kept in WriteFailure for the caller to report once
    // the device is open. Settings that cannot be read (a damaged or
    // unreadable file) are neither read nor written: the first device is
    // chosen for this run and the reason kept in SettingsFailure.
    void LoadSetting();
    std::exception_ptr WriteFailure;
    std::string SettingsFailure;
    // Selects the device named DeviceName (unless the mapper is selected),
    // shows the name and asks the device to open.
    void OpenDevice();
    void CloseDevice();
    // The next name in DeviceNames after DeviceName, wrapping round, or the
    // first one when DeviceName is not in the list (a device that has gone,
    // a setting that could not be read); the choice is remembered and the
    // device closed and opened again. EListError when the list is empty.
    void NextDevice();

private:
    // Writes DeviceName; false when the key cannot be opened. A failed
    // write raises.
    bool WriteSetting();

    TMidiOutput& device_;
    ISettingsStore& settings_;
    std::function<void(const std::string&)> showName_;
};

} // namespace tirilo
