#include "HoverPreview.h"

#include "app/PageTable.h"
#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Catalogue.h"
#include "library/SongPictures.h"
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
            songPreview_.clear();
            const std::string name = SongPreviewName(tag);
            Show(name, decode_(name));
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

void THoverPreview::Show(const std::string& name, const QImage& picture)
{
    if (ShowPicture) {
        ShowPicture(*Image4, name, picture);
    } else {
        Image4->setPixmap(QPixmap::fromImage(picture));
        Image4->resize(picture.size());
    }
}

void THoverPreview::MouseEnterSong(QLabel& label, const TSong& song, int highlightColor)
{
    if (song.BuiltIn())
        return MouseEnter(label, song.Number(), highlightColor);
    SetLabelLook(label, highlightColor, true);
    SongNumber = 0;
    // A song without a preview file has no cache name; its id stands in.
    const std::string name = song.PreviewName.empty() ? "#" + song.Id.Text() : song.PreviewName;
    if (name != songPreview_) {
        songPreview_ = name;
        PreviewNumber = 0;
        // An own song's preview is shown as decoded, at the page's scale; a
        // preview file damaged since shows the default picture.
        QImage preview;
        try {
            preview = DecodeJpeg(song.Preview(), TJpegLayout::Rgb32);
        } catch (const EJpegError&) {
            preview = DrawDefaultPicture(song.Title, SongPreviewSize);
        }
        Show(song.PreviewName, preview);
    }
    Hinweis->hide();
    HilfePanel->hide();
}

void THoverPreview::MouseLeave(QLabel& label, int textColor)
{
    SetLabelLook(label, textColor, false);
}

} // namespace tirilo
