// The cover and contents pages on the offscreen platform: every element at
// its place, the navigation, and the contents page under the pointer. The
// pointer is moved with QCursor::setPos and the hover tracker's idle check is
// run by hand; previews are counted at the decoder.
#include "AppTest.h"

#include "library/Catalogue.h"
#include "app/PanelTexts.h"
#include "app/TTirilo.h"
#include "base/Errors.h"
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"
#include "media/JpegDecoder.h"
#include "support/ServiceDoubles.h"
#include "system/PrivateTempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <set>

namespace tirilo {

namespace {

using Strings = std::vector<std::string>;

const QPoint Away(790, 590); // on the window, off every page element

// A PDF file's text through poppler's pdftotext; none where it is missing.
std::optional<QString> PdfText(const QString& path)
{
    // waitForFinished also returns false when the program could not be started, so a missing
    // pdftotext, a run beyond 60 seconds, a crash and a non-zero exit code all come back as
    // nullopt. The trailing "-" makes it write the text to standard output, where it is read
    // below.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-enc", "UTF-8", path, "-"});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit
        || pdftotext.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The songbook shown on an 800 by 600 offscreen screen, with a hover tracker,
// recorded links and a decoder that counts the previews it decodes.
class PagesTest : public ::testing::Test, protected TServiceDoubles {
protected:
    PagesTest() : TServiceDoubles({"Synth"}, 800, 600) {}
    void SetUp() override
    {
        // A function-local static is initialised once per process, so the fonts are registered
        // before the first form is built and not again for later tests. The comma expression
        // merely gives the static a value to hold.
        static const bool fonts = (RegisterSongbookFonts(), true);
        (void)fonts;
        // googletest makes a new fixture for each test, but
        // BrokenPreviewIsShownOnceAndLeavesTheInfoArea calls TearDown and SetUp again on the same
        // object, so what the previous round recorded has to go here. printDialogs and printTo are
        // not reset and carry over such a restart.
        decoded.clear();
        failing.clear();
        dialogs.boxes.clear();
        links.Opened.clear();
        // The pointer position belongs to the process, not to the fixture. A previous test may
        // have left it on a title, which the first idle check would then treat as entered.
        QCursor::setPos(Away);
        // Exceptions the tracker passes to this callback go to the dialogs double, so a test can
        // look for them in dialogs.boxes.
        tracker = std::make_unique<THoverTracker>(*qApp, [this](const std::exception& e) {
            dialogs.ShowException(e.what());
        });
        // The services take the tracker and the links as plain pointers into this fixture, which
        // therefore has to outlive the form built from them.
        TTiriloServices services{midi, settings, screen, dialogs, tracker.get(), [] {}, timer, clock, priority,
                                 versePause, tempFiles, &links,
                                 [this](const std::string& name) {
                                     // The name is recorded before the decoding is tried, so
                                     // `decoded` counts attempts, including those that throw.
                                     decoded.push_back(name);
                                     // A name entered in `failing` gets its own function instead
                                     // of the real decoder. The count check comes first because
                                     // operator[] alone would insert an empty function for each
                                     // name asked.
                                     if (failing.count(name))
                                         return failing[name]();
                                     return DecodeResourcePicture(name);
                                 }};
        services.About = TAboutAddresses{"https://www.tirilo.test/", "hallo@tirilo.test", ""};
        // Replaces the print dialog: each request is counted, an empty printTo answers as a
        // cancelled dialog, and otherwise the printer is redirected to a PDF file. printTo is read
        // at the time of the call, so a test can change it between two clicks.
        services.AskPrinter = [this](QPrinter& printer, QWidget*) {
            ++printDialogs;
            if (printTo.isEmpty())
                return false; // cancelled
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printTo);
            return true;
        };
        form = std::make_unique<TTirilo>(std::move(services));
        // The form has to be shown and its pending events handled before widgets count as visible
        // and positions on the screen can be relied on. The check afterwards lets the tracker
        // start with the pointer off the page elements.
        form->show();
        QApplication::processEvents();
        tracker->CheckNow();
    }

    void TearDown() override
    {
        // The form goes first because it was given the tracker's bare pointer; the other order
        // would leave it holding a dangling one while it is destroyed.
        form.reset();
        tracker.reset();
    }

    TPages& Pages() { return form->Pages; }

    // Moves the pointer onto `w` (its centre) and runs the idle check.
    void PointAt(QWidget* w)
    {
        QCursor::setPos(w->mapToGlobal(w->rect().center()));
        tracker->CheckNow();
    }
    void PointAway()
    {
        QCursor::setPos(Away);
        tracker->CheckNow();
    }
    void ToContents()
    {
        // The page changes while the pointer stands still, so the check is needed for the tracker
        // to notice what now lies beneath it.
        form->Inhaltsverzeichnis();
        tracker->CheckNow();
    }
    static bool Highlighted(const QLabel* label)
    {
        // Bold type and red must both be there. Highlighted and AtRest are not opposites: a label
        // that lost only one of the two marks fails both, so a half-done reset is caught.
        return label->font().bold() && label->palette().color(QPalette::WindowText) == QColor(221, 0, 0);
    }
    static bool AtRest(const QLabel* label)
    {
        return !label->font().bold() && label->palette().color(QPalette::WindowText) == ToQColor(clText);
    }
    // What the info area shows: "about", "help" or the preview's picture key.
    std::string InfoArea()
    {
        // isVisible also depends on the parents, so the answer means something only while the
        // contents page is shown; on another page it would be "preview" even with a panel left
        // open. "preview" says that neither panel is visible, not which picture is there, so tests
        // compare Shown with Preview for that.
        if (Pages().Hinweis->isVisible())
            return "about";
        if (Pages().HilfePanel->isVisible())
            return "help";
        return "preview";
    }
    Strings Boxes() const
    {
        Strings texts;
        for (const auto& box : dialogs.boxes)
            texts.push_back(box.text);
        return texts;
    }
    // QImage's comparison takes the pixel format into account, so both this and Preview convert to
    // RGB32. Otherwise equal pictures could compare as different.
    static QImage Shown(const QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
    static QImage Preview(int song)
    {
        // Decodes directly instead of through the service lambda, so fetching the expected picture
        // adds nothing to `decoded`.
        return DecodeResourcePicture(SongPreviewName(song)).convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<THoverTracker> tracker;
    // Declared after the tracker so that it is destroyed before it, even if TearDown did not run.
    std::unique_ptr<TTirilo> form;
    Strings decoded;
    // Picture name to the function called in place of the decoder; it may return an image or
    // throw.
    std::map<std::string, std::function<QImage()>> failing;
    int printDialogs = 0;
    QString printTo; // the print dialog's PDF file; empty: the dialog is cancelled
};

TEST_F(PagesTest, EveryElementAtItsPlaceAndSize)
{
    struct Case {
        const TPageLayout& layout;
        const char* name;
        QRect place;
    } cases[] = {
        {Pages().Cover, "Titelbild", {3, 17, 780, 470}},
        {Pages().Cover, "LiederButton", {155, 506, 162, 48}},
        {Pages().Cover, "beendenButton", {472, 506, 162, 48}},
        {Pages().Contents, "Image2", {0, 0, 395, 470}},
        {Pages().Contents, "Image3", {395, 0, 395, 470}},
        {Pages().Contents, "Image5", {448, 24, 297, 281}},
        {Pages().Contents, "Image4", {472, 40, 250, 250}},
        {Pages().Contents, "zurueckButtoninhalt", {347, 490, 95, 48}},
        {Pages().Contents, "Image6", {32, 344, 49, 81}},
        {Pages().Contents, "Image7", {712, 336, 49, 65}},
        {Pages().Contents, "HilfePanel", {472, 40, 250, 250}},
        {Pages().Contents, "Hinweis", {472, 40, 250, 250}},
        {Pages().About, "Image8", {168, 16, 65, 49}},
        {Pages().Help, "Label11", {8, 148, 241, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.layout.Widget(c.name);
        // An unknown name has to end the test here, since the next lines dereference the widget.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->geometry(), c.place);
        // Label11 is a QLabel too but is left out of the picture check. Widgets that are no QLabel
        // give a null cast and are passed over.
        if (auto* picture = qobject_cast<QLabel*>(w); picture && std::string(c.name) != "Label11") {
            EXPECT_FALSE(picture->pixmap().isNull());
        }
    }
    // isHidden asks for the panel's own state. A test for not being visible would pass here
    // whatever that state is, because the cover is showing and the contents page is not.
    for (auto* panel : {Pages().Hinweis, Pages().HilfePanel})
        EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(Pages().MyLabelhp->geometry().width() >= 160);
    EXPECT_EQ(Pages().MyLabelhp->y(), 117);
    EXPECT_EQ(Pages().MyLabelemail->y(), 133);
    EXPECT_EQ(Shown(Pages().Image4), Preview(1)) << "starts with the preview of song 1";
    EXPECT_TRUE(decoded.empty()) << "the first preview is the page's own picture";
}

// Nothing of the contents page is cut at the page's edge, the open book is
// centred on the page, and the panels hide the whole preview, leaving no
// column of it showing beside them.
TEST_F(PagesTest, ContentsPicturesWholeBookCentredPanelsCoverThePreview)
{
    const QRect page(0, 0, PageWidth, PageHeight);
    for (const char* name : {"Image2", "Image3", "Image4", "Image5", "Image6", "Image7"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(page.contains(Pages().Contents.Widget(name)->geometry()));
    }
    // The union of the two halves runs from 0 to 789, as QRect::right() is left + width - 1 (395 +
    // 395 - 1). With a left margin of 0 the page's right() must be 789 too, which means a page 790
    // wide.
    const QRect book = Pages().Contents.Widget("Image2")->geometry() | Pages().Contents.Widget("Image3")->geometry();
    EXPECT_EQ(book.left() - page.left(), page.right() - book.right());
    const QRect preview = Pages().Contents.Widget("Image4")->geometry();
    for (QWidget* panel : {Pages().Hinweis, Pages().HilfePanel})
        EXPECT_EQ(panel->geometry(), preview) << panel->objectName().toStdString();
}

TEST_F(PagesTest, TitlesAreHoverLabelsOfTheCatalogue)
{
    // The loop uses one index for both lists, so a difference in length must stop the test before
    // it reads past the end.
    ASSERT_EQ(Pages().Titles.size(), Catalogue.size());
    for (std::size_t i = 0; i < Catalogue.size(); ++i) {
        const TCatalogueEntry& entry = Catalogue[i];
        TMyLabel* title = Pages().Titles[i];
        SCOPED_TRACE(entry.Number);
        EXPECT_EQ(title->Tag(), entry.Number);
        EXPECT_EQ(title->text().toStdString(), entry.Caption);
        EXPECT_EQ(title->geometry(), QRect(entry.Left, entry.Top, entry.Width, 20));
        EXPECT_EQ(title->alignment(), Qt::AlignCenter);
        EXPECT_EQ(title->font().pixelSize(), SongbookFont(-16).pixelSize());
        EXPECT_FALSE(title->autoFillBackground()) << "the page picture shows through";
        EXPECT_EQ(title->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(AtRest(title));
        // Bold under the pointer, the caption is still shown in full, centred where it was.
        form->mousedrueber(title);
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->width());
        // Compares twice the centres, which avoids halves. A title at 100 with width 101 gives
        // 301; widened to 106 at 97 it gives 300. That difference of 1 is half a pixel,
        // unavoidable when the width changes by an odd number.
        EXPECT_LE(std::abs(2 * title->x() + title->width() - (2 * entry.Left + entry.Width)), 1);
        form->mouserunter(title);
        // The exact rectangle must come back, or a title would drift a little with each visit of
        // the pointer.
        EXPECT_EQ(title->geometry(), QRect(entry.Left, entry.Top, entry.Width, 20));
    }
    // Titles are looked up by song number, not by position, and a number without a title gives
    // null.
    EXPECT_EQ(Pages().Title(7), nullptr);
}

TEST_F(PagesTest, StackingPicturesBehindLabelsPanelsInFront)
{
    ToContents();
    QWidget* page = Pages().Inhaltpanel;
    // childAt returns the topmost visible child. The point (480, 50) lies in both Image4 (from
    // 472, 40) and Image5 (from 448, 24), so it tells which is in front; (455, 30) on the next
    // line is on the frame alone.
    EXPECT_EQ(page->childAt(480, 50), Pages().Image4) << "preview in front of its frame";
    EXPECT_EQ(page->childAt(455, 30), Pages().Contents.Widget("Image5"));
    EXPECT_EQ(page->childAt(195, 56), Pages().Title(1)) << "titles in front of the book pages";
    EXPECT_EQ(page->childAt(597, 326), Pages().Title(16));
    EXPECT_EQ(page->childAt(394, 514), Pages().zurueckButtoninhalt);
    form->mousedrueber(Pages().MyLabel7);
    EXPECT_EQ(page->childAt(480, 50), Pages().Hinweis);
    // Image4 ends at column 721, so x = 720 probes its right edge. It is also clear of Image8,
    // which covers 640 to 704 here and would be returned instead of the panel.
    EXPECT_EQ(page->childAt(720, 60), Pages().Hinweis) << "the panel covers the preview";
}

TEST_F(PagesTest, CornerLabelsRightAlignedAt777EvenWhenBold)
{
    for (TMyLabel* label : {Pages().MyLabel7, Pages().MyLabel20}) {
        SCOPED_TRACE(label->text().toStdString());
        // x + width is the first column after the label. With that sum fixed, a label that grows
        // when bold has to move left by the same amount: 60 wide at 717 becomes, say, 66 wide at
        // 711.
        EXPECT_EQ(label->x() + label->width(), 777);
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), ToQColor(clPage));
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
        const int restWidth = label->width();
        form->mousedrueber(label);
        EXPECT_GT(label->width(), restWidth);
        EXPECT_EQ(label->x() + label->width(), 777);
        form->mouserunter(label);
        EXPECT_EQ(label->width(), restWidth);
    }
    EXPECT_EQ(Pages().MyLabel7->text(), "über Tirilo");
    EXPECT_EQ(Pages().MyLabel7->y(), 480);
    EXPECT_EQ(Pages().MyLabel20->text(), "Hilfe");
    EXPECT_EQ(Pages().MyLabel20->y(), 496);
}

TEST_F(PagesTest, ButtonsShowTheirHintsAndTheirOwnCursor)
{
    struct Case {
        TLumoMorphButton* button;
        const char* hint;
    } cases[] = {{Pages().LiederButton, "zu den Liedern"},
                 {Pages().beendenButton, "Liedenbuch schliessen"},
                 {Pages().zurueckButtoninhalt, "Zurück"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.button->toolTip().toStdString(), c.hint);
        // Qt reports BitmapCursor for a cursor made from a picture, which tells these buttons from
        // the labels with their pointing hand.
        EXPECT_EQ(c.button->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.button->MorphRate(), 250);
        EXPECT_FALSE(c.button->StretchToFit());
        EXPECT_FALSE(c.button->MorphPic1().Empty());
        EXPECT_FALSE(c.button->MorphPic2().Empty());
    }
}

TEST_F(PagesTest, CoverToContentsAndBackByTheButtons)
{
    QTest::mouseClick(Pages().LiederButton, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(Pages().Deckblatt->isHidden());
    EXPECT_TRUE(Pages().Inhaltpanel->isVisible());
    QTest::mouseClick(Pages().zurueckButtoninhalt, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(Pages().Inhaltpanel->isHidden());
    EXPECT_TRUE(Pages().Deckblatt->isVisible());
    EXPECT_TRUE(Pages().Lied1->isHidden());
}

TEST_F(PagesTest, FirstTitleEnteredDecodesItsPreviewEvenTitleOne)
{
    ToContents();
    PointAt(Pages().Title(1));
    // Song 1's picture is on the page from the start, but it was not loaded through the preview,
    // so the first visit still has to decode it. The key is 100 plus the song number.
    EXPECT_EQ(decoded, Strings{"101Bild"});
    EXPECT_EQ(form->Preview->SongNumber, 101);
    EXPECT_EQ(form->Preview->PreviewNumber, 101);
    EXPECT_TRUE(Highlighted(Pages().Title(1)));
    PointAway();
    PointAt(Pages().Title(1));
    EXPECT_EQ(decoded, Strings{"101Bild"}) << "back and forth over one title decodes nothing";
}

TEST_F(PagesTest, TitleAboutTitleAgainDecodesOnce)
{
    ToContents();
    PointAt(Pages().Title(5));
    EXPECT_EQ(Shown(Pages().Image4), Preview(5));
    PointAt(Pages().MyLabel7);
    EXPECT_EQ(InfoArea(), "about");
    // The label changes SongNumber but leaves the loaded picture alone. That is why going back to
    // title 5 needs only the panel hidden and no second decoding.
    EXPECT_EQ(form->Preview->SongNumber, 200);
    PointAt(Pages().Title(5));
    EXPECT_EQ(InfoArea(), "preview");
    EXPECT_EQ(Shown(Pages().Image4), Preview(5));
    EXPECT_EQ(decoded, Strings{"105Bild"});
    PointAt(Pages().Title(19));
    EXPECT_EQ(Shown(Pages().Image4), Preview(19));
    EXPECT_EQ(Pages().Image4->size(), QSize(250, 250));
    EXPECT_EQ(decoded, (Strings{"105Bild", "119Bild"}));
}

TEST_F(PagesTest, HelpReplacesAboutAndStaysAfterLeaving)
{
    ToContents();
    PointAt(Pages().MyLabel7);
    PointAway();
    EXPECT_EQ(InfoArea(), "about") << "leaving the label keeps its panel";
    PointAt(Pages().MyLabel20);
    EXPECT_EQ(InfoArea(), "help");
    EXPECT_TRUE(Pages().Hinweis->isHidden());
    PointAway();
    EXPECT_EQ(InfoArea(), "help");
    EXPECT_TRUE(AtRest(Pages().MyLabel20));
    PointAt(Pages().MyLabel7);
    EXPECT_EQ(InfoArea(), "about");
    EXPECT_TRUE(decoded.empty());
}

TEST_F(PagesTest, LinksLightUpKeepTheAboutPanelAndOpenTheirAddresses)
{
    ToContents();
    PointAt(Pages().MyLabel7);
    // The links lie on the about panel, so the pointer has to open it through MyLabel7 first, and
    // it must stay open while the pointer moves from one link to the other.
    for (TMyLabel* link : {Pages().MyLabelhp, Pages().MyLabelemail}) {
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_EQ(link->Tag(), 102);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        PointAt(link);
        EXPECT_TRUE(Highlighted(link));
        // 202 is the link's tag 102 plus 100, in line with 101 for title 1.
        EXPECT_EQ(form->Preview->SongNumber, 202);
        EXPECT_EQ(InfoArea(), "about");
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        EXPECT_EQ(InfoArea(), "about");
    }
    PointAway();
    EXPECT_TRUE(AtRest(Pages().MyLabelhp));
    EXPECT_TRUE(AtRest(Pages().MyLabelemail));
    EXPECT_EQ(links.Opened, (Strings{"https://www.tirilo.test/", "mailto:hallo@tirilo.test"}));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(decoded.empty());
}

TEST_F(PagesTest, ContentsAfterASongShowsWhatItShowedBefore)
{
    ToContents();
    PointAt(Pages().Title(3));
    QTest::mouseClick(Pages().Title(3), Qt::LeftButton, {}, QPoint(150, 10));
    // The click replaced the page under a pointer that did not move; this check is what lets the
    // title be left and lose its highlight.
    tracker->CheckNow();
    EXPECT_TRUE(Pages().Lied1->isVisible());
    EXPECT_TRUE(AtRest(Pages().Title(3))) << "the page went from under the pointer";
    form->zurueckinhalt(nullptr);
    tracker->CheckNow();
    EXPECT_EQ(InfoArea(), "preview");
    EXPECT_EQ(Shown(Pages().Image4), Preview(3));

    // A panel shown when the song was opened (a title clicked without the
    // pointer passing a title) is shown again.
    PointAt(Pages().MyLabel20);
    PointAway();
    // Calling Liedstart directly opens song 12 without the pointer entering its title, so the help
    // panel is still the last thing shown and no preview of song 12 is decoded.
    form->Liedstart(Pages().Title(12));
    tracker->CheckNow();
    form->zurueckinhalt(nullptr);
    EXPECT_EQ(InfoArea(), "help");
    EXPECT_EQ(decoded, Strings{"103Bild"});
}

TEST_F(PagesTest, ATitleNeverStaysBoldAfterThePointerLeftIt)
{
    ToContents();
    PointAt(Pages().Title(1));
    // Goes from one title straight to the next, with no check in between on free ground, so
    // leaving the first and entering the second fall into the same check.
    PointAt(Pages().Title(2));
    EXPECT_TRUE(AtRest(Pages().Title(1)));
    EXPECT_TRUE(Highlighted(Pages().Title(2)));
    PointAt(Pages().Title(19));
    PointAway();
    for (TMyLabel* title : Pages().Titles)
        EXPECT_TRUE(AtRest(title)) << title->Tag();
    // The page going to the cover under the pointer counts as leaving.
    PointAt(Pages().Title(8));
    form->Deckblattaufrufen();
    tracker->CheckNow();
    EXPECT_TRUE(AtRest(Pages().Title(8)));
}

TEST_F(PagesTest, BrokenPreviewIsShownOnceAndLeavesTheInfoArea)
{
    // `box` is only the beginning of the expected message, since the JPEG text continues with
    // details after the "#".
    struct Case {
        const char* name;
        std::function<QImage()> decode;
        std::string box;
    } cases[] = {
        {"missing", [] { return DecodeResourcePicture("105BildFehlt"); }, "Ressource 105BildFehlt nicht gefunden."},
        {"not a JPEG", [] { return DecodeJpeg(QByteArray("\xFF\xD8 not a picture", 18)); }, "JPEG-Fehler #"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a form that has not tried picture 105 yet. The failing entry is set
        // after SetUp, which would clear it.
        TearDown();
        SetUp();
        failing["105Bild"] = c.decode;
        ToContents();
        PointAt(Pages().Title(2));
        PointAt(Pages().MyLabel7);
        // The cache key identifies the pixmap's contents, so an unchanged key shows that the
        // failed decoding did not replace the picture, not even by an equal one.
        const qint64 before = Pages().Image4->pixmap().cacheKey();
        PointAt(Pages().Title(5));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text.substr(0, c.box.size()), c.box);
        EXPECT_EQ(InfoArea(), "about") << "the panels stay as they were";
        EXPECT_EQ(Pages().Image4->pixmap().cacheKey(), before);
        // The number is already 105 although the decoding failed. The later visit to title 5
        // therefore counts as the same preview: no new attempt and no second box, but the panel
        // gives way to the picture of song 2, the last one that loaded.
        EXPECT_EQ(form->Preview->PreviewNumber, 105);
        EXPECT_TRUE(Highlighted(Pages().Title(5)));
        PointAway();
        EXPECT_TRUE(AtRest(Pages().Title(5)));
        PointAt(Pages().Title(5));
        EXPECT_EQ(decoded, (Strings{"102Bild", "105Bild"})) << "no second try";
        EXPECT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(InfoArea(), "preview");
        EXPECT_EQ(Shown(Pages().Image4), Preview(2));
    }
}

} // namespace

TEST_F(PagesTest, ParentsPrintFromTheirPlaceEachSongInItsChosenKeyAndTempo)
{
    ToContents();
    // Nothing of printing on the pages the children use: only in the parents' place.
    TParentsPlace& place = *form->ParentsPlace;
    // The pages are searched with their descendants, so a printing button may turn up below one of
    // them; it is accepted only inside the place's card.
    for (QWidget* page : {Pages().Deckblatt, Pages().Inhaltpanel, Pages().Lied1}) {
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->text().contains("drucken")) {
                EXPECT_TRUE(place.Card->isAncestorOf(button)) << button->text().toStdString();
            }
        }
    }

    // Opened by a click, past the sum, for the title the preview shows.
    PointAt(Pages().Title(19));
    PointAt(Pages().MyLabel21);
    QTest::mouseClick(Pages().MyLabel21, Qt::LeftButton, {}, Pages().MyLabel21->rect().center());
    ASSERT_TRUE(place.IsOpen());
    // The two numbers differ from run to run, so the answer is worked out from the sum now being
    // asked.
    place.Answer(QString::number(place.Sum().first + place.Sum().second));
    ASSERT_TRUE(place.FormShown());
    EXPECT_EQ(place.SongChooser->currentText(), "Weißt du, wieviel Sternlein stehen");
    QPushButton* sheet = place.PrintSheet;
    QPushButton* book = place.PrintSongbook;
    EXPECT_EQ(sheet->text(), "Liedblatt drucken …");
    EXPECT_EQ(book->text(), "Liederheft drucken …");

    // Song 19 (F major, 130 a minute) three semitones down and at 80 %.
    auto click = [](QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    for (int i = 0; i < 3; ++i)
        click(place.Key->Less);
    for (int i = 0; i < 2; ++i)
        click(place.Tempo->Less);
    // Three presses on Less give -3 semitones; two steps of 10 take the tempo from 100 to 80 %.
    ASSERT_EQ(form->SongSettings.For(19), (TPlaybackSettings{.Key = -3, .TempoPercent = 80}));

    QTemporaryDir dir;
    // printTo is still empty, so the dialog counts one request and reports a cancel. The empty
    // directory shows that nothing was written.
    click(sheet);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "cancelled";

    for (auto [link, name] : {std::pair{sheet, "blatt.pdf"}, std::pair{book, "heft.pdf"}}) {
        printTo = dir.filePath(name);
        click(link);
        QFile pdf(printTo);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << name;
    }
    // One cancelled request and two that printed.
    EXPECT_EQ(printDialogs, 3);
    EXPECT_TRUE(place.FormShown()) << "printing keeps the place";
    EXPECT_GT(QFile(dir.filePath("heft.pdf")).size(), 10 * QFile(dir.filePath("blatt.pdf")).size())
        << "the songbook holds every song";
    // googletest evaluates the streamed message only when the expectation fails, and then there is
    // at least one box, so front() is not called on an empty list.
    EXPECT_TRUE(dialogs.boxes.empty()) << Boxes().front();

    // The checks above need no outside tool. Only the text of the PDFs depends on pdftotext, so
    // the test is skipped from here on where it is missing.
    const std::optional<QString> sheetText = PdfText(dir.filePath("blatt.pdf"));
    if (!sheetText)
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    // F major three semitones down is D major, and 80 % of 130 quarter notes a minute is 104.
    const QString chosen = "in D-Dur · 3/4-Takt · Viertel = 104";
    EXPECT_TRUE(sheetText->contains("Weißt du, wieviel Sternlein stehen")) << sheetText->toStdString();
    EXPECT_TRUE(sheetText->contains(chosen)) << sheetText->toStdString();
    EXPECT_FALSE(sheetText->contains("Backe backe Kuchen")) << "one song's sheet";
    // If this second conversion fails, the empty text makes the next expectation fail instead of
    // the test crashing on a missing value.
    const QString songbook = PdfText(dir.filePath("heft.pdf")).value_or("");
    EXPECT_TRUE(songbook.contains(chosen));
    EXPECT_FALSE(songbook.contains("in F-Dur · 3/4-Takt · Viertel = 130")) << "song 19 in its own key";
    EXPECT_TRUE(songbook.contains("in C-Dur · 4/4-Takt · Viertel = 150")) << "song 1 as it is written";
}

} // namespace tirilo

namespace tirilo {

// The pointer goes straight from "Für Eltern" to each control of the place,
// over the titles and the other links beneath it, and uses it: the place
// stays, keeps its song, and nothing beneath lights up or shows its panel.
TEST_F(PagesTest, ThePointerGoesStraightFromTheLinkToEachControlOfThePlace)
{
    ToContents();
    PointAt(Pages().Title(3));
    TParentsPlace& place = *form->ParentsPlace;
    // Without the sum the click opens the form at once, which the assertion below relies on.
    form->SongSettings.SetAskSum(false);
    QTest::mouseClick(Pages().MyLabel21, Qt::LeftButton, {}, Pages().MyLabel21->rect().center());
    ASSERT_TRUE(place.FormShown());
    const int preview = form->Preview->PreviewNumber;
    std::vector<QWidget*> controls;
    for (QAbstractButton* button : place.Card->findChildren<QAbstractButton*>())
        if (button != place.CloseButton)
            controls.push_back(button);
    controls.push_back(place.CloseButton); // last: it closes
    // Guards against a search that finds too little, with which the loop would pass having tested
    // next to nothing.
    ASSERT_GE(controls.size(), 13u);
    const QPoint from = Pages().MyLabel21->mapToGlobal(Pages().MyLabel21->rect().center());
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString() + " " + control->accessibleName().toStdString());
        // Each route starts at the link again, and the check there makes the tracker take this
        // jump as a move of its own instead of joining it to the last control.
        QCursor::setPos(from);
        tracker->CheckNow();
        const QPoint to = control->mapToGlobal(control->rect().center());
        for (int step = 1; step <= 40; ++step) {
            // Multiplying before dividing by 40 spreads the steps evenly and lands exactly on `to`
            // at step 40. For a control 200 pixels away the pointer advances 5 pixels at a time,
            // so it is checked over whatever lies between.
            QCursor::setPos(from + (to - from) * step / 40);
            tracker->CheckNow();
            ASSERT_TRUE(place.FormShown());
            ASSERT_EQ(place.Song(), 3);
            for (QLabel* title : Pages().Titles)
                ASSERT_TRUE(AtRest(title)) << title->text().toStdString();
            ASSERT_EQ(InfoArea(), "preview");
        }
        // A disabled control is still approached, since the path must not disturb the place, but
        // it is not clicked.
        if (control->isEnabled())
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        if (control != place.CloseButton) {
            EXPECT_TRUE(place.FormShown());
            EXPECT_EQ(place.Song(), 3);
        }
    }
    EXPECT_FALSE(place.IsOpen());
    EXPECT_EQ(form->Preview->PreviewNumber, preview) << "no preview switched";
    // The sheet and songbook buttons are among the controls clicked, one request each. printTo is
    // empty in this test, so both are cancelled and no file is made.
    EXPECT_EQ(printDialogs, 2);
}

} // namespace tirilo
