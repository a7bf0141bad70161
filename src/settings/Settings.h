#pragma once
// The settings store: a small registry of roots, keys below them, and typed
// values in the keys. `ISettingsStore` loads and saves one root as a whole;
// `TRegistry` is the accessor the songbook works with (open a key, ask for a
// value, read and write strings). Key paths use "\" as separator and, like
// key and value names, are compared without regard to ASCII case; a path
// with or without a trailing separator names the same key.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tirilo {

enum class TRegRoot { CurrentUser, LocalMachine };

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE": also the root's file name.
const char* RegRootName(TRegRoot root);

enum class TRegDataType {
    String,       // a plain string
    ExpandString, // a string that may hold %VARIABLE% references (never expanded here)
    Integer,      // a 32-bit number
};

struct TRegValue {
    TRegDataType Type = TRegDataType::String;
    std::string Text;       // String and ExpandString, UTF-8
    std::uint32_t Number = 0; // Integer
    bool operator==(const TRegValue&) const = default;
};

// Case-insensitive (ASCII) ordering, so that lookups ignore case while the
// names keep the case they were first written with.
struct TRegNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using TRegKeyValues = std::map<std::string, TRegValue, TRegNameLess>;
// Keys by their normalised path (no leading or trailing separator).
using TRegRootContent = std::map<std::string, TRegKeyValues, TRegNameLess>;

// "Software\Fennek\" and "\Software\Fennek" become "Software\Fennek".
std::string NormaliseKeyPath(const std::string& path);

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // The whole root. A root never written is empty and loads fine; false
    // (with `error` set) when it cannot be read or understood.
    virtual bool Load(TRegRoot root, TRegRootContent& content, std::string& error) = 0;
    // Whether the root may be changed (full access).
    virtual bool Writable(TRegRoot root) = 0;
    // Replaces the root as a whole: either all of `content` is kept or the
    // root stays as it was. False (with `error` set) on failure.
    virtual bool Save(TRegRoot root, const TRegRootContent& content, std::string& error) = 0;
    // For a root that cannot be read: whether it can be put aside and begun
    // anew, and doing so. The old content is kept (never deleted), under the
    // name given in `keptAs`; the root is then empty and written. A store
    // that cannot do this says so.
    virtual bool CanStartAfresh(TRegRoot) { return false; }
    virtual bool StartAfresh(TRegRoot, std::string& keptAs, std::string& error)
    {
        keptAs.clear();
        error = "Die Einstellungen können nicht neu angelegt werden";
        return false;
    }
};

// The accessor: one root, at most one open key at a time.
class TRegistry {
public:
    explicit TRegistry(ISettingsStore& store, TRegRoot root = TRegRoot::CurrentUser);

    TRegRoot RootKey = TRegRoot::CurrentUser;

    // Opens `key` for full access. With `canCreate` a missing key is created
    // (and stored) at once. False when the root cannot be read, cannot be
    // changed, or the key is missing and may not be created.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing `key` for reading only, as where the root may not be
    // changed; every write then fails. False when the root cannot be read
    // or the key is missing.
    bool OpenKeyReadOnly(const std::string& key);
    // Opens `key` reading the root once: as OpenKey(key, true) where the
    // root may be changed, as OpenKeyReadOnly where it may not.
    bool OpenKeyWhereAllowed(const std::string& key);
    void CloseKey();
    bool HasCurrentKey() const { return keyOpen_; }
    // Why the latest OpenKey failed ("" when it did not).
    const std::string& LastError() const { return lastErrorText_; }
    // The latest open failed as the root could not be read or understood.
    bool RootUnreadable() const { return rootUnreadable_; }

    bool ValueExists(const std::string& name) const;
    // Of an existing value; ERegistryException when there is none.
    TRegDataType GetDataType(const std::string& name) const;
    // A String or ExpandString value as stored; "" when the value is missing;
    // ERegistryException "Ungültiger Datentyp für '%s'" for another type.
    std::string ReadString(const std::string& name) const;
    std::uint32_t ReadInteger(const std::string& name) const;

    // Each write stores the root at once; ERegistryException
    // "Fehler beim Setzen der Daten für '%s'" when that fails, and then
    // the stored root is unchanged.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, std::uint32_t value);

private:
    enum class TAccess { Full, ReadOnly, FullWhereAllowed };
    bool Open(const std::string& key, bool canCreate, TAccess access);
    void Write(const std::string& name, const TRegValue& value);
    const TRegValue* Find(const std::string& name) const;

    ISettingsStore& store_;
    bool keyOpen_ = false;
    bool keyReadOnly_ = false;
    bool rootUnreadable_ = false;
    std::string currentPath_;      // normalised; "" is the root itself
    TRegKeyValues currentValues_;  // as loaded by OpenKey, updated by writes
    std::string lastErrorText_;
};

} // namespace tirilo
