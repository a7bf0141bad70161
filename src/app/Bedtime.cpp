/*
 * The choice of a night's songs and the run of that night. The dialog gathers a song list, a timer
 * and a tempo wish, which Choice() hands over as one value. TBedtime takes over from there:
 * Begin() notes the volume and starts the step timer, SongOpened() must follow for each song so
 * that its phrase ends are known, and Step() compares them with the playing time until the fade
 * has run out. FallAsleep() then darkens the window, and End() undoes volume and colours.
 */
#include "Bedtime.h"

#include "app/PageTable.h"
#include "library/Library.h"
#include "lists/PhraseEnds.h"
#include "midiout/MidiOutput.h"
#include "system/TickClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace tirilo {

namespace {

// The night's page and the window round it.
const QColor NightBlue(18, 22, 48);

// The lullabies of the built-in book.
constexpr int LullabyNumbers[] = {17, 19};
// The sleep timer's choices, minutes (0: none).
constexpr int TimerMinutes[] = {0, 15, 30, 45};

} // namespace

TSongList Lullabies(const TLibrary& library)
{
    TSongList list{"Schlaflieder", {}, false};
    // A number the library does not know is left out, so the list can be shorter than the table,
    // or even empty.
    for (int number : LullabyNumbers)
        if (const TSong* song = library.Find(TSongId(number)))
            list.Songs.push_back({song->Id.Text(), QString::fromStdString(song->Title).trimmed().toStdString()});
    return list;
}

TGoodnightDialog::TGoodnightDialog(const TLibrary& library, std::vector<TSongList> lists, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("GuteNacht");
    setWindowTitle("Gute Nacht");
    // The lullabies take index 0, so an entry's position in the box is also its index in lists_;
    // Choice() relies on that.
    lists_.push_back(Lullabies(library));
    for (TSongList& list : lists)
        lists_.push_back(std::move(list));
    Songs = new QComboBox(this);
    Songs->setAccessibleName("Lieder zum Einschlafen");
    Songs->addItem("Die Schlaflieder");
    for (std::size_t i = 1; i < lists_.size(); ++i)
        Songs->addItem(QString::fromStdString("Singkreis „" + lists_[i].Name + "“"));
    Timer = new QComboBox(this);
    Timer->setAccessibleName("Schlafuhr");
    // The entries follow the order of TimerMinutes, which Choice() indexes with the box's
    // position.
    for (int minutes : TimerMinutes)
        Timer->addItem(minutes == 0 ? QString("bis zum letzten Lied") : QString("nach %1 Minuten").arg(minutes));
    Slower = new QCheckBox("Jedes Lied etwas lang&samer", this);
    Slower->setAccessibleName("etwas langsamer");
    StartButton = new QPushButton("Gute &Nacht", this);
    StartButton->setAccessibleName("Gute Nacht beginnen");
    StartButton->setDefault(true);
    CancelButton = new QPushButton("&Abbrechen", this);
    // Without this the button would become the default one as soon as it had the focus, and Enter
    // would leave instead of begin.
    CancelButton->setAutoDefault(false);
    auto* note = new QLabel("Jedes Lied klingt etwas leiser als das vorige. Am Ende klingt die Musik sanft aus, "
                            "und das Bild wird dunkel, bis Sie wieder klicken oder eine Taste drücken.",
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("&Lieder:", Songs);
    form->addRow("Leise auf&hören:", Timer);
    form->addRow(QString(), Slower);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StartButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    // The room to spare below the note, not between the choices and it.
    layout->addStretch();
    layout->addLayout(buttons);
    // As high as its wrapped note needs at this width.
    const int height = heightForWidth(460);
    // heightForWidth() gives -1 when the layout's height does not depend on its width; the size
    // hint stands in then.
    resize(460, height > 0 ? height : sizeHint().height());
    connect(StartButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The remote's keys reach the dialog before a list's search by letter takes B.
    for (QWidget* control : std::initializer_list<QWidget*>{Songs, Timer, Slower, StartButton, CancelButton})
        control->installEventFilter(this);
    Songs->setFocus(Qt::OtherFocusReason);
}

bool TGoodnightDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift is let through for Shift+F5; with Ctrl, Alt or Meta held the key stays with the
    // control.
    if (key->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_F5:
        accept();
        return true;
    case Qt::Key_Period:
    case Qt::Key_B: {
        // The choices round: songs, timer, slower.
        QWidget* const order[] = {Songs, Timer, Slower};
        const auto at = std::find(std::begin(order), std::end(order), watched);
        // From Slower (place 2) the step gives (2 + 1) % 3 = 0, the songs again. A button is not
        // in the round, so from there it starts at the songs too.
        const std::ptrdiff_t next = at == std::end(order) ? 0 : (at - std::begin(order) + 1) % 3;
        order[next]->setFocus(Qt::TabFocusReason);
        return true;
    }
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (watched != Slower)
            return false; // the lists step on their own
        // Page Down ticks and Page Up clears, so pressing the same key twice changes nothing more.
        Slower->setChecked(key->key() == Qt::Key_PageDown);
        return true;
    default:
        return false;
    }
}

TBedtimeChoice TGoodnightDialog::Choice() const
{
    // The box reports -1 when nothing is selected; that counts as the first entry, the lullabies.
    const auto at = static_cast<std::size_t>(std::max(0, Songs->currentIndex()));
    const int minutes = TimerMinutes[std::clamp(Timer->currentIndex(), 0, 3)];
    // The timer goes on in milliseconds: 15 minutes become 900000, and 0 stays 0 for no timer.
    // lists_ holds at least the lullabies, so size() - 1 cannot wrap round.
    return {lists_[std::min(at, lists_.size() - 1)], {std::int64_t{minutes} * 60000, Slower->isChecked()}};
}

TBedtime::TBedtime(QWidget* songPage, TBedtimeServices services) : services_(std::move(services))
{
    TPageLayout layout;
    LayOutPage(songPage,
               {{.Name = "Nacht", .Kind = TElementKind::Panel, .Left = 0, .Top = 0, .Width = 790, .Height = 570,
                 .Hidden = true}},
               nullptr, layout);
    Night = layout.Widget("Nacht");
    // The page dims: a night blue round the picture.
    QPalette palette = Night->palette();
    palette.setColor(QPalette::Window, NightBlue);
    Night->setPalette(palette);
    Night->setAccessibleName("Gute Nacht");
    TPageLayout picture;
    LayOutPage(Night,
               {{.Name = "Nachtbild", .Kind = TElementKind::Picture, .Left = 5, .Top = 4, .Width = 780, .Height = 470,
                 .Picture = "NACHTBILD"}},
               nullptr, picture);
    NightPicture = picture.Label("Nachtbild");
    StepTimer.setInterval(TGoodnight::FadeStepMs);
    // The timer is a member and ends with this object, so the captured pointer does not outlive
    // it.
    QObject::connect(&StepTimer, &QTimer::timeout, [this] { Step(); });
}

void TBedtime::Begin(const TGoodnightChoice& choice, std::size_t songs)
{
    // A night still running must give its volume back first; otherwise its lowered volume would be
    // read below as the one to return to.
    End();
    startVolume_ = services_.Output.Volume();
    night_.emplace(choice, services_.Clock.Now(), startVolume_);
    songs_ = songs;
    asleep_ = false;
    StepTimer.start();
}

bool TBedtime::Fading() const
{
    return night_ && night_->Phase(services_.Clock.Now()) == TGoodnightPhase::Fading;
}

int TBedtime::SongOpened(std::size_t index, int ownPercent, const QByteArray& melody, int melodyChannel)
{
    // Outside a night the song keeps its own tempo and the device's volume is left alone.
    if (!night_)
        return ownPercent;
    const int i = static_cast<int>(index);
    const int tempo = night_->SongTempoPercent(i, ownPercent);
    // The fade keeps its own volume from one song to the next.
    if (!Fading())
        services_.Output.SetVolume(night_->SongVolume(i));
    phrases_ = PhraseEnds({reinterpret_cast<const std::uint8_t*>(melody.constData()),
                           static_cast<std::size_t>(melody.size())},
                          melodyChannel);
    // The phrase ends are brought to the tempo played, as PlayedMs counts in it: an end at 60000
    // ms comes at 75000 ms when played at 80 percent.
    for (double& end : phrases_)
        end = end * 100.0 / tempo;
    nextPhrase_ = 0;
    // The last phrase end is the song's last note end.
    songMs_ = phrases_.empty() ? 0 : phrases_.back();
    // Only the row's last song is announced, for example index 4 of 5 songs, with its scaled ends
    // and length.
    if (index + 1 == songs_)
        night_->LastSong(services_.Clock.Now(), phrases_, songMs_);
    return tempo;
}

void TBedtime::Step()
{
    if (!night_ || asleep_)
        return;
    const std::uint32_t now = services_.Clock.Now();
    // A late tick catches up on each end passed since the last one. With ends at 4000, 8000 and
    // 12000 ms and 8100 ms played, the first two are reported, with 8000 and 4000 ms of the song
    // left. nextPhrase_ keeps them from being reported again. While nothing is singing no end
    // passes, but a fade under way still goes on below.
    if (const std::optional<double> played = services_.PlayedMs ? services_.PlayedMs() : std::nullopt)
        for (; nextPhrase_ < phrases_.size() && phrases_[nextPhrase_] <= *played; ++nextPhrase_)
            night_->PhraseEnded(now, services_.Output.Volume(), songMs_ - phrases_[nextPhrase_]);
    if (night_->Phase(now) != TGoodnightPhase::Fading)
        return;
    // No volume any more means that the fade has run its course.
    if (const std::optional<std::uint32_t> volume = night_->FadeVolume(now)) {
        services_.Output.SetVolume(*volume);
        return;
    }
    FallAsleep();
}

void TBedtime::FallAsleep()
{
    // A second pass would store the already dark palette as the day's, and End() could not bring
    // the colours back.
    if (!night_ || asleep_)
        return;
    // Set before the callbacks below, so that a Step() or FallAsleep() reached from them returns
    // at once.
    asleep_ = true;
    StepTimer.stop();
    // The notes end as at any note end, far below hearing by now.
    if (services_.Silence)
        services_.Silence();
    Night->show();
    Night->raise();
    // The margins beside the page go dark too, so nothing bright is left on the screen.
    QWidget* window = Night->window();
    dayPalette_ = window->palette();
    QPalette night = *dayPalette_;
    night.setColor(QPalette::Window, NightBlue);
    window->setPalette(night);
    // Called last, when the screen is already dark and the notes are silenced.
    if (services_.Asleep)
        services_.Asleep();
}

void TBedtime::End()
{
    StepTimer.stop();
    // Only a night that was begun has a volume to restore; without this check an End() before the
    // first Begin() would set the device to 0.
    if (night_)
        services_.Output.SetVolume(startVolume_);
    night_.reset();
    asleep_ = false;
    Night->hide();
    // The stored palette is emptied as it is used, so a further End() leaves the window's colours
    // alone.
    if (dayPalette_)
        Night->window()->setPalette(*std::exchange(dayPalette_, std::nullopt));
}

} // namespace tirilo
