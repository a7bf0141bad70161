#include "HoverPreview.h"

#include "app/PageTable.h"
#include "base/Resources.h"
#include "media/JpegDecoder.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tirilo {

QImage DecodeResourcePicture(const std::string& resourceName)
{
    return DecodeJpeg(LoadResource(resourceName), TJpegLayout::Rgb32);
}

THoverPreview::THoverPreview(QLabel* image4, QWidget* hinweis, QWidget* hilfePanel, TPreviewDecoder decode)
    : Image4(image4), Hinweis(hinweis), HilfePanel(hilfePanel),
      decode_(decode ? std::move(decode) : TPreviewDecoder(DecodeResourcePicture))
{
}

void THoverPreview::MouseEnter(QLabel& label, int tag, int highlightColor)
{
    SetLabelLook(label, highlightColor, true);
    SongNumber = tag + 100;
    if (SongNumber < FirstNonTitleNumber) {
        if (SongNumber != PreviewNumber) {
            // Set first: a preview that fails is not tried again on the next entry.
            PreviewNumber = SongNumber;
            const std::string name = std::to_string(SongNumber) + "Bild";
            const QImage picture = decode_(name);
            if (ShowPicture) {
                ShowPicture(*Image4, name, picture);
            } else {
                Image4->setPixmap(QPixmap::fromImage(picture));
                Image4->resize(picture.size());
            }
        }
        Hinweis->hide();
        HilfePanel->hide();
    } else if (SongNumber == AboutLabelNumber) {
        Hinweis->show();
        HilfePanel->hide();
    } else if (SongNumber == HelpLabelNumber) {
        HilfePanel->show();
        Hinweis->hide();
    }
}

void THoverPreview::MouseLeave(QLabel& label, int textColor)
{
    SetLabelLook(label, textColor, false);
}

} // namespace tirilo
