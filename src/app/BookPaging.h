#pragma once
// A book's titles as double pages of a contents page: sorted as a reader
// looks them up (German order, case and accents aside, leading spaces
// ignored), as many to a double page as the built-in contents page holds,
// in the places its titles stand.
#include <span>
#include <string>
#include <vector>

namespace tirilo {

struct TBookTitle {
    std::string Id;    // the song's id in the library
    std::string Title; // UTF-8
};

class TBookPaging {
public:
    // Titles on one double page: the built-in book's number.
    static const int PerPage;

    explicit TBookPaging(std::vector<TBookTitle> titles = {});

    // At least 1: an empty book still has its (empty) double page.
    int PageCount() const;
    // The titles of double page `page` (0-based; clamped), in reading order.
    std::span<const TBookTitle> Page(int page) const;
    // The double page a song stands on, or -1.
    int PageOf(const std::string& id) const;
    // Every title, sorted.
    const std::vector<TBookTitle>& Titles() const { return titles_; }
    bool Empty() const { return titles_.empty(); }

private:
    std::vector<TBookTitle> titles_;
};

} // namespace tirilo
