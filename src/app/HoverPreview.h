#pragma once
// The contents page under the pointer: a title lights up and shows its
// preview picture in the info area, "über Tirilo" brings up the about panel
// and "Hilfe" the help panel. The info area keeps what it shows until the
// pointer enters a title or the other panel's label, also while the page is
// hidden.
#include "library/Song.h"

#include <QImage>

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace tirilo {

// Decodes the named preview resource; raises the resource's or the
// decoder's error. The program reads and decodes the program's resource;
// tests pass one that counts or fails.
using TPreviewDecoder = std::function<QImage(const std::string& resourceName)>;

// Reads and decodes a resource of the program.
QImage DecodeResourcePicture(const std::string& resourceName);

// Label numbers (Tag + 100) that the hover handlers tell apart.
inline constexpr int AboutLabelNumber = 200; // "über Tirilo"
inline constexpr int HelpLabelNumber = 201;  // "Hilfe"
inline constexpr int FirstNonTitleNumber = 120;

class THoverPreview {
public:
    // `image4` shows the preview, `hinweis` and `hilfePanel` lie over it.
    THoverPreview(QLabel* image4, QWidget* hinweis, QWidget* hilfePanel, TPreviewDecoder decode = {});

    // The pointer entered the hover label `label` with tag `tag`: highlight
    // it, then show the title's preview (decoding it only when another
    // title's preview is shown) or the panel of the label. A decode error
    // leaves the rest undone and is raised; the title is not tried again
    // until another title was entered.
    void MouseEnter(QLabel& label, int tag, int highlightColor);
    // The pointer entered the title `label` of `song` (of any book): as for
    // a built-in title, the preview read from the song and decoded when
    // another preview is shown. A song without a preview of its own shows
    // the default picture.
    void MouseEnterSong(QLabel& label, const TSong& song, int highlightColor);
    // The pointer left the label: back to its rest look.
    void MouseLeave(QLabel& label, int textColor);

    // Puts a decoded preview on the preview label; by default as it is, the
    // label sized to it. The full-screen pages draw it at their scale.
    std::function<void(QLabel& label, const std::string& name, const QImage& picture)> ShowPicture;

    // The number of the hover label last entered plus 100; 0 at first.
    int SongNumber = 0;
    // The number (title number plus 100) of the preview last loaded; 0 at
    // first, though the info area starts with the preview of song 1.
    int PreviewNumber = 0;

private:
    QLabel* Image4;
    QWidget* Hinweis;
    QWidget* HilfePanel;
    TPreviewDecoder decode_;
    // The cache name of the own song's preview shown; empty while a
    // built-in title's is.
    std::string songPreview_;

    void Show(const std::string& name, const QImage& picture);
};

} // namespace tirilo
