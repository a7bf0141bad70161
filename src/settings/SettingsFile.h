#pragma once
// The settings store on Linux: one text file per root, "<ROOT>.reg" in the
// store's folder. The file is UTF-8, one key per section:
//
//     [Software\Fennek]
//     miditreiber=sz:FluidSynth
//
// with the types sz (string), expand_sz (expandable string) and dword
// (decimal 32-bit number); in texts "\\", "\n", "\r" and "\t" stand for a
// backslash, line feed, carriage return and tab, and "\xHH" for any other
// control character or a byte that is not part of UTF-8. Lines starting with "#"
// and empty lines are ignored; lines may end with LF or CR LF. A file that breaks these rules is damaged:
// it loads as an error naming the line and is never overwritten.
// Writes go to a temporary file in the same folder, are flushed to disk and
// then renamed over the old file, so the file is always whole.
#include "settings/Settings.h"

#include <string>

namespace tirilo {

// The folder of the store: $TIRILO_REGISTRY_DIR if set, else "tirilo" in
// the user's configuration directory ($XDG_CONFIG_HOME when absolute, else
// ~/.config).
std::string DefaultSettingsDir();

// The file's text for a root's content, and back. ParseSettings returns
// false with `error` ("Zeile %d: ...") for a damaged text.
std::string FormatSettings(TRegRoot root, const TRegRootContent& content);
bool ParseSettings(const std::string& text, TRegRootContent& content, std::string& error);

class TFileSettingsStore : public ISettingsStore {
public:
    explicit TFileSettingsStore(std::string folder);
    std::string FileOf(TRegRoot root) const;

    // A damaged or unreadable file is also reported on standard error,
    // since the songbook itself only sees a key that cannot be opened.
    bool Load(TRegRoot root, TRegRootContent& content, std::string& error) override;
    // The folder (made on the first write) can be written to.
    bool Writable(TRegRoot root) override;
    bool Save(TRegRoot root, const TRegRootContent& content, std::string& error) override;

private:
    std::string folder_;
};

} // namespace tirilo
