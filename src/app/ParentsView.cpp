/*
 * Draws what grown-ups see over the song book: a short notice, the quiet markers, and a place of
 * two cards on a darkening veil. TParentsPlace creates its widgets once in Build; Open then lists
 * the songs and shows either the sum or, through ShowForm, the settings. Changes of settings go to
 * TParentsControls, and Refresh reads the values back into the widgets, with filling_ set so that
 * this is not taken for a click. Measures are kept in page pixels: Rescale multiplies them by the
 * scale and ends in Place, which sizes and centres the cards. It has to run again after widgets
 * are added, which Open sees to.
 */
#include "ParentsView.h"

#include "app/PageScaler.h"
#include "app/Pages.h"
#include "app/ParentsControls.h"
#include "controls/Color.h"
#include "library/Library.h"
#include "media/Fonts.h"
#include "system/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRect>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

// Negative as SongbookFont takes it here; ScaledFont gets the same height as a positive number,
// hence the minus signs in Show.
constexpr int NoticeFontHeight = -22;
constexpr int NoticePadding = 14; // pixels around the text
constexpr int NoticeFrame = 2;    // pixels
constexpr int MarkersFontHeight = -11;
constexpr int MarkersPadding = 3; // pixels around the text
// The pictures of the song page as the notice and the markers lie over them.
constexpr int PictureLeft = 5, PictureTop = 4, PictureWidth = 780;
// The parents' place: its text, at least the size of the help panel's (11),
// its heading, the room around and between its rows, all in page pixels.
constexpr int PlaceFontHeight = 15;
// Positive, unlike the notice's and the markers' heights: Rescale puts the minus before it for
// SongbookFont.
constexpr int HeadingFontHeight = 20;
constexpr int CardMargin = 14;
constexpr int RowSpacing = 6;
constexpr int ColumnGap = 28;
constexpr int CardFrame = 2;
// The sum's numbers lie from SumLeast to SumLeast + SumSpread − 1.
constexpr int SumLeast = 4, SumSpread = 6;
// The widest values a stepper shows, so that every stepper's box is alike
// and holds each of them.
constexpr const char* WidestValues[] = {"7 Halbtöne tiefer", "genau mit dem Ton", "+500 ms später"};

void StyleText(QLabel& label, int height, bool bold, TColor color)
{
    label.setFont(SongbookFont(height, bold));
    // Plain text, so that a "<" or "&" in a label's text is shown as it stands and not read as
    // markup.
    label.setTextFormat(Qt::PlainText);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    // The page colour shows only on labels that fill their background, as the notice and the
    // markers do.
    palette.setColor(QPalette::Window, ToQColor(clPage));
    label.setPalette(palette);
}

std::string Trimmed(std::string title)
{
    const auto first = title.find_first_not_of(' ');
    const auto last = title.find_last_not_of(' ');
    // A title of blanks only has no first character to keep and gives "". For "  Alle " first is 2
    // and last is 5, so 4 characters are taken.
    return first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
}

} // namespace

// The form owns the label, while the timer is a member and ends with this object, so its callback
// cannot outlive the notice it hides. The look set here is for scale 1; Show sets the scaled sizes
// anew.
TNotice::TNotice(QWidget* form) : Label(new QLabel(form))
{
    Label->setObjectName("Hinweisblase");
    StyleText(*Label, NoticeFontHeight, true, clText);
    Label->setAlignment(Qt::AlignCenter);
    Label->setAutoFillBackground(true);
    Label->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label->setLineWidth(NoticeFrame);
    Label->setMargin(NoticePadding);
    Label->hide();
    timer_.setSingleShot(true);
    timer_.setInterval(ShowMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Expire(); });
}

void TNotice::Show(const std::string& text, const QRect& picture, double scale)
{
    Label->setFont(ScaledFont(Label->font(), -NoticeFontHeight, scale, *Label));
    // At least one pixel, so the frame does not vanish on a small page: 2 at scale 0.2 would round
    // to 0.
    Label->setLineWidth(std::max(1, int(std::lround(NoticeFrame * scale))));
    Label->setMargin(int(std::lround(NoticePadding * scale)));
    Label->setText(QString::fromStdString(text));
    // Font, frame, margin and text must all be set by now, since the label's size follows from
    // them and the centring below uses that size.
    Label->adjustSize();
    const QSize size = Label->size();
    Label->move(picture.left() + (picture.width() - size.width()) / 2,
                picture.top() + (picture.height() - size.height()) / 2);
    Label->raise();
    Label->show();
    // Starting a running timer begins its time anew, so a notice that replaces another stays for
    // the full ShowMs.
    timer_.start();
}

void TNotice::Expire()
{
    // Stops the timer as well, so that Expire can also be called before the time is up.
    timer_.stop();
    Label->hide();
}

QLabel* MakeMarkers(QWidget* page)
{
    auto* markers = new QLabel(page);
    markers->setObjectName("Markierungen");
    StyleText(*markers, MarkersFontHeight, false, clText);
    markers->setAutoFillBackground(true);
    markers->setMargin(MarkersPadding);
    markers->hide();
    return markers;
}

void ShowMarkers(QLabel& markers, const std::string& text, double scale)
{
    markers.setFont(ScaledFont(markers.font(), -MarkersFontHeight, scale, markers));
    markers.setMargin(int(std::lround(MarkersPadding * scale)));
    markers.setText(QString::fromStdString(text));
    markers.adjustSize();
    // The right edge is fixed and the label grows to the left: at scale 1 it ends at 785, so a 100
    // pixel wide label starts at 685. The width is right only after adjustSize.
    markers.move(int(std::lround((PictureLeft + PictureWidth) * scale)) - markers.width(),
                 int(std::lround(PictureTop * scale)));
    // An empty text takes the whole label away, which would otherwise stay as a small filled box
    // of its margins.
    markers.setVisible(!text.empty());
    markers.raise();
}

namespace {

// Lies over the page and darkens it a little; a press beside the cards on
// it (a press on a card's own background comes here too) closes the place.
class TVeil : public QWidget {
public:
    TVeil(QWidget* page, std::function<void(QPoint)> pressed) : QWidget(page), pressed_(std::move(pressed))
    {
        setObjectName("ElternSchleier");
        // Keeps mouse events from passing on to the page, the veil's parent, so nothing beneath
        // reacts while the place is open.
        setAttribute(Qt::WA_NoMousePropagation);
        setMouseTracking(true);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // An alpha of 70 out of 255 covers about 27 percent, so the page stays recognisable.
        painter.fillRect(rect(), QColor(40, 30, 0, 70));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // The point is in the veil's own coordinates, the same ones the cards' geometry uses,
        // since they are its children.
        pressed_(event->position().toPoint());
    }

private:
    std::function<void(QPoint)> pressed_;
};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The look of the place's buttons, boxes and list at the pages' scale:
// the songbook's colours on white, a frame that shows the keyboard's focus.
QString PlaceStyle(double scale)
{
    // Never below one pixel, so that borders stay visible at small scales.
    const auto px = [scale](double n) { return QString::number(std::max(1L, std::lround(n * scale))) + "px"; };
    const QString text = ToQColor(clText).name(), page = ToQColor(clPage).name();
    // The first arg call fills %1 to %9 in one go, the second the place left over, %10. The two
    // names after QFrame# are object names set in Build; a card renamed there would lose its
    // background and frame.
    return QString("QPushButton { color: %1; background: white; border: %2 solid %1; border-radius: %3;"
                   " padding: %4 %5; }"
                   "QPushButton:hover { background: %6; }"
                   "QPushButton:focus { border: %7 solid %8; }"
                   "QPushButton:disabled { color: #9a9a9a; border-color: #b8b8b8; }"
                   "QCheckBox, QLabel { color: %1; }"
                   "QCheckBox::indicator { width: %10; height: %10; }"
                   "QCheckBox:focus { border-bottom: %2 solid %8; }"
                   "QLineEdit { color: %1; background: white; border: %2 solid %1; padding: %4; }"
                   "QFrame#ElternKarte, QFrame#ElternFrage { background: %9; border: %7 solid %1;"
                   " border-radius: %3; }")
        .arg(text, px(1), px(6), px(3), px(10), "#fff6c8", px(2), ToQColor(clHighlight).name(), page)
        .arg(px(16));
}

} // namespace

// A stepper keeps no number of its own: a click only calls step with the direction, and the owner
// then brings the new text with Show and the new number with SetNumber. Both buttons hold their
// own copy of step.
TStepper::TStepper(QWidget* parent, const QString& setting, const QString& less, const QString& more,
                   std::function<void(bool up)> step)
    : QWidget(parent), Less(new QPushButton("−", this)), Value(new QLabel(this)), More(new QPushButton("+", this)),
      setting_(setting)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Less);
    row->addWidget(Value);
    row->addWidget(More);
    Value->setAlignment(Qt::AlignCenter);
    Value->setTextFormat(Qt::PlainText);
    QPalette palette = Value->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clHighlight));
    Value->setPalette(palette);
    // The signs "−" and "+" say little when read aloud, so each button is named by setting and
    // direction, such as "Tonart tiefer".
    Less->setAccessibleName(setting + " " + less);
    More->setAccessibleName(setting + " " + more);
    QObject::connect(Less, &QPushButton::clicked, [step] { step(false); });
    QObject::connect(More, &QPushButton::clicked, [step] { step(true); });
    InstallAccessibleControls();
    setAccessibleName(setting);
    accessible_.Role = TAccessibleRole::SpinButton;
    // A step asked for by assistive technology goes through the button's click. It takes the same
    // path as the mouse, and a button disabled at an end ignores it.
    accessible_.Step = [this](int up) { (up > 0 ? More : Less)->click(); };
}

void TStepper::SetNumber(int value, int minimum, int maximum)
{
    accessible_.Value = [value] { return value; };
    accessible_.Minimum = minimum;
    accessible_.Maximum = maximum;
    // Comes last, so that whoever is told of the change reads the new value and limits.
    AccessibleStateChanged(this);
}

void TStepper::Show(const QString& text, bool canLess, bool canMore)
{
    Value->setText(text);
    Value->setAccessibleName(setting_ + ": " + text);
    Less->setEnabled(canLess);
    More->setEnabled(canMore);
}

void TStepper::SetValueWidth(int width)
{
    Value->setFixedWidth(width);
}

TParentsPlace::TParentsPlace(QWidget* page, TParentsControls& controls, TParentsPlaceServices services)
    : controls_(controls), services_(std::move(services))
{
    // The replacement gives 0 to bound − 1, and a service handed in must do the same, or NewSum
    // would leave its range. Build has to come before Rescale, which reads the widgets.
    if (!services_.Random)
        services_.Random = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
    Build(page);
    Rescale(1.0);
}

TParentsPlace::~TParentsPlace() = default;

QFrame* TParentsPlace::MakeCard(QWidget* parent, const char* name)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    return card;
}

void TParentsPlace::Build(QWidget* page)
{
    Veil = new TVeil(page, [this](QPoint at) {
        // Only one card is shown at a time. A press inside its rectangle, even on bare background,
        // leaves the place open; one beside it closes.
        const QFrame* shown = GateCard->isVisible() ? GateCard : Card;
        if (!shown->geometry().contains(at))
            Close();
    });

    auto name = [this](QWidget* parent, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), parent);
        names_.push_back(label);
        return label;
    };
    auto button = [](QWidget* parent, const char* object, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(object);
        b->setAccessibleName(QString::fromUtf8(text));
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    auto heading = [](QWidget* parent, const char* object, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), parent);
        label->setObjectName(object);
        return label;
    };

    // The sum first.
    GateCard = MakeCard(Veil, "ElternFrage");
    {
        auto* column = new QVBoxLayout(GateCard);
        auto* top = new QHBoxLayout;
        top->addWidget(heading(GateCard, "ElternFrageTitel", "Für Eltern"));
        top->addStretch();
        auto* close = button(GateCard, "ElternFrageSchliessen", "✕ schließen");
        close->setAccessibleName("Für Eltern schließen");
        QObject::connect(close, &QPushButton::clicked, [this] { Close(); });
        top->addWidget(close);
        column->addLayout(top);
        column->addWidget(new QLabel("Bitte rechnen Sie kurz, damit nur Erwachsene hierher kommen:", GateCard));
        auto* sum = new QHBoxLayout;
        GateQuestion = new QLabel(GateCard);
        GateQuestion->setObjectName("ElternAufgabe");
        GateAnswer = new QLineEdit(GateCard);
        GateAnswer->setObjectName("ElternAntwort");
        // Two digits are enough: the sums run from 4 + 4 = 8 to 9 + 9 = 18.
        GateAnswer->setValidator(new QIntValidator(0, 99, GateAnswer));
        GateAnswer->setMaxLength(2);
        GateQuestion->setBuddy(GateAnswer);
        GateGo = button(GateCard, "ElternWeiter", "Weiter");
        sum->addWidget(GateQuestion);
        sum->addWidget(GateAnswer);
        sum->addWidget(GateGo);
        sum->addStretch();
        column->addLayout(sum);
        GateSaid = new QLabel(GateCard);
        GateSaid->setObjectName("ElternFrageAntwort");
        GateSaid->hide();
        column->addWidget(GateSaid);
        QObject::connect(GateGo, &QPushButton::clicked, [this] { Answer(GateAnswer->text()); });
        // With a validator set, Qt sends returnPressed only for acceptable input, so Enter in an
        // empty box does nothing. The button passes the empty text on, and Answer counts it as
        // wrong.
        QObject::connect(GateAnswer, &QLineEdit::returnPressed, [this] { Answer(GateAnswer->text()); });
    }

    Card = MakeCard(Veil, "ElternKarte");
    auto* column = column_ = new QVBoxLayout(Card);
    auto* top = new QHBoxLayout;
    Heading = heading(Card, "ElternTitel", "Für Eltern");
    top->addWidget(Heading);
    top->addStretch();
    CloseButton = button(Card, "ElternSchliessen", "✕ schließen");
    CloseButton->setAccessibleName("Für Eltern schließen");
    QObject::connect(CloseButton, &QPushButton::clicked, [this] { Close(); });
    top->addWidget(CloseButton);
    column->addLayout(top);

    // Left the song's settings, right those of every song; further
    // sections go below them.
    auto* sections = new QHBoxLayout;
    auto* song = new QGridLayout;
    auto* all = new QGridLayout;
    sections->addLayout(song);
    sections->addLayout(all);
    // Must stay the second item of the column, right after the heading row: Rescale fetches it
    // with itemAt(1) to set the gap between the two halves.
    column->addLayout(sections);
    auto section = [&](QGridLayout* grid, const char* object, const char* text) {
        // An empty grid already counts one row, so the heading lands in row 1 and each later row
        // goes below the last one.
        grid->addWidget(heading(Card, object, text), grid->rowCount(), 0, 1, 2);
    };
    section(song, "ElternDiesesLied", "Dieses Lied");
    section(all, "ElternAlleLieder", "Alle Lieder");
    auto row = [&](QGridLayout* grid, QLabel* label, QWidget* value) {
        const int at = grid->rowCount();
        // Without a label the value stands alone in the second column, as the Kinderstimme button
        // does under the range.
        if (label) {
            label->setBuddy(value);
            grid->addWidget(label, at, 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->addWidget(value, at, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };

    SongChooser = new QComboBox(Card);
    SongChooser->setObjectName("ElternLied");
    SongChooser->setAccessibleName("Lied");
    ListSongs();
    // Qt sends activated only when the user chooses, not when ListSongs or Refresh sets the index,
    // so no filling_ test is needed here. The item's data is the id as text, from which the song
    // id is made again.
    QObject::connect(SongChooser, &QComboBox::activated, [this](int index) {
        ChooseSong(TSongId(SongChooser->itemData(index).toString().toStdString()));
    });
    row(song, name(Card, "Lied"), SongChooser);
    // The step is not limited here: Change clamps the settings, and Refresh disables the button at
    // the end of the range.
    Key = new TStepper(Card, "Tonart", "tiefer", "höher",
                       [this](bool up) { ChangeSong([up](TPlaybackSettings& s) { s.Key += up ? 1 : -1; }); });
    Key->setObjectName("ElternTonart");
    row(song, name(Card, "Tonart"), Key);
    auto* range = new QWidget(Card);
    auto* rangeRow = new QHBoxLayout(range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    Range = new QLabel(range);
    Range->setObjectName("ElternTonumfang");
    ChildVoice = button(range, "ElternKinderstimme", "Kinderstimme");
    ChildVoice->setAccessibleName("Kinderstimme: die Tonart für Kinderstimmen");
    QObject::connect(ChildVoice, &QPushButton::clicked, [this] {
        const auto melody = services_.MelodyRange ? services_.MelodyRange(song_) : std::nullopt;
        // ChildrenKey gives the key itself and not a step, so it replaces the present key whatever
        // that is.
        if (melody)
            ChangeSong([key = ChildrenKey(*melody)](TPlaybackSettings& s) { s.Key = key; });
    });
    rangeRow->addWidget(Range);
    rangeRow->addStretch();
    row(song, name(Card, "Tonumfang"), range);
    row(song, nullptr, ChildVoice);
    Tempo = new TStepper(Card, "Tempo", "langsamer", "schneller", [this](bool up) {
        ChangeSong([up](TPlaybackSettings& s) {
            s.TempoPercent += up ? TPlaybackSettings::TempoStep : -TPlaybackSettings::TempoStep;
        });
    });
    Tempo->setObjectName("ElternTempo");
    row(song, name(Card, "Tempo"), Tempo);
    Melody = new QCheckBox("spielt mit", Card);
    Melody->setObjectName("ElternMelodie");
    Melody->setAccessibleName("Melodie spielt mit");
    QObject::connect(Melody, &QCheckBox::toggled, [this](bool on) {
        // Unlike activated, toggled also comes from setChecked. Without the test, Refresh would
        // send the values it has just read back as changes by the user.
        if (!filling_)
            ChangeSong([on](TPlaybackSettings& s) { s.Melody = on; });
    });
    row(song, name(Card, "Melodie"), Melody);
    Repeat = new QCheckBox("am Ende von vorn", Card);
    Repeat->setObjectName("ElternNochEinmal");
    Repeat->setAccessibleName("Noch einmal: am Ende von vorn");
    QObject::connect(Repeat, &QCheckBox::toggled, [this](bool on) {
        if (!filling_)
            ChangeSong([on](TPlaybackSettings& s) { s.Repeat = on; });
    });
    row(song, name(Card, "Noch einmal"), Repeat);
    // The empty row after the last one takes up spare height, so the rows stay together at the top
    // when the other half is taller.
    song->setRowStretch(song->rowCount(), 1);

    Device = new QLabel(Card);
    Device->setObjectName("ElternGeraet");
    Device->setTextFormat(Qt::PlainText);
    row(all, name(Card, "Gerät"), Device);
    Volume = new TStepper(Card, "Lautstärke", "leiser", "lauter", [this](bool up) {
        // The false keeps the notice over the picture away, since the stepper itself shows the new
        // volume; the wait below does the same.
        controls_.StepVolume(up, false);
    });
    Volume->setObjectName("ElternLautstaerke");
    row(all, name(Card, "Lautstärke"), Volume);
    // How much longer the red syllable waits for this device's sound.
    Offset = new TStepper(Card, "Rote Silbe", "früher", "später", [this](bool later) {
        controls_.StepOffset(later, false);
    });
    Offset->setObjectName("ElternSilbe");
    row(all, name(Card, "Rote Silbe"), Offset);
    Gate = new QCheckBox("vor dem Öffnen", Card);
    Gate->setObjectName("ElternRechenaufgabe");
    Gate->setAccessibleName("Rechenaufgabe vor dem Öffnen");
    QObject::connect(Gate, &QCheckBox::toggled, [this](bool on) {
        if (!filling_)
            controls_.SetAskSum(on);
    });
    row(all, name(Card, "Rechenaufgabe"), Gate);
    all->setRowStretch(all->rowCount(), 1);

    // Paper and setting back, apart from the rest.
    auto* line = line_ = new QFrame(Card);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName("ElternTrennlinie");
    column->addWidget(line);
    auto* actions = actions_ = new QHBoxLayout;
    PrintSheet = button(Card, "ElternLiedblatt", "Liedblatt drucken …");
    PrintSongbook = button(Card, "ElternLiederheft", "Liederheft drucken …");
    ResetAll = button(Card, "ElternZuruecksetzen", "Alle Lieder zurücksetzen …");
    QObject::connect(PrintSheet, &QPushButton::clicked, [this] {
        if (services_.Printing.Sheet)
            services_.Printing.Sheet(song_);
    });
    QObject::connect(PrintSongbook, &QPushButton::clicked, [this] {
        if (services_.Printing.Songbook)
            services_.Printing.Songbook();
    });
    QObject::connect(ResetAll, &QPushButton::clicked, [this] { AskResetAll(); });
    actions->addWidget(PrintSheet);
    actions->addWidget(PrintSongbook);
    OwnSongs = nullptr;
    // The button exists only when the service was given at construction, which is why its click
    // can call the service without a test. OwnSongs stays null otherwise.
    if (services_.OwnSongs) {
        OwnSongs = button(Card, "ElternMeineLieder", "Meine Lieder …");
        OwnSongs->setAccessibleName("Meine Lieder: hinzufügen, umbenennen, löschen");
        QObject::connect(OwnSongs, &QPushButton::clicked, [this] { services_.OwnSongs(); });
        actions->addWidget(OwnSongs);
    }
    actions->addStretch();
    actions->addWidget(ResetAll);
    column->addLayout(actions);
    Said = new QLabel(Card);
    Said->setObjectName("ElternGesagt");
    Said->hide();
    column->addWidget(Said);

    // Children appear together with their parent unless hidden themselves, so without these two
    // lines opening the veil would show both cards at once.
    GateCard->hide();
    Card->hide();
}

void TParentsPlace::ListSongs()
{
    // The old value is kept and put back at the end, so a call made while the form is being filled
    // does not end that state too early.
    const bool filling = std::exchange(filling_, true);
    SongChooser->clear();
    if (services_.Library) {
        for (const TBook* book : {&services_.Library->BuiltInBook(), &services_.Library->OwnBook()})
            for (const TSong& song : book->Songs)
                SongChooser->addItem(Q(Trimmed(song.Title)), Q(song.Id.Text()));
    } else {
        for (const TCatalogueEntry& entry : Catalogue)
            SongChooser->addItem(Q(Trimmed(std::string(entry.Caption))), Q(TSongId(entry.Number).Text()));
    }
    filling_ = filling;
}

bool TParentsPlace::Known(const TSongId& song) const
{
    if (services_.Library)
        return services_.Library->Find(song) != nullptr;
    // Without a library only catalogue songs count; an id that has no built-in number is unknown.
    return song.BuiltInNumber() && FindCatalogueEntry(*song.BuiltInNumber());
}

bool TParentsPlace::GateOn() const
{
    // A fixed setting wins over the remembered one, which is then not even read.
    return services_.FixedGate ? *services_.FixedGate : controls_.AskSum();
}

void TParentsPlace::Open(const TSongId& song)
{
    // The keyboard comes back where it was when the place closes.
    if (!IsOpen())
        focusBefore_ = QApplication::focusWidget();
    // The own book may have changed since the place was last open, and
    // sections may have been added: their texts take the place's look.
    ListSongs();
    Rescale(scale_);
    // An unknown song leaves the one chosen before, so the form always has a song to ask the
    // settings of.
    if (Known(song))
        song_ = song;
    Said->hide();
    Veil->show();
    Veil->raise();
    if (GateOn()) {
        Card->hide();
        GateCard->show();
        GateSaid->clear();
        GateSaid->hide();
        NewSum();
        Place();
        GateAnswer->setFocus(Qt::OtherFocusReason);
        // The settings stay hidden here; a right answer shows them through ShowForm.
        return;
    }
    ShowForm();
}

void TParentsPlace::ShowForm()
{
    GateCard->hide();
    Card->show();
    Refresh();
    // Placed only after Refresh, because the new texts can change the size the card asks for.
    Place();
    SongChooser->setFocus(Qt::OtherFocusReason);
}

void TParentsPlace::NewSum()
{
    // Random(6) gives 0 to 5, so draws of 2 and 5 make "6 + 9 =", answered by 15. The braces also
    // fix the order of the draws: the left number comes first.
    sum_ = {SumLeast + services_.Random(SumSpread), SumLeast + services_.Random(SumSpread)};
    GateQuestion->setText(QString("%1 + %2 =").arg(sum_.first).arg(sum_.second));
    GateAnswer->clear();
}

void TParentsPlace::Answer(const QString& answer)
{
    bool number = false;
    // An empty or unreadable text leaves number false and counts as wrong.
    const int given = answer.trimmed().toInt(&number);
    if (number && given == sum_.first + sum_.second)
        return ShowForm();
    GateSaid->setText("Das stimmt leider nicht. Hier ist eine neue Aufgabe.");
    GateSaid->show();
    Place();
    // Each wrong answer brings new numbers and empties the box, so the next try cannot go on
    // counting at the same sum.
    NewSum();
    GateAnswer->setFocus(Qt::OtherFocusReason);
}

void TParentsPlace::Close()
{
    // Must be read before hiding, since Qt takes the focus away from a widget that is hidden. If
    // the focus was outside the place, it is left alone.
    const bool hadFocus = Veil->isAncestorOf(QApplication::focusWidget());
    Veil->hide();
    GateCard->hide();
    Card->hide();
    if (hadFocus && focusBefore_ && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::OtherFocusReason);
}

QGridLayout* TParentsPlace::AddSection(const QString& heading)
{
    auto* title = new QLabel(heading, Card);
    title->setObjectName("ElternAbschnitt");
    auto* grid = new QGridLayout;
    grid->addWidget(title, 0, 0, 1, 2);
    // Inserted at the line's own index, so sections stand above it in the order they were added.
    // The heading takes row 0 and the caller's rows start at 1; fonts and spacing come with the
    // next Rescale.
    column_->insertLayout(column_->indexOf(line_), grid);
    return grid;
}

void TParentsPlace::AddAction(QPushButton* button)
{
    button->setParent(Card);
    button->setAutoDefault(false);
    // Each added button goes directly after the songbook button, so a later one stands to the left
    // of an earlier one.
    actions_->insertWidget(actions_->indexOf(PrintSongbook) + 1, button);
}

void TParentsPlace::MoveFocus(bool forward)
{
    // Moves only within the card in use. From outside it the search starts at the card itself, and
    // as the chain is a ring, going on from the last control leads back to the first.
    QFrame* card = Card->isHidden() ? GateCard : Card;
    QWidget* at = QApplication::focusWidget();
    if (!at || !card->isAncestorOf(at))
        at = card;
    // The focus chain holds every widget of the window once.
    for (QWidget* next = at;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        // Back at the start, no other widget on the card can take the focus, so it stays where it
        // is.
        if (next == at)
            return;
        if (card->isAncestorOf(next) && next->isVisibleTo(card) && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TParentsPlace::Holds(const QWidget* widget) const
{
    const QFrame* card = Card->isHidden() ? GateCard : Card;
    return widget == card || card->isAncestorOf(widget);
}

bool TParentsPlace::IsOpen() const
{
    // Asks whether the veil was hidden by itself and not whether it is on screen, so the answer
    // holds even while the window is not shown.
    return !Veil->isHidden();
}

bool TParentsPlace::FormShown() const
{
    return IsOpen() && !Card->isHidden();
}

void TParentsPlace::ChooseSong(const TSongId& song)
{
    // Choosing changes only which song the form is about, not what is playing; an unknown id
    // changes nothing.
    if (!Known(song))
        return;
    song_ = song;
    Said->hide();
    RefreshShown();
}

void TParentsPlace::ChangeSong(const std::function<void(TPlaybackSettings&)>& change)
{
    // Takes the whole present settings and lets the caller alter one field, so the others are
    // written back unchanged. No notice text is passed, and the form is not refilled here: Change
    // calls the view's Changed for that.
    TPlaybackSettings s = controls_.SettingsOf(song_);
    change(s);
    Said->hide();
    controls_.Change(song_, s);
}

void TParentsPlace::AskResetAll()
{
    // Without a dialog service the question cannot be asked, and then nothing is reset.
    if (!services_.Dialogs
        || !services_.Dialogs->Ask("Tirilo", "Alle Lieder zurücksetzen?\n\nJedes Lied spielt dann wieder so, wie es "
                                             "geschrieben ist: Tonart, Tempo, Melodie und „noch einmal“.",
                                   "Zurücksetzen", "Abbrechen"))
        return;
    controls_.ResetAllSongs(false);
    Said->setText("Alle Lieder spielen wieder so, wie sie geschrieben sind.");
    Said->show();
    // The line just shown makes the card higher, so it is sized and centred again.
    Place();
}

void TParentsPlace::RefreshShown()
{
    if (FormShown())
        Refresh();
}

void TParentsPlace::SongsChanged()
{
    ListSongs();
    // When the chosen song is gone, the first one of the catalogue takes its place. The form is
    // then filled even while closed, because ListSongs has emptied the chooser and lost its
    // selection.
    if (!Known(song_))
        song_ = TSongId(Catalogue.front().Number);
    Refresh();
}

void TParentsPlace::Refresh()
{
    // Holds until the last line of this method, so every setChecked in between is kept from the
    // toggled handlers.
    filling_ = true;
    SongChooser->setCurrentIndex(SongChooser->findData(Q(song_.Text())));
    const TPlaybackSettings s = controls_.SettingsOf(song_);
    // Each button is on only while a step in its direction is left, so at MinKey "−" is off and
    // "+" is on.
    Key->Show(Q(KeyValue(s.Key)), s.Key > TPlaybackSettings::MinKey, s.Key < TPlaybackSettings::MaxKey);
    Key->SetNumber(s.Key, TPlaybackSettings::MinKey, TPlaybackSettings::MaxKey);
    const auto melody = services_.MelodyRange ? services_.MelodyRange(song_) : std::nullopt;
    if (melody) {
        const std::string fit = FitWords(ChildrenFit(*melody, s.Key));
        Range->setText(Q(RangeValue(*melody, s.Key) + (fit.empty() ? "" : " – " + fit)));
        // Off when the song already has the children's key, since a click would then change
        // nothing.
        ChildVoice->setEnabled(ChildrenKey(*melody) != s.Key);
    } else {
        Range->setText("unbekannt");
        ChildVoice->setEnabled(false);
    }
    Range->setAccessibleName("Tonumfang " + Range->text());
    Tempo->Show(s.TempoPercent == TPlaybackSettings::OwnTempo ? QString("wie im Lied")
                                                              : QString("%1 %").arg(s.TempoPercent),
                s.TempoPercent > TPlaybackSettings::MinTempo, s.TempoPercent < TPlaybackSettings::MaxTempo);
    Tempo->SetNumber(s.TempoPercent, TPlaybackSettings::MinTempo, TPlaybackSettings::MaxTempo);
    Melody->setChecked(s.Melody);
    Repeat->setChecked(s.Repeat);

    const std::string device = services_.DeviceName ? services_.DeviceName() : std::string();
    Device->setText(device.empty() ? QString("keines") : Q(DeviceShown(device)));
    Device->setToolTip(Q(device));
    Device->setAccessibleName("Gerät: " + Device->text());
    const int volume = controls_.VolumeShown();
    // An unreadable volume of -1 turns both buttons off: it is not above 10, and it fails the test
    // for 0 or more. "−" also goes off from 10 percent down.
    Volume->Show(volume < 0 ? QString("unbekannt") : QString("%1 %").arg(volume), volume > 10, volume >= 0 && volume < 100);
    Volume->SetNumber(std::max(volume, 0), 0, 100);
    const int offset = controls_.OffsetShown();
    Offset->Show(Q(OffsetValue(offset)), offset > 0, offset < TSongSettings::MaxOffsetMs);
    Offset->SetNumber(offset, 0, TSongSettings::MaxOffsetMs);
    Gate->setChecked(GateOn());
    // A fixed setting is still shown by the tick, but cannot be changed here; text and tooltip say
    // why.
    Gate->setEnabled(!services_.FixedGate);
    Gate->setText(services_.FixedGate ? "vor dem Öffnen (festgelegt)" : "vor dem Öffnen");
    Gate->setToolTip(services_.FixedGate ? "Für alle Benutzer dieses Rechners festgelegt" : QString());
    filling_ = false;
}

void TParentsPlace::Rescale(double scale)
{
    scale_ = scale;
    Veil->setStyleSheet(PlaceStyle(scale));
    for (QWidget* widget : Veil->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        const bool headline = name == "ElternTitel" || name == "ElternFrageTitel";
        const bool section = name == "ElternDiesesLied" || name == "ElternAlleLieder" || name == "ElternAbschnitt";
        const int pixels = headline ? HeadingFontHeight : PlaceFontHeight;
        // Made anew from the unscaled height each time and not from the widget's present font, so
        // repeated changes of scale do not add up rounding errors. Headings are known by their
        // object names.
        widget->setFont(ScaledFont(SongbookFont(-pixels, headline || section), pixels, scale, *widget));
    }
    const int margin = int(std::lround(CardMargin * scale)), spacing = int(std::lround(RowSpacing * scale));
    for (QFrame* card : {GateCard, Card}) {
        card->layout()->setContentsMargins(margin, margin, margin, margin);
        card->layout()->setSpacing(spacing);
        for (QLayout* inner : card->findChildren<QLayout*>())
            inner->setSpacing(spacing);
    }
    // Has to follow the loop above, which gives every inner layout the small row spacing and would
    // overwrite this wider gap.
    if (auto* sections = Card->layout()->itemAt(1)->layout())
        sections->setSpacing(std::lround(ColumnGap * scale));
    int valueWidth = 0;
    // Measured in the font just set, so it must come after the fonts. All four steppers get the
    // same width, and their "+" and "−" do not move when the text changes.
    for (const char* value : WidestValues)
        valueWidth = std::max(valueWidth, QFontMetrics(Key->Value->font()).horizontalAdvance(QString::fromUtf8(value)));
    valueWidth += 2 * spacing;
    for (TStepper* stepper : {Key, Tempo, Volume, Offset}) {
        stepper->SetValueWidth(valueWidth);
        for (QPushButton* b : {stepper->Less, stepper->More})
            b->setFixedWidth(std::lround(34 * scale));
    }
    // As wide as a whole stepper, two buttons, the value and two gaps, so a long device name
    // cannot widen the card. The tooltip holds the full name.
    Device->setMaximumWidth(2 * std::lround(34 * scale) + valueWidth + 2 * spacing);
    // Every row as high as a stepper's, so that the rows are evenly spaced.
    const int rowHeight = Key->sizeHint().height();
    for (QGridLayout* grid : Card->findChildren<QGridLayout*>())
        for (int row = 1; row < grid->rowCount() - 1; ++row)
            grid->setRowMinimumHeight(row, rowHeight);
    // Room for three digits although two fit in, so the frame and the cursor do not crowd the
    // number.
    GateAnswer->setFixedWidth(QFontMetrics(GateAnswer->font()).horizontalAdvance("000") + 2 * spacing);
    Place();
}

void TParentsPlace::Place()
{
    QWidget* page = Veil->parentWidget();
    Veil->setGeometry(page->rect());
    for (QFrame* card : {GateCard, Card}) {
        // Makes the layout take in changed texts and hidden lines at once, so that the size asked
        // for in the next step is current.
        card->layout()->activate();
        // No card gets larger than the page. Its middle is then put at 45 percent of the page's
        // height, but its top never above 0: with that middle at 270, a card 600 high would start
        // at -30 and is put at 0.
        const QSize size = card->sizeHint().boundedTo(page->size());
        card->resize(size);
        // Over the open book, a little above its middle.
        card->move((page->width() - size.width()) / 2,
                   std::max(0, int(std::lround(PageHeight * 0.45 * scale_)) - size.height() / 2));
    }
}

} // namespace tirilo
