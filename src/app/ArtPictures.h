#pragma once
// The songbook's pictures at the size they are shown. Every picture has a
// vector source (resources/art/svg, compiled in under ":/svg/"); drawn from
// it, a picture stays sharp on a big screen or a screen of high density,
// where the compiled JPEG (drawn for the 790 x 570 page) would be blown up.
#include <QImage>
#include <QSize>

#include <string>

namespace tirilo {

// The picture of resource `name` drawn at `pixels`; from its vector source
// where there is one, else the compiled picture scaled smoothly; a null
// image when neither exists or can be read.
QImage ArtPicture(const std::string& name, QSize pixels);

// The size the picture is drawn for on the 790 x 570 page (pixels), or an
// empty size when it has no vector source.
QSize ArtSize(const std::string& name);

} // namespace tirilo
