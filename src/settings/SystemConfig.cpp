/*
 * Reads settings for the whole machine and yields either all of a file's values or none.
 * ReadSystemConfig loads the bytes and turns away what is too large or holds a zero byte;
 * ParseSystemConfig then takes the text line by line, with Trimmed, Lower and YesNo making
 * spelling variants equal. A reason for refusal comes back as German text, and its being non-empty
 * is what sends the reader back to the defaults.
 */
#include "SystemConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tirilo {

namespace {

// A settings file of a few lines; anything much larger is no such file.
constexpr std::size_t MaxFileBytes = 64 * 1024;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // In a blank text there is no last character to find either, and substr from npos would throw.
    // For " ja \r" first is 1 and the last hit 2, which gives two characters.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters pass through as they
    // are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::optional<bool> YesNo(std::string_view value)
{
    const std::string v = Lower(value);
    for (const char* yes : {"ja", "an", "true", "yes", "1"})
        if (v == yes)
            return true;
    for (const char* no : {"nein", "aus", "false", "no", "0"})
        if (v == no)
            return false;
    return std::nullopt;
}

// A line shown in a notice: printable, and not too long.
std::string Shown(std::string_view line)
{
    std::string shown;
    for (char c : line.substr(0, 60))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return line.size() > 60 ? shown + " …" : shown;
}

} // namespace

std::string SystemConfigPath()
{
    const char* path = std::getenv("TIRILO_SYSTEM_CONF");
    // A variable set to the empty string counts as not set.
    return path && *path ? path : DefaultSystemConfigPath;
}

bool ParseSystemConfig(std::string_view text, TSystemConfig& config, std::string& problem)
{
    // Values gather here and reach `config` only after the last line has passed, so an error
    // halfway leaves the caller's settings untouched. A name given twice takes its later value.
    TSystemConfig read;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        std::string_view line = raw.substr(0, raw.find('#'));
        line = Trimmed(line);
        if (line.empty())
            continue;
        const std::string where = "Zeile " + std::to_string(number) + " „" + Shown(Trimmed(raw)) + "“";
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = where + " ist keine Angabe der Form „Name = Wert“";
            return false;
        }
        const std::string name = Lower(Trimmed(line.substr(0, equals)));
        const std::optional<bool> value = YesNo(Trimmed(line.substr(equals + 1)));
        if (name != "kiosk" && name != "elternfrage") {
            problem = where + ": Tirilo kennt nur „kiosk“ und „elternfrage“";
            return false;
        }
        // A missing value, as in "kiosk =", ends up here too.
        if (!value) {
            problem = where + ": Der Wert muss „ja“ oder „nein“ sein";
            return false;
        }
        if (name == "kiosk")
            read.Kiosk = *value;
        else
            read.AskSum = *value;
    }
    config = read;
    return true;
}

TSystemConfig ReadSystemConfig(const std::string& path, std::string& problem)
{
    TSystemConfig config;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT)
            problem = "Die Einstellungen für alle Benutzer (" + path + ") können nicht gelesen werden ("
                + std::strerror(errno) + "). Tirilo startet ohne sie.";
        return config;
    }
    std::string text;
    // One byte more than allowed is asked for: a file of exactly 65536 bytes passes, a longer one
    // shows as 65537 without being read to its end.
    text.resize(MaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::string why;
    // Reaching the end early sets eof and fail but not bad, so a short file is no error here.
    if (in.bad())
        why = "Die Datei kann nicht gelesen werden";
    else if (text.size() > MaxFileBytes)
        why = "Die Datei ist viel zu groß für diese Einstellungen";
    else if (text.find('\0') != std::string::npos)
        why = "Die Datei enthält keinen Text";
    else
        ParseSystemConfig(text, config, why);
    if (!why.empty()) {
        problem = "Die Einstellungen für alle Benutzer in " + path + " sind beschädigt: " + why
            + ". Tirilo beachtet sie nicht, bis die Datei berichtigt ist.";
        return {};
    }
    return config;
}

} // namespace tirilo
