#pragma once
// The song page as tools, benchmarks and song tests drive the song control
// without a window: play and pause remembered, the device always open.
#include "singalong/SongControl.h"

namespace tirilo {

struct TSilentSongPage : ISongPage {
    bool play = true;
    void ProcessMessages() override {}
    void ShowSongPage() override {}
    void ShowContentsPage() override {}
    void SetSongPicture(const QImage&) override {}
    void ShowPlayButton(bool p) override { play = p; }
    bool PlayButtonVisible() const override { return play; }
    bool DeviceOpen() const override { return true; }
};

} // namespace tirilo
