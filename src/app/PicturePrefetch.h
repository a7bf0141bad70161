#pragma once
// Decodes a few pictures on a thread of its own while the caller goes on:
// the program decodes the cover's pictures while Qt connects to the screen,
// so that the cover shows sooner.
#include <QImage>

#include <string>
#include <thread>
#include <vector>

namespace tirilo {

class TPicturePrefetch {
public:
    // Starts decoding the named picture resources (PagePicture).
    explicit TPicturePrefetch(std::vector<std::string> names);
    ~TPicturePrefetch();
    TPicturePrefetch(const TPicturePrefetch&) = delete;
    TPicturePrefetch& operator=(const TPicturePrefetch&) = delete;

    // The picture of `name`, waiting for the decoding first; a name that was
    // not asked for, or is asked for again, is decoded here.
    QImage Take(const std::string& name);

private:
    std::vector<std::string> names_;
    std::vector<QImage> pictures_;
    std::vector<bool> taken_;
    std::thread thread_;
};

} // namespace tirilo
