#pragma once
// An own song's picture and preview: the grown-up's choice (a JPEG or PNG,
// say a child's drawing photographed) fitted whole onto the songbook's page
// colour, or a default picture drawn in the songbook's style with the title
// on it. Both are kept as JPEG; drawing needs a QGuiApplication (the face).
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <string>

namespace tirilo {

// The song page's picture on the 790 x 570 page (pixels), and the largest it
// is kept at: nearly what a 3840 x 2160 screen shows at full screen (2956 x
// 1781), within the 4 Mi pixels the songbook's JPEG decoder takes.
inline constexpr QSize SongPictureSize{780, 470};
inline constexpr QSize MaxSongPictureSize{2600, 1567};
// The contents page's preview (pixels), as the built-in songs' previews.
inline constexpr QSize SongPreviewSize{250, 250};
// Chosen pictures larger than this on a side are read at a fraction of their size.
inline constexpr int MaxChosenPictureSide = 20000;

struct TSongPictures {
    QByteArray Picture; // JPEG at SongPictureSize, for the song page as the built-in pictures are
    QByteArray Large;   // JPEG from SongPictureSize up to MaxSongPictureSize, for larger scales
    QByteArray Preview; // JPEG at SongPreviewSize
};

// The picture drawn for a song without its own: the page colour, a sun, a
// hill and notes, and the title in the songbook's face.
QImage DrawDefaultPicture(const std::string& titleUtf8, QSize size);

// From `chosen` (JPEG or PNG bytes), or the default picture when `chosen`
// is empty. A picture that cannot be read raises ELibraryError naming
// `chosenName`.
TSongPictures MakeSongPictures(const QByteArray& chosen, const std::string& chosenName, const std::string& titleUtf8);

// `image` as JPEG bytes.
QByteArray EncodeJpeg(const QImage& image);

} // namespace tirilo
