#include "Pages.h"

#include "controls/LumoMorphButton.h"
#include "controls/Picture.h"
#include "platform/Fonts.h"
#include "platform/JpegDecoder.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tirilo {

namespace {

QWidget* MakePage(QWidget* parent, const char* name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, ToQColor(clPage));
    page->setPalette(palette);
    page->resize(PageWidth, PageHeight);
    page->hide();
    return page;
}

// A picture of the program's resources, or a null pixmap when it is missing
// or cannot be decoded: a page without its picture still works.
QPixmap PictureOf(const std::string& resource)
{
    if (!HasResource(resource))
        return {};
    try {
        return QPixmap::fromImage(DecodeJpeg(LoadResource(resource)));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TPages::TPages(QWidget* form, THoverTracker* hover)
{
    Deckblatt = MakePage(form, "Deckblatt");
    Inhaltpanel = MakePage(form, "Inhaltpanel");
    Lied1 = MakePage(form, "Lied1");

    Titelbild = new QLabel(Deckblatt);
    Titelbild->setObjectName("Titelbild");
    Titelbild->setGeometry(3, 17, 780, 470);
    Titelbild->setPixmap(PictureOf("TITELBILD"));

    beendenButton = new TLumoMorphButton(hover, Deckblatt);
    beendenButton->setObjectName("beendenButton");
    beendenButton->setGeometry(472, 506, 162, 48);
    beendenButton->SetHint("Liedenbuch schliessen");
    beendenButton->SetMorphColor1(clPage);
    beendenButton->SetMorphColor2(clPage);
    for (int i = 1; i <= 2; ++i) {
        const std::string name = "BEENDEN" + std::to_string(i);
        if (!HasResource(name))
            continue;
        TPicture picture;
        picture.LoadJpeg(LoadResource(name));
        i == 1 ? beendenButton->SetMorphPic1(picture) : beendenButton->SetMorphPic2(picture);
    }

    HilfePanel = new QWidget(Inhaltpanel);
    HilfePanel->setObjectName("HilfePanel");
    HilfePanel->setAutoFillBackground(true);
    HilfePanel->setPalette(Inhaltpanel->palette());
    HilfePanel->setGeometry(471, 40, 250, 250);
    HilfePanel->hide();

    Label11 = new QLabel(HilfePanel);
    Label11->setObjectName("Label11");
    Label11->setGeometry(8, 185, 241, 16);
    Label11->setFont(SongbookFont(-11));
    // A device's name is shown as it stands, even where it looks like markup.
    Label11->setTextFormat(Qt::PlainText);
    QPalette red = Label11->palette();
    red.setColor(QPalette::WindowText, ToQColor(clHighlight));
    Label11->setPalette(red);
}

void TPages::Place(int screenWidth, int screenHeight)
{
    for (QWidget* page : {Deckblatt, Inhaltpanel, Lied1})
        page->setGeometry((screenWidth - PageWidth) / 2, (screenHeight - PageHeight) / 2, PageWidth, PageHeight);
}

} // namespace tirilo
