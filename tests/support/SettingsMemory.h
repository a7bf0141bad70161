#pragma once
// Settings store held in memory, for tests: switches make a root unreadable,
// read-only or failing on save, and counters show whether it was touched.
#include "settings/Settings.h"

#include <map>

namespace tirilo {

class TMemorySettingsStore : public ISettingsStore {
public:
    std::map<TRegRoot, TRegRootContent> Roots;
    bool FailLoad = false;     // as a damaged or unreadable file
    bool ReadOnly = false;     // no right to change the root
    bool FailSave = false;     // as a full disk
    int Loads = 0;
    int Saves = 0;             // successful ones

    bool Load(TRegRoot root, TRegRootContent& content, std::string& error) override;
    bool Writable(TRegRoot root) override;
    bool Save(TRegRoot root, const TRegRootContent& content, std::string& error) override;

    // The value, or nullptr when the key or the value is missing.
    const TRegValue* Value(TRegRoot root, const std::string& key, const std::string& name) const;
    void Put(TRegRoot root, const std::string& key, const std::string& name, const TRegValue& value);
};

} // namespace tirilo
