/*
 * Gives access to the values of one key at a time, on top of a store that only loads and saves
 * whole roots. Opening a key loads the root and copies that key's values; the reading methods
 * answer from this copy and do not go back to the store. A write loads the root again, changes a
 * single value, saves the root and then renews the copy. The public ways of opening differ only in
 * what they pass to one shared routine, and a write needs a key opened with full access.
 */
#include "settings/Settings.h"

#include "base/Errors.h"

#include <algorithm>

namespace tirilo {

namespace {

// Works byte by byte and ignores the locale. Bytes above 0x7F pass unchanged, so "Ä" and "ä"
// remain two different names.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

const char* RegRootName(TRegRoot root)
{
    switch (root) {
    case TRegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case TRegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

bool TRegNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            // Compared as unsigned so that the bytes of non-ASCII
                                            // characters sort after ASCII whether or not char is
                                            // signed.
                                            return static_cast<unsigned char>(LowerAscii(x))
                                                < static_cast<unsigned char>(LowerAscii(y));
                                        });
}

std::string NormaliseKeyPath(const std::string& path)
{
    // Only the ends are trimmed; a doubled separator inside the path stays. For "\A\B\" first is 1
    // and last is 3, so three characters are kept: "A\B". A path of nothing but separators names
    // the root itself and gives "".
    std::string::size_type first = path.find_first_not_of('\\');
    if (first == std::string::npos)
        return "";
    std::string::size_type last = path.find_last_not_of('\\');
    return path.substr(first, last - first + 1);
}

TRegistry::TRegistry(ISettingsStore& store, TRegRoot root) : RootKey(root), store_(store) {}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    return Open(key, canCreate, TAccess::Full);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    return Open(key, false, TAccess::ReadOnly);
}

bool TRegistry::OpenKeyWhereAllowed(const std::string& key)
{
    return Open(key, true, TAccess::FullWhereAllowed);
}

bool TRegistry::Open(const std::string& key, bool canCreate, TAccess access)
{
    // Closing comes first, so after a failed open no key is open; the one open before does not
    // come back.
    CloseKey();
    lastErrorText_.clear();
    rootUnreadable_ = false;
    const std::string path = NormaliseKeyPath(key);
    TRegRootContent content;
    if (!store_.Load(RootKey, content, lastErrorText_)) {
        rootUnreadable_ = true;
        return false;
    }
    // Every opening for writing asks for full access, as the songbook writes where it reads.
    const bool full = access != TAccess::ReadOnly && store_.Writable(RootKey);
    // Only a demand for full access fails here. With FullWhereAllowed the opening goes on with
    // `full` false and ends as a key for reading only.
    if (!full && access == TAccess::Full) {
        lastErrorText_ = std::string("Kein Schreibrecht für ") + RegRootName(RootKey);
        return false;
    }
    auto found = content.find(path);
    if (found == content.end()) {
        // OpenKeyWhereAllowed passes canCreate as true even for a root that may not be changed, so
        // `full` must be asked as well before anything is created.
        if (!canCreate || !full) {
            lastErrorText_ = "Schlüssel " + path + " nicht gefunden";
            return false;
        }
        // The index operator alone inserts the key, without values. It is saved at once, so the
        // key exists in the store even if no value is ever written; if saving fails, no key is
        // open.
        content[path];
        if (!store_.Save(RootKey, content, lastErrorText_))
            return false;
        currentValues_.clear();
    } else {
        currentValues_ = found->second;
    }
    currentPath_ = path;
    keyOpen_ = true;
    keyReadOnly_ = !full;
    return true;
}

void TRegistry::CloseKey()
{
    keyOpen_ = false;
    keyReadOnly_ = false;
    currentPath_.clear();
    currentValues_.clear();
}

// Gives null both when no key is open and when the value is missing. The pointer leads into
// currentValues_, so it must not be kept across an open, a close or a write.
const TRegValue* TRegistry::Find(const std::string& name) const
{
    if (!keyOpen_)
        return nullptr;
    auto found = currentValues_.find(name);
    return found == currentValues_.end() ? nullptr : &found->second;
}

bool TRegistry::ValueExists(const std::string& name) const
{
    return Find(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const
{
    const TRegValue* value = Find(name);
    if (!value)
        throw ERegistryException("Ungültiger Datentyp für '" + name + "'");
    return value->Type;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    const TRegValue* value = Find(name);
    if (!value)
        return "";
    // Both kinds of string come back as stored, with %VARIABLE% references left in; GetDataType
    // tells them apart.
    if (value->Type != TRegDataType::String && value->Type != TRegDataType::ExpandString)
        throw ERegistryException("Ungültiger Datentyp für '" + name + "'");
    return value->Text;
}

std::uint32_t TRegistry::ReadInteger(const std::string& name) const
{
    const TRegValue* value = Find(name);
    // Unlike ReadString, a missing value throws here, as no number could stand for "not there".
    // Ask ValueExists first where the value is optional.
    if (!value || value->Type != TRegDataType::Integer)
        throw ERegistryException("Ungültiger Datentyp für '" + name + "'");
    return value->Number;
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Write(name, TRegValue{TRegDataType::String, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, std::uint32_t value)
{
    Write(name, TRegValue{TRegDataType::Integer, "", value});
}

void TRegistry::Write(const std::string& name, const TRegValue& value)
{
    const std::string failed = "Fehler beim Setzen der Daten für '" + name + "'";
    if (!keyOpen_ || keyReadOnly_)
        throw ERegistryException(failed);
    // Loaded afresh so that a change made meanwhile by another instance of
    // the program is kept; a root that cannot be read is never replaced.
    TRegRootContent content;
    std::string error;
    if (!store_.Load(RootKey, content, error))
        throw ERegistryException(failed);
    // Creates the key again if it has vanished from the store since it was opened. An existing
    // value is replaced together with its type, while its name keeps the case it was first written
    // with.
    content[currentPath_][name] = value;
    if (!store_.Save(RootKey, content, error))
        throw ERegistryException(failed);
    // Copied only after a successful save, so a failed write leaves the readable values as they
    // were. The whole key is taken, which also brings in values another instance has changed.
    currentValues_ = content[currentPath_];
}

} // namespace tirilo
