/*
 * Keeps drawn pictures under name, size and pixel ratio, and draws missing ones on demand or ahead
 * on a worker thread. Prepare waits for a rest and Begin starts the worker; Get and the worker's
 * queued call both end in Settle, which turns the drawing into a pixmap once. Trim then drops the
 * entries unused for longest.
 */
#include "PictureCache.h"

#include "app/ArtPictures.h"

#include <utility>
#include <vector>

namespace tirilo {

TPictureCache::TPictureCache(std::size_t budget) : budget_(budget)
{
    rest_.setSingleShot(true);
    rest_.setInterval(RestMs);
    QObject::connect(&rest_, &QTimer::timeout, [this] { Begin(wanted_); });
}

// A drawing under way is waited for (the futures' shared states join their threads).
TPictureCache::~TPictureCache() = default;

TPictureCache::TKey TPictureCache::KeyOf(const std::string& name, QSize pixels, double pixelRatio)
{
    return {name, pixels.width(), pixels.height(), pixelRatio};
}

QPixmap TPictureCache::Get(const std::string& name, QSize pixels, double pixelRatio)
{
    const TKey key = KeyOf(name, pixels, pixelRatio);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(key, TEntry{}).first;
        // Deferred, so the drawing runs inside Settle on this thread, and new and begun pictures
        // take the same path.
        it->second.Drawing = std::async(std::launch::deferred, [name, pixels] { return ArtPicture(name, pixels); });
    }
    TEntry& entry = it->second;
    if (entry.Drawing.valid())
        Settle(key);
    // Stamped before Trim, which makes this entry the newest and keeps it from being dropped.
    entry.Used = ++clock_;
    const QPixmap pixmap = entry.Pixmap;
    Trim();
    return pixmap;
}

void TPictureCache::Settle(const TKey& key)
{
    const auto it = entries_.find(key);
    // The queued call can come after Get has already collected the drawing or Trim has dropped it;
    // then nothing is left to do.
    if (it == entries_.end() || !it->second.Drawing.valid())
        return;
    TEntry& entry = it->second;
    QImage image = entry.Drawing.get();
    entry.Drawing = {};
    image.setDevicePixelRatio(std::get<3>(key));
    entry.Pixmap = QPixmap::fromImage(std::move(image));
    entry.Bytes = static_cast<std::size_t>(std::get<1>(key)) * static_cast<std::size_t>(std::get<2>(key)) * 4;
}

void TPictureCache::Prepare(const std::string& name, QSize pixels, double pixelRatio)
{
    if (name.empty() || pixels.isEmpty())
        return;
    wanted_ = KeyOf(name, pixels, pixelRatio);
    // Each request restarts the wait and replaces the one before, so only the last is begun.
    rest_.start();
}

void TPictureCache::Begin(const TKey& key)
{
    if (entries_.contains(key))
        return;
    const auto& [name, width, height, ratio] = key;
    TEntry entry;
    entry.Drawing = std::async(std::launch::async, [this, key, name = name, pixels = QSize(width, height)] {
        QImage image = ArtPicture(name, pixels);
        // Pixmaps belong to the GUI thread, so only the image is made here.
        QMetaObject::invokeMethod(&rest_, [this, key] { Settle(key); }, Qt::QueuedConnection);
        return image;
    });
    entry.Bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    entry.Used = ++clock_;
    entries_.emplace(key, std::move(entry));
    ++begun_;
    Trim();
}

void TPictureCache::Trim()
{
    std::size_t total = 0;
    for (const auto& [key, entry] : entries_)
        total += entry.Bytes;
    // The last entry stays even when it alone exceeds the budget.
    while (total > budget_ && entries_.size() > 1) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.Used < oldest->second.Used)
                oldest = it;
        total -= oldest->second.Bytes;
        // Dropping an entry still being drawn waits for its worker to end.
        entries_.erase(oldest);
    }
}

} // namespace tirilo
