/*
 * Decodes the named pictures in list order on one background thread and gives each slot out once.
 * Take joins that thread before it touches a result, which is why no lock is needed.
 */
#include "PicturePrefetch.h"

#include "app/PageTable.h"

namespace tirilo {

// The header declares thread_ last, so the three vectors are complete before the thread reads
// them.
TPicturePrefetch::TPicturePrefetch(std::vector<std::string> names)
    : names_(std::move(names)), pictures_(names_.size()), taken_(names_.size(), false),
      thread_([this] {
          for (std::size_t i = 0; i < names_.size(); ++i)
              pictures_[i] = PagePicture(names_[i]);
      })
{
}

TPicturePrefetch::~TPicturePrefetch()
{
    if (thread_.joinable())
        thread_.join();
}

QImage TPicturePrefetch::Take(const std::string& name)
{
    if (thread_.joinable())
        thread_.join();
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name && !taken_[i]) {
            // The move empties the slot, so a repeated name has to be decoded afresh below; a name
            // listed twice has two slots to give.
            taken_[i] = true;
            return std::move(pictures_[i]);
        }
    return PagePicture(name);
}

} // namespace tirilo
