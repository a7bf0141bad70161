#pragma once
// The library's disk with faults on order: the real files, but the write
// step numbered `FailAt` (1 = the first call that changes the disk) fails —
// a file write stops half-way as on a full disk — and, with `Crash`, the
// library's clean-up after it does nothing, as when the program died there.
// `NoTrash` makes the desktop's trash unreachable.
#include "base/Errors.h"
#include "library/LibraryFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tirilo {

class TLibraryFilesDouble : public ILibraryFiles {
public:
    int FailAt = 0; // 0: nothing fails
    bool Crash = false;
    bool NoTrash = false;
    std::vector<std::string> Steps; // what was asked, in order
    // Runs before a folder is renamed into place: another program's write.
    std::function<void(const std::string& to)> BeforeRename;

    void MakeFolders(const std::string& path) override
    {
        Step("folders");
        real_.MakeFolders(path);
    }
    void WriteNew(const std::string& path, const QByteArray& bytes) override
    {
        if (Step("write")) {
            // Half the file reaches the disk, then the disk is full.
            real_.WriteNew(path, bytes.left(bytes.size() / 2));
            throw EInOutError("Die Datei " + path + " kann nicht geschrieben werden (Kein Platz mehr auf dem Gerät)");
        }
        real_.WriteNew(path, bytes);
    }
    void SyncFolder(const std::string& path) override
    {
        Step("sync");
        real_.SyncFolder(path);
    }
    void RenameFolder(const std::string& from, const std::string& to) override
    {
        Step("rename");
        if (BeforeRename)
            std::exchange(BeforeRename, nullptr)(to);
        real_.RenameFolder(from, to);
    }
    void ReplaceFile(const std::string& from, const std::string& to) override
    {
        Step("replace");
        real_.ReplaceFile(from, to);
    }
    void RemoveFolder(const std::string& path) noexcept override
    {
        if (!Crash)
            real_.RemoveFolder(path);
    }
    void RemoveFile(const std::string& path) noexcept override
    {
        if (!Crash)
            real_.RemoveFile(path);
    }
    bool MoveToTrash(const std::string& path, std::string& problem) override
    {
        if (NoTrash) {
            problem = "der Papierkorb des Desktops ist nicht erreichbar";
            return false;
        }
        return real_.MoveToTrash(path, problem);
    }

private:
    // Counts a step; true when it is the one to fail (a write fails itself).
    bool Step(const char* what)
    {
        Steps.push_back(what);
        if (static_cast<int>(Steps.size()) != FailAt)
            return false;
        if (std::string(what) == "write")
            return true;
        throw EInOutError(std::string("Der Schritt ") + what + " schlägt fehl (Kein Platz mehr auf dem Gerät)");
    }

    TLibraryFiles real_;
};

} // namespace tirilo
