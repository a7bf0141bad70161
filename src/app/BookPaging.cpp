/*
 * Puts a book's titles in reading order once, in the constructor, and afterwards only cuts that
 * sorted row into double pages. PageCount(), Page() and PageOf() all divide by the same PerPage,
 * so a title's index alone decides its page.
 */
#include "BookPaging.h"

#include "library/Catalogue.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace tirilo {

const int TBookPaging::PerPage = static_cast<int>(Catalogue.size());

TBookPaging::TBookPaging(std::vector<TBookTitle> titles) : titles_(std::move(titles))
{
    // Sort keys made once: comparing 500 titles through the collator each
    // time would cost more than the page turn itself.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Lied 2" comes before "Lied 10".
    collator.setNumericMode(true);
    struct TKeyed {
        QCollatorSortKey Key;
        std::size_t Index;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(titles_.size());
    for (std::size_t i = 0; i < titles_.size(); ++i)
        keyed.push_back({collator.sortKey(QString::fromStdString(titles_[i].Title).trimmed()), i});
    // Only the keys are moved about here; the comparison still reads the ids from titles_, which
    // must stay whole until the sort is done. Equal titles are ordered by id.
    std::stable_sort(keyed.begin(), keyed.end(), [this](const TKeyed& a, const TKeyed& b) {
        const int order = a.Key.compare(b.Key);
        return order != 0 ? order < 0 : titles_[a.Index].Id < titles_[b.Index].Id;
    });
    std::vector<TBookTitle> sorted;
    sorted.reserve(titles_.size());
    for (const TKeyed& k : keyed)
        sorted.push_back(std::move(titles_[k.Index]));
    titles_ = std::move(sorted);
}

int TBookPaging::PageCount() const
{
    // Rounded up: with 20 to a page, 41 titles would give (41 + 19) / 20 = 3 pages.
    return std::max(1, static_cast<int>((titles_.size() + PerPage - 1) / PerPage));
}

std::span<const TBookTitle> TBookPaging::Page(int page) const
{
    page = std::clamp(page, 0, PageCount() - 1);
    const std::size_t first = static_cast<std::size_t>(page) * PerPage;
    if (first >= titles_.size())
        return {};
    // The last page may be shorter. The span points into titles_ and is valid only as long as this
    // object keeps them.
    return std::span(titles_).subspan(first, std::min<std::size_t>(PerPage, titles_.size() - first));
}

int TBookPaging::PageOf(const std::string& id) const
{
    for (std::size_t i = 0; i < titles_.size(); ++i)
        if (titles_[i].Id == id)
            return static_cast<int>(i / PerPage);
    return -1;
}

} // namespace tirilo
