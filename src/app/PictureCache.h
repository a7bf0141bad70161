#pragma once
// The pictures drawn for a scaled page, kept for the next time they are
// shown at the same size: a song opened again, a preview shown again, the
// page shown again after full screen. A song's picture can be begun ahead,
// on a worker thread, while the pointer or the keys rest on its title, so
// that a click finds it drawn. The pictures least recently used go first
// once the budget is spent (pictures still shown stay in memory with their
// labels all the same).
#include <QPixmap>
#include <QSize>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <tuple>

namespace tirilo {

class TPictureCache {
public:
    // Bytes of pictures kept: 3 song pictures at 3840 x 2160 (22 MB each).
    static constexpr std::size_t DefaultBudget = 72u << 20;
    // How long the pointer or the keys rest on a title before its picture
    // is begun (milliseconds): passing over titles begins nothing.
    static constexpr int RestMs = 80;

    explicit TPictureCache(std::size_t budget = DefaultBudget);
    ~TPictureCache();

    // Picture `name` drawn at `pixels` device pixels and marked with
    // `pixelRatio`: kept, begun ahead (waiting for its end), or drawn now.
    QPixmap Get(const std::string& name, QSize pixels, double pixelRatio);
    // Begins drawing it on a worker thread once nothing else was asked
    // ahead for RestMs, unless it is kept or under way.
    void Prepare(const std::string& name, QSize pixels, double pixelRatio);

    // Pictures kept or under way; drawings begun ahead so far.
    std::size_t Count() const { return entries_.size(); }
    int Begun() const { return begun_; }

private:
    using TKey = std::tuple<std::string, int, int, double>;
    struct TEntry {
        std::shared_future<QImage> Drawing; // until the picture is first asked for
        QPixmap Pixmap;
        std::size_t Bytes = 0;
        std::uint64_t Used = 0;
    };
    static TKey KeyOf(const std::string& name, QSize pixels, double pixelRatio);
    void Begin(const TKey& key);
    // Makes the pixmap of a drawing that has ended (back on this thread),
    // so that showing it later costs nothing.
    void Settle(const TKey& key);
    void Trim();

    std::size_t budget_;
    // Before the entries: gone after them, so a drawing still under way
    // (waited for as the entries go) can still post its end to it.
    QTimer rest_;
    std::map<TKey, TEntry> entries_;
    std::uint64_t clock_ = 0;
    int begun_ = 0;
    TKey wanted_;
};

} // namespace tirilo
