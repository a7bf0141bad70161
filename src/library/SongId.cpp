/*
 * Tells built-in song ids from own ones and turns a title into the stem of an own id. Digits alone
 * are kept apart for built-in songs, so IsOwnSongId refuses them and SongIdStem puts a word before
 * them; each stem it returns passes IsOwnSongId.
 */
#include "library/SongId.h"

#include <algorithm>
#include <cctype>

namespace tirilo {

namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Stays well below the 64 characters of IsOwnSongId: even "lied-" before 40 digits makes only 45.
constexpr std::size_t MaxStem = 40;

} // namespace

std::optional<int> TSongId::BuiltInNumber() const
{
    // Three digits at most also keep std::stoi from overflowing.
    if (!AllDigits(text_) || text_.size() > 3)
        return std::nullopt;
    return std::stoi(text_);
}

bool IsOwnSongId(const std::string& text)
{
    if (text.empty() || text.size() > 64 || text.front() == '-' || AllDigits(text))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string SongIdStem(const std::string& titleUtf8)
{
    // Two-byte UTF-8 forms of the letters spelt out; every other byte
    // outside a-z and 0-9 (of any character) becomes a dash.
    static constexpr struct {
        const char* utf8;
        const char* spelt;
    } spelling[] = {{"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "ae"},
                    {"\xC3\x96", "oe"}, {"\xC3\x9C", "ue"}, {"\xC3\x9F", "ss"}};
    std::string out;
    for (std::size_t i = 0; i < titleUtf8.size();) {
        bool spelt = false;
        for (const auto& s : spelling) {
            // At the last byte this compares one byte with two, which never matches, so nothing is
            // read past the end.
            if (titleUtf8.compare(i, 2, s.utf8) == 0) {
                out += s.spelt;
                i += 2;
                spelt = true;
                break;
            }
        }
        if (spelt)
            continue;
        // Taken byte by byte, but a run gives a single dash: "Für Élise!" becomes "fuer-lise-"
        // here and "fuer-lise" after the trimming.
        const unsigned char c = static_cast<unsigned char>(titleUtf8[i++]);
        if (c < 0x80 && std::isalnum(c))
            out += static_cast<char>(std::tolower(c));
        else if (out.empty() || out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.front() == '-')
        out.erase(out.begin());
    if (out.size() > MaxStem)
        out.resize(MaxStem);
    // Trimmed after the cut, because the cut itself can leave a dash at the end.
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    if (out.empty())
        return "lied";
    if (AllDigits(out))
        return "lied-" + out;
    return out;
}

} // namespace tirilo
