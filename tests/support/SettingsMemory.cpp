/*
 * Keeps the content of each root in a map and lets switches refuse loads and saves. Put and Value
 * reach the map directly, past switches and counters, and both normalise the key path so that they
 * meet at the same entry.
 */
#include "support/SettingsMemory.h"

namespace tirilo {

bool TMemorySettingsStore::Load(TRegRoot root, TRegRootContent& content, std::string& error)
{
    // Counted before the switch is tested, so failed loads count too.
    ++Loads;
    if (FailLoad) {
        error = "damaged";
        return false;
    }
    auto found = Roots.find(root);
    // A root without an entry loads as empty content, not as an error.
    content = found == Roots.end() ? TRegRootContent{} : found->second;
    return true;
}

bool TMemorySettingsStore::Writable(TRegRoot)
{
    return !ReadOnly;
}

bool TMemorySettingsStore::Save(TRegRoot root, const TRegRootContent& content, std::string& error)
{
    // A root that cannot be loaded cannot be overwritten either.
    if (FailLoad || ReadOnly || FailSave) {
        error = "refused";
        return false;
    }
    ++Saves;
    Roots[root] = content;
    return true;
}

const TRegValue* TMemorySettingsStore::Value(TRegRoot root, const std::string& key, const std::string& name) const
{
    auto r = Roots.find(root);
    if (r == Roots.end())
        return nullptr;
    auto k = r->second.find(NormaliseKeyPath(key));
    if (k == r->second.end())
        return nullptr;
    auto v = k->second.find(name);
    // Points into Roots, so do not keep it across a Save of the same root.
    return v == k->second.end() ? nullptr : &v->second;
}

void TMemorySettingsStore::Put(TRegRoot root, const std::string& key, const std::string& name, const TRegValue& value)
{
    Roots[root][NormaliseKeyPath(key)][name] = value;
}

} // namespace tirilo
