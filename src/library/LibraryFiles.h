#pragma once
// The library's writes to the disk, behind an interface so that the fault
// tests can let a write fail part-way (a full disk) or stop after any step
// (a crash). Every call raises EInOutError with a German sentence on failure.
#include <QByteArray>

#include <string>

namespace tirilo {

class ILibraryFiles {
public:
    virtual ~ILibraryFiles() = default;
    // Makes the folder and the folders above it that are missing.
    virtual void MakeFolders(const std::string& path) = 0;
    // Creates `path` exclusively (never through a link, never over a file),
    // writes `bytes` whole and flushes them to the disk.
    virtual void WriteNew(const std::string& path, const QByteArray& bytes) = 0;
    // Flushes a folder's entries to the disk, so that what was made or
    // renamed in it stays after a power cut.
    virtual void SyncFolder(const std::string& path) = 0;
    // Renames a folder to a name that must not exist yet.
    virtual void RenameFolder(const std::string& from, const std::string& to) = 0;
    // Renames a file over another in one step (the old one is gone only
    // once the new one is in its place).
    virtual void ReplaceFile(const std::string& from, const std::string& to) = 0;
    // Removes a folder the library made, with its files, or a file of its
    // own left over; never raises.
    virtual void RemoveFolder(const std::string& path) noexcept = 0;
    virtual void RemoveFile(const std::string& path) noexcept = 0;
    // Moves a folder to the desktop's trash; false, with `problem` told
    // (German), when there is no trash to take it.
    virtual bool MoveToTrash(const std::string& path, std::string& problem) = 0;
};

// The real disk.
class TLibraryFiles : public ILibraryFiles {
public:
    void MakeFolders(const std::string& path) override;
    void WriteNew(const std::string& path, const QByteArray& bytes) override;
    void SyncFolder(const std::string& path) override;
    void RenameFolder(const std::string& from, const std::string& to) override;
    void ReplaceFile(const std::string& from, const std::string& to) override;
    void RemoveFolder(const std::string& path) noexcept override;
    void RemoveFile(const std::string& path) noexcept override;
    bool MoveToTrash(const std::string& path, std::string& problem) override;
};

} // namespace tirilo
