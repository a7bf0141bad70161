// The settings file parser. A text that parses is written back and reads as
// the same content; a damaged one parses to nothing, and the file store then
// refuses to save over it and leaves its bytes as they were.
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {

using namespace tirilo;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int FilesIn(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.'))
                ++count;
        ::closedir(dir);
    }
    return count;
}

// One private folder for the whole run, removed at exit.
const std::string& Folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tirilo-settings-fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            const std::string file = TFileSettingsStore(Folder()).FileOf(TRegRoot::LocalMachine);
            ::unlink(file.c_str());
            ::rmdir(Folder().c_str());
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TRegRootContent content;
    std::string error;
    if (ParseSettings(text, content, error)) {
        TRegRootContent back;
        if (!ParseSettings(FormatSettings(TRegRoot::LocalMachine, content), back, error) || back != content)
            std::abort();
        return 0;
    }
    if (!content.empty() || error.empty())
        std::abort();

    TFileSettingsStore store(Folder());
    const std::string file = store.FileOf(TRegRoot::LocalMachine);
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    TRegRootContent loaded;
    TRegRootContent mine;
    mine["Software\\Fennek"]["miditreiber"] = {TRegDataType::String, "FluidSynth", 0};
    if (store.Load(TRegRoot::LocalMachine, loaded, error) || store.Save(TRegRoot::LocalMachine, mine, error))
        std::abort();
    if (ReadFile(file) != text || FilesIn(Folder()) != 1)
        std::abort();
    return 0;
}
