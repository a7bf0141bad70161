#pragma once
// The songbook's settings for every user of a machine, which its
// administrator keeps in /etc/tirilo/tirilo.conf: a classroom's songbook
// without closing and without the parents' place, and whether the parents'
// place asks its sum first. A value given here is fixed for the users; one
// left out is theirs to choose. Lines "name = value"; "#" starts a remark;
// values "ja" or "nein" (also an/aus, true/false, yes/no, 1/0):
//
//   kiosk = ja          # no "schliessen", no "Für Eltern"
//   elternfrage = nein  # the parents' place opens without a sum
//
// A damaged file is told once and left out as a whole.
#include <optional>
#include <string>
#include <string_view>

namespace tirilo {

struct TSystemConfig {
    bool Kiosk = false;
    std::optional<bool> AskSum;
};

// Where the file is looked for: TIRILO_SYSTEM_CONF where that is set (tests),
// else DefaultSystemConfigPath.
inline constexpr const char* DefaultSystemConfigPath = "/etc/tirilo/tirilo.conf";
std::string SystemConfigPath();

// The file's text read into `config`; false with `problem` (German, naming
// the line) when it is damaged, `config` then left as it was.
bool ParseSystemConfig(std::string_view text, TSystemConfig& config, std::string& problem);

// Reads the file at `path`: a missing file gives the defaults; a damaged or
// unreadable one gives the defaults and `problem`, a notice for the grown-ups.
TSystemConfig ReadSystemConfig(const std::string& path, std::string& problem);

} // namespace tirilo
