#pragma once
// A song's identity in the library. A built-in song's id is its number as
// text ("1" .. "19"), so what was stored per number stays its own; an own
// song's id is the name of its folder, made from its title when it was added
// (lower-case letters, digits and dashes, never digits alone), and kept when
// the song is renamed.
#include <compare>
#include <optional>
#include <string>

namespace tirilo {

class TSongId {
public:
    TSongId() = default;
    // A built-in song's number is its id.
    TSongId(int builtInNumber) : text_(std::to_string(builtInNumber)) {}
    explicit TSongId(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    // The number of a built-in song's id (digits only); nullopt for an own song's.
    std::optional<int> BuiltInNumber() const;

    friend bool operator==(const TSongId&, const TSongId&) = default;
    friend auto operator<=>(const TSongId&, const TSongId&) = default;

private:
    std::string text_;
};

// Whether `text` can be an own song's id and so a folder's name: 1 to 64
// characters of a-z, 0-9 and '-', not starting with '-', not digits alone.
bool IsOwnSongId(const std::string& text);

// The id a title suggests: umlauts spelt out, every other character that is
// no letter or digit a dash, at most 40 characters; "lied" when nothing is
// left, "lied-" before digits alone.
std::string SongIdStem(const std::string& titleUtf8);

} // namespace tirilo
