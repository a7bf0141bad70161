#include "TTirilo.h"

#include "app/AccessibleNames.h"
#include "app/AddSongDialog.h"
#include "app/OwnSongsDialog.h"
#include "app/DamagedSettings.h"
#include "app/PanelTexts.h"
#include "app/SingkreisDialog.h"
#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Catalogue.h"
#include "library/SongPictures.h"
#include "media/JpegDecoder.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "midiout/MidiOutSystem.h"
#include "singalong/LyricsDisplay.h"
#include "system/Application.h"
#include "system/Dialogs.h"
#include "system/FileChooser.h"
#include "system/IntervalTimer.h"
#include "system/LinkOpener.h"
#include "system/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QLabel>

#include <algorithm>
#include <utility>
#include <cmath>

namespace tirilo {

namespace {

const std::vector<TImporter> NoImporters;

std::string Spaces(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

} // namespace

std::string NoDeviceNotice()
{
    // The notices set their line breaks with carriage returns and pad the lines with spaces, so
    // changing a text means adjusting its padding as well.
    return "Dieses Tirilo benötigt eine Soundkarte in" + Spaces(6) + "\r"
        + Spaces(26) + "Ihrem Computer." + Spaces(16) + "\r"
        + Spaces(2) + "Das Tirilo kann nicht geöffnet werden.";
}

std::string ColorDepthNotice()
{
    return Spaces(9) + "Dieses Tirilo können Sie nur mit einer\r"
        + Spaces(3) + "Farbtiefe von mindestens \"High Color (16-Bit)\" starten." + Spaces(7) + "\r"
        + Spaces(19) + "Bitte stellen Sie die Farbtiefe um!";
}

// The size is written from the constants that beimstart tests, so text and check cannot drift
// apart.
std::string ScreenWidthNotice()
{
    return Spaces(9) + "Dieses Tirilo können Sie nur mit einer\r"
        + Spaces(3) + "Auflösung von mindestens " + std::to_string(MinScreenWidth) + "x"
        + std::to_string(MinScreenHeight) + " Bildpunkten starten." + Spaces(7) + "\r"
        + Spaces(19) + "Bitte stellen Sie die Auflösung um!";
}

TTirilo::TTirilo(TTiriloServices services)
    : MidiOutput1(services.Midi),
      MidiFile1({services.Timer, services.Clock, services.Priority, services.Dialogs}),
      Pages(this, services.Hover, Handlers(), false),
      SongSettings(services.Settings),
      BigScreen(this, {Pages.Deckblatt, Pages.Inhaltpanel, Pages.Lied1, Pages.EigeneLieder},
                [this] { Pages.Place(services_.Screen.Width(), services_.Screen.Height()); }),
      Keys(Pages, [this] { return SongPage.get(); }, services.Hover, KeyActions()),
      services_(std::move(services))
{
    if (!services_.About)
        services_.About = AboutAddressesOfThisBuild();
    if (!services_.Library) {
        ownLibrary_ = std::make_unique<TLibrary>();
        services_.Library = ownLibrary_.get();
    }
    ownSongs_ = std::make_unique<TLibraryOwnSongs>(*services_.Library);
    if (!services_.Files) {
        ownFiles_ = std::make_unique<TQtFileChooser>(this);
        services_.Files = ownFiles_.get();
    }
    // Song files dropped anywhere on the window are added.
    setAcceptDrops(true);
    Notice = std::make_unique<TNotice>(this);
    Parents = std::make_unique<TParentsControls>(
        SongSettings, MidiOutput1,
        TParentsView{.ShowNotice =
                         [this](const std::string& text) {
                             Notice->Show(text, NoticeArea(), BigScreen.Scaler.Scale());
                         },
                     .ShowMarkers =
                         [this](const std::string& text) {
                             if (Markers)
                                 ShowMarkers(*Markers, text, BigScreen.Scaler.Scale());
                         },
                     .Changed =
                         [this] {
                             if (ParentsPlace)
                                 ParentsPlace->RefreshShown();
                         },
                     .StoreFailed = [this](const std::string& text) { services_.Dialogs.ShowException(text); },
                     .MelodyRange = [this](const TSongId& song) { return MelodyRange(song); }},
        [this] { return Devices ? Devices->DeviceName : std::string(); });
    // The notice and the markers lie over the pages and follow their scale.
    BigScreen.Scaler.Rescaled = [this] {
        if (Markers)
            ShowMarkers(*Markers, Markers->text().toStdString(), BigScreen.Scaler.Scale());
        if (Notice->Label->isVisible())
            Notice->Show(Notice->Label->text().toStdString(), NoticeArea(), BigScreen.Scaler.Scale());
        if (ParentsPlace)
            ParentsPlace->Rescale(BigScreen.Scaler.Scale());
    };
    if (!services_.Terminate)
        services_.Terminate = [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        };
    setObjectName("Tirilo");
    setWindowTitle("Tirilo");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clPage));
    setPalette(palette);
    qApp->installEventFilter(this);
    if (!services_.BuildPagesAfterCover)
        BuildPages();
    try {
        beimstart();
    } catch (...) {
        ShowExceptionBox(services_.Dialogs, std::current_exception());
    }
}

void TTirilo::BuildPages()
{
    if (Song)
        return;
    if (services_.RegisterFonts)
        services_.RegisterFonts();
    Pages.LayOutContents(*services_.About);
    if (deviceCaption_)
        Pages.Label11->setText(*deviceCaption_);
    SongPage = std::make_unique<TSongPage>(
        Pages.Lied1, Pages.Inhaltpanel, services_.Hover,
        TSongPageHandlers{[this](QObject* sender) { midiplay(sender); }, [this](QObject* sender) { midistop(sender); },
                          [this](QObject* sender) { zurueckinhalt(sender); }},
        [this] { return Devices && Devices->DeviceOpen; });
    ApplyLyricsLook();
    Preview = std::make_unique<THoverPreview>(Pages.Image4, Pages.Hinweis, Pages.HilfePanel, services_.DecodePreview);
    Printing = std::make_unique<TSheetPrinting>(services_.Dialogs, this, services_.AskPrinter,
                                                [this](const TSongId& song) {
                                                    const TPlaybackSettings chosen = SongSettings.For(song);
                                                    return TSheetChoice{song.BuiltInNumber().value_or(0), chosen.Key,
                                                                        chosen.TempoPercent};
                                                },
                                                nullptr, &Library());
    Song = std::make_unique<TSongControl>(TSongServices{MidiFile1, MidiOutput1, services_.VersePause,
                                                        services_.TempFiles, *SongPage->PaintBox1, *SongPage});
    Parents->SetSong(Song.get());
    Markers = MakeMarkers(Pages.Lied1);
    ParentsPlace = std::make_unique<TParentsPlace>(
        Pages.Inhaltpanel, *Parents,
        TParentsPlaceServices{
            .DeviceName = [this] { return Devices ? Devices->DeviceName : std::string(); },
            .Printing = {[this](const TSongId& song) { Printing->PrintSheet(song); },
                         [this] { Printing->PrintSongbook(); }},
            .Dialogs = &services_.Dialogs,
            .Library = &Library(),
            .MelodyRange = [this](const TSongId& song) { return MelodyRange(song); },
            .Random = services_.Random,
            .FixedGate = services_.Classroom.AskSum,
            .OwnSongs = [this] { MeineLiederVerwalten(); },
        });
    // The song lists are made in a dialog of their own.
    auto* singkreise = new QPushButton("Singkreise …");
    singkreise->setObjectName("Singkreise");
    singkreise->setAccessibleName("Singkreise zusammenstellen");
    ParentsPlace->AddAction(singkreise);
    QObject::connect(singkreise, &QPushButton::clicked, this, [this] {
        // Beside the place, not modal: the place stays usable meanwhile.
        if (!listEditor_) {
            songLists_ = std::make_unique<TSongLists>(services_.Settings);
            listEditor_ = new TSingkreisDialog(*songLists_, Library(), services_.Dialogs, this,
                                               [this](const TSongList& list) {
                                                   std::vector<std::pair<TSongId, std::string>> songs;
                                                   for (const TListSong& song : ResolveList(list, [this](const std::string& id) {
                                                            return Library().Find(TSongId(id)) != nullptr;
                                                        }).Playable)
                                                       songs.emplace_back(TSongId(song.Id), song.Title);
                                                   Printing->PrintSongs(list.Name, songs);
                                               });
            listEditor_->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            listEditor_->Refresh(listEditor_->Current() ? listEditor_->Current()->Name : std::string());
        }
        listEditor_->show();
        listEditor_->raise();
    });
    ParentsPlace->Rescale(BigScreen.Scaler.Scale());
    // A classroom's songbook has no parents' place.
    if (services_.Classroom.Kiosk)
        Pages.MyLabel21->hide();
    const auto showPicture = [this](QLabel& label, const std::string& name, const QImage& picture) {
        BigScreen.Scaler.ShowPicture(label, name, picture);
    };
    Preview->ShowPicture = showPicture;
    SongPage->ShowPicture = showPicture;
    OwnBook = std::make_unique<TOwnBookPage>(
        Pages.EigeneLieder, services_.Hover,
        TOwnBookSource{.Titles = [this] { return ownSongs_->Titles(); },
                       .Preview =
                           [this](const std::string& id) {
                               const TSong* song = Library().Find(TSongId(id));
                               return song ? DecodeJpeg(song->Preview(), TJpegLayout::Rgb32) : QImage();
                           },
                       .PreviewName =
                           [this](const std::string& id) {
                               const TSong* song = Library().Find(TSongId(id));
                               return song ? song->PreviewName : id;
                           }},
        TOwnBookHandlers{.Open = [this](const std::string& id) { OpenSong(TSongId(id)); },
                         // A title's click opens the song as a built-in title's does.
                         .Back = [this] { MeineLiederZurueck(); },
                         .AddSong = [this] { Adding->ChooseAndAdd(); },
                         .Lit =
                             [this](const std::string& id) {
                                 // As for a built-in title: its picture drawn ahead.
                                 if (const TSong* song = Library().Find(TSongId(id)))
                                     BigScreen.Scaler.PreparePicture(*SongPage->Bildlied1, song->PictureName);
                             }});
    OwnBook->ShowPicture = showPicture;
    Keys.OwnBook = OwnBook.get();
    if (!services_.ListPause) {
        ownListPause_ = std::make_unique<TQtIntervalTimer>();
        services_.ListPause = ownListPause_.get();
    }
    Singkreis = std::make_unique<TSingkreis>(
        Pages.Inhaltpanel, Pages.Lied1,
        TSingkreisServices{
            .Settings = services_.Settings,
            .Pause = *services_.ListPause,
            .Hover = services_.Hover,
            .Exists = [this](const std::string& id) { return Library().Find(TSongId(id)) != nullptr; },
            .Preview =
                [this](const std::string& id) {
                    const TSong* song = Library().Find(TSongId(id));
                    if (!song)
                        return QImage();
                    try {
                        return DecodeJpeg(song->Preview(), TJpegLayout::Rgb32);
                    } catch (const std::exception&) {
                        return DrawDefaultPicture(song->Title, SongPreviewSize);
                    }
                },
            .PreviewName =
                [this](const std::string& id) {
                    const TSong* song = Library().Find(TSongId(id));
                    return song && !song->PreviewName.empty() ? song->PreviewName : "#" + id;
                },
            .Sing =
                [this](const std::string& id) {
                    listRounds_ = 0;
                    midistop(nullptr);
                    OpenSong(TSongId(id));
                    // Back leads to the contents page the list was chosen on,
                    // which an own song's page would leave showing.
                    SongPage->Inhaltpanel = Pages.Inhaltpanel;
                    Pages.Inhaltpanel->hide();
                    if (Bedtime->Active()) {
                        QByteArray melody;
                        try {
                            if (const TSong* song = Library().Find(TSongId(id)))
                                melody = song->Melody();
                        } catch (const std::exception&) {
                            // Without its melody's phrases the song fades at its end.
                        }
                        TPlaybackSettings played = Song->Playback();
                        played.TempoPercent = Bedtime->SongOpened(Singkreis->Run().Index(), played.TempoPercent,
                                                                  melody, Song->Filter().MelodyChannel());
                        Song->SetPlayback(played);
                    }
                    if (Song->SongStarted())
                        Song->midiplay();
                },
            .Silence = [this] { midistop(nullptr); },
            .Leave =
                [this] {
                    // At bedtime the row ends in the night, not on the contents page.
                    if (Bedtime->Active())
                        return Bedtime->FallAsleep();
                    zurueckinhalt(nullptr);
                    Keys.ListLeft();
                },
            .Notice = [this](const std::string& text) { services_.Dialogs.ShowNotice(SingkreisTitle, text); },
            .ShowPicture = showPicture,
            .Goodnight = [this] { GuteNacht(); },
        });
    Keys.Singkreis = Singkreis.get();
    Bedtime = std::make_unique<TBedtime>(
        Pages.Lied1,
        TBedtimeServices{.Output = MidiOutput1,
                         .Clock = services_.Clock,
                         .PlayedMs = [this]() -> std::optional<double> {
                             const TSongState state = Song->State();
                             if (state != TSongState::Singing && state != TSongState::VersePause)
                                 return std::nullopt;
                             return MidiFile1.TickPosition() * MidiFile1.MicrosecondsPerTick() / 1000.0;
                         },
                         .Silence = [this] { midistop(nullptr); },
                         .Asleep = [this] { Singkreis->Stop(); }});
    Song->OnStep = [this](TSongStep step) {
        // After the step the control goes on with the song's end; the list
        // moves on once it has.
        if (step == TSongStep::End && Singkreis->Phase() == TListPhase::Singing)
            QMetaObject::invokeMethod(this, [this] { ListSongEnded(); }, Qt::QueuedConnection);
    };
    Adding = std::make_unique<TSongAdding>(TSongAddingServices{
        .Files = *services_.Files,
        .Dialogs = services_.Dialogs,
        .Songs = *ownSongs_,
        .Importers = services_.Importers ? *services_.Importers : NoImporters,
        .Confirm =
            [this](const TImportedSong& song, const std::string& fileName, const TTuneChoice& tunes) {
                if (services_.ConfirmAdd)
                    return services_.ConfirmAdd(song, fileName, tunes);
                return AskAddSong(song, fileName, *services_.Files, services_.Dialogs, [](const std::string& title) {
                    return DrawDefaultPicture(title, SongPictureSize);
                }, this, tunes);
            },
        .Changed = [this](const std::string& id) { OwnBookChanged(id); }});
    BigScreen.Refresh();
}

QRect TTirilo::NoticeArea() const
{
    // The cover's geometry serves even while another page is shown, as a hidden widget keeps it.
    // The rectangle is that of the song picture in SongPageTable, scaled and then moved to the
    // page's corner: at scale 1 with the page at (100, 50) it begins at (105, 54).
    const QRect page = Pages.Deckblatt->geometry();
    return ScaledRect({5, 4, 780, 470}, BigScreen.Scaler.Scale()).translated(page.topLeft());
}

TKeyActions TTirilo::KeyActions()
{
    return {
        .OpenContents = [this] { Inhaltsverzeichnis(); },
        .BackToCover = [this] { Deckblattaufrufen(); },
        .OpenSong = [this](QWidget* title) { Liedstart(title); },
        .PlayPause = [this] { midiplay(nullptr); },
        .StopAndBack = [this] { zurueckinhalt(nullptr); },
        .ChangeSong = [this](int step) {
            if (!Song)
                return;
            // While a list runs the remote moves within the list.
            if (Singkreis->Running()) {
                if (step > 0)
                    Singkreis->Next();
                else
                    Singkreis->Previous();
                return;
            }
            const TSong& shown = Song->Current;
            TSongId next;
            if (shown.BuiltIn()) {
                next = TKeyNavigator::NeighbourSong(shown.Number(), step);
            } else {
                const std::vector<TSong>& book = Library().OwnBook().Songs;
                const auto at = std::find_if(book.begin(), book.end(), [&](const TSong& s) { return s.Id == shown.Id; });
                if (at == book.end())
                    return;
                const auto count = static_cast<std::ptrdiff_t>(book.size());
                next = book[static_cast<std::size_t>(((at - book.begin() + step) % count + count) % count)].Id;
            }
            midistop(nullptr);
            OpenSong(next);
        },
        .SongTitle = [this]() -> QWidget* {
            if (!Song)
                return nullptr;
            if (Song->Current.BuiltIn())
                return Pages.Title(Song->Current.Number());
            for (QWidget* title : OwnBook->ShownTitles())
                if (OwnBook->IdOf(title) == Song->Current.Id.Text())
                    return title;
            return nullptr;
        },
        .ToggleFullScreen = [this] { BigScreen.Toggle(); },
        .FullScreen = [this] { return BigScreen.Active(); },
        .OpenOwnBook = [this] { MeineLieder(); },
        .BackFromOwnBook = [this] { MeineLiederZurueck(); },
    };
}

void TTirilo::ApplyLyricsLook()
{
    // Does nothing before the page exists; BuildPages calls it again then.
    if (!SongPage)
        return;
    TLyricsDisplay& lyrics = *SongPage->PaintBox1;
    lyrics.LyricsWidth = LyricsWidth;
    lyrics.LyricsLeft = LyricsLeft;
    lyrics.TextColor = TextColor;
    lyrics.HighlightColor = HighlightColor;
}

TPageHandlers TTirilo::Handlers()
{
    return {
        .Inhaltsverzeichnis = [this](QObject*) { Inhaltsverzeichnis(); },
        .beenden = [this](QObject*) { beenden(); },
        .Deckblattaufrufen = [this](QObject*) { Deckblattaufrufen(); },
        .Liedstart = [this](QObject* sender) { Liedstart(sender); },
        .mousedrueber = [this](QObject* sender) { mousedrueber(sender); },
        .mouserunter = [this](QObject* sender) { mouserunter(sender); },
        .MyLabelhpClick = [this](QObject*) { MyLabelhpClick(); },
        .MyLabelemailClick = [this](QObject*) { MyLabelemailClick(); },
        .Elternaufrufen = [this](QObject*) { Elternaufrufen(); },
        .MeineLieder = [this](QObject*) { MeineLieder(); },
        .Singkreis =
            [this](QObject*) {
                BuildPages();
                Singkreis->ToggleChooser();
            },
    };
}

TTirilo::~TTirilo()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Before the pause's timer, which the window may own.
    Keys.Singkreis = nullptr;
    Singkreis.reset();
    Bedtime.reset();
    delete listEditor_;
}

// Relies on services_.Terminate, which the constructor has filled before it calls beimstart.
void TTirilo::Refuse(const std::string& notice)
{
    refused_ = true;
    services_.Dialogs.ShowNotice("Hinweis", notice);
    services_.Terminate();
}

void TTirilo::beimstart()
{
    const int screenWidth = services_.Screen.Width();
    const int screenHeight = services_.Screen.Height();
    // Nothing of the window shows while the checks run or after a refusal.
    resize(0, 0);
    if (services_.Midi.NumDevs() == 0)
        return Refuse(NoDeviceNotice());
    if (services_.Screen.ColorDepth() <= 15)
        return Refuse(ColorDepthNotice());
    // The notice names the least size in the screen's own pixels; the
    // pages' buttons would lie off a lower screen. Where the desktop's
    // scaling leaves fewer of its pixels than that, the page is scaled to
    // fit the window.
    const double ratio = services_.Screen.PixelRatio();
    if (std::lround(screenWidth * ratio) < MinScreenWidth || std::lround(screenHeight * ratio) < MinScreenHeight)
        return Refuse(ScreenWidthNotice());
    QCoreApplication::processEvents();

    // Where no window manager maximises the window, it is given the
    // screen's available area here.
    setGeometry(services_.Screen.AvailableGeometry());
    setWindowState(Qt::WindowMaximized);
    Pages.Place(screenWidth, screenHeight);
    if (screenWidth < MinScreenWidth || screenHeight < MinScreenHeight)
        BigScreen.SetFitWindow(true);
    Pages.Deckblatt->show();
    // A classroom's songbook is not closed by the children.
    if (services_.Classroom.Kiosk)
        Pages.beendenButton->hide();
    if (!services_.ClassroomProblem.empty())
        services_.Dialogs.ShowNotice("Hinweis", services_.ClassroomProblem);

    LyricsWidth = PageLyricsWidth;
    LyricsLeft = PageLyricsLeft;
    TextColor = clText;
    HighlightColor = clHighlight;
    ApplyLyricsLook();

    Devices = std::make_unique<TDeviceChoice>(MidiOutput1, services_.Settings, [this](const std::string& caption) {
        deviceCaption_ = QString::fromStdString(caption);
        if (Pages.Label11)
            Pages.Label11->setText(*deviceCaption_);
    });

    Devices->BuildDeviceList();
    Devices->LoadSetting();
    if (!Devices->DeviceNames.empty()) {
        Devices->DeviceOpen = false;
        Devices->OpenChosenOrFirstWorking();
    }
    if (Devices->WriteFailure)
        std::rethrow_exception(std::exchange(Devices->WriteFailure, nullptr));
    if (!Devices->SettingsFailure.empty()
        && OfferFreshSettings(services_.Dialogs, services_.Settings, TRegRoot::LocalMachine, Devices->SettingsFailure)) {
        Devices->SettingsFailure.clear();
        Devices->StoreChoice();
    }
}

void TTirilo::CloseDevice()
{
    if (Devices)
        Devices->CloseDevice();
}

// The steps that may fail come before the window is changed, so an exception leaves it on screen
// for closeEvent to handle. Devices goes last; after that OpenDevice and CloseDevice do nothing
// and the song page reports the device as closed.
void TTirilo::FormClose()
{
    // A song that plays stops and the device falls silent before it closes.
    if (Song)
        Song->Shutdown();
    CloseDevice();
    resize(0, 0);
    hide();
    setWindowState(Qt::WindowMinimized);
    Devices.reset();
}

void TTirilo::beenden()
{
    // Goes through closeEvent, so the button and the system's own close take the same path.
    close();
}

void TTirilo::closeEvent(QCloseEvent* event)
{
    try {
        FormClose();
    } catch (...) {
        // The window stays as it was, so that a later close tries again.
        event->ignore();
        ShowExceptionBox(services_.Dialogs, std::current_exception());
        return;
    }
    event->accept();
    // Reached only after a successful FormClose; a failed one returns above and the program keeps
    // running.
    services_.Terminate();
}

void TTirilo::Liedstart(QObject* Sender)
{
    if (const std::string own = OwnBook ? OwnBook->IdOf(Sender) : std::string(); !own.empty())
        return OpenSong(TSongId(own));
    int number = 0;
    if (auto* label = dynamic_cast<TMyLabel*>(Sender))
        number = label->Tag();
    else if (auto* button = dynamic_cast<TLumoMorphButton*>(Sender))
        number = button->Tag();
    OpenSong(number);
}

void TTirilo::OpenSong(const TSongId& id)
{
    BuildPages();
    const TSong* found = Library().Find(id);
    if (!found)
        return;
    // A copy: the library may change while the song plays.
    const TSong song = *found;
    // "zurück" leads to the song's own book, at the song's double page.
    SongPage->Inhaltpanel = song.BuiltIn() ? Pages.Inhaltpanel : Pages.EigeneLieder;
    if (!song.BuiltIn())
        OwnBook->TurnTo(song.Id.Text());
    Parents->SongOpening(song.Id);
    lastSong_ = song.Id;
    SongPage->PictureName = song.PictureName;
    // A screen reader names the song page after its song.
    Pages.Lied1->setAccessibleName(QString::fromStdString(song.Title).trimmed());
    Song->Liedstart(song);
}

void TTirilo::midiplay(QObject*)
{
    // Between two songs of a list, play starts the next one.
    if (Singkreis && Singkreis->Running() && Singkreis->Phase() != TListPhase::Singing)
        return Singkreis->Continue();
    if (Song)
        Song->midiplay();
}

void TTirilo::midistop(QObject*)
{
    if (Song)
        Song->midistop();
}

void TTirilo::zurueckinhalt(QObject*)
{
    const bool listed = Singkreis && Singkreis->Running();
    if (Singkreis)
        Singkreis->Stop();
    // A grown-up has come back: the volume is as it was before the night.
    if (Bedtime)
        Bedtime->End();
    if (Song)
        Song->zurueckinhalt();
    if (listed)
        Keys.ListLeft();
}

// Switching the device is handled here, as the window owns Devices; the other commands go to the
// parents' controls along with whether the song page is open.
void TTirilo::FormKeyDown(std::uint16_t key, unsigned shift)
{
    const TKeyCommand command = KeyCommandOf(key, shift);
    switch (command) {
    case TKeyCommand::None:
        break;
    case TKeyCommand::NextDevice:
        if (Devices) {
            Devices->NextDevice();
            // Told after the switch, when its device name callback already gives the new device.
            Parents->DeviceChanged();
        }
        break;
    default:
        Parents->Command(command, Pages.Lied1 && !Pages.Lied1->isHidden());
        break;
    }
}

void TTirilo::Inhaltsverzeichnis()
{
    // Makes sure the contents page is filled before it is shown, in case the click came ahead of
    // the queued building.
    BuildPages();
    // Pending events are handled while the old page still shows, before the pages are swapped.
    QCoreApplication::processEvents();
    Pages.Deckblatt->hide();
    Pages.Inhaltpanel->show();
}

void TTirilo::Deckblattaufrufen()
{
    QCoreApplication::processEvents();
    if (Singkreis)
        Singkreis->HideChooser();
    Pages.Inhaltpanel->hide();
    Pages.Deckblatt->show();
}

void TTirilo::mousedrueber(QObject* Sender)
{
    if (auto* label = qobject_cast<TMyLabel*>(Sender); label && Preview) {
        // A title's preview or a panel shows instead of the lists.
        if (Singkreis && label->Tag() != SingkreisTag)
            Singkreis->HideChooser();
        Preview->MouseEnter(*label, label->Tag(), HighlightColor);
        // A title's song picture is drawn ahead while the pointer or the keys rest on it.
        if (const TSong* song = SongPage ? Library().Find(label->Tag()) : nullptr)
            BigScreen.Scaler.PreparePicture(*SongPage->Bildlied1, song->PictureName);
    }
}

void TTirilo::mouserunter(QObject* Sender)
{
    // Counterpart of mousedrueber: the label gets the normal text colour back in place of the
    // highlight.
    if (auto* label = qobject_cast<TMyLabel*>(Sender); label && Preview)
        Preview->MouseLeave(*label, TextColor);
}

void TTirilo::MeineLieder()
{
    BuildPages();
    QCoreApplication::processEvents();
    OwnBook->Turn(OwnBook->ShownPage());
    Pages.Inhaltpanel->hide();
    Pages.EigeneLieder->show();
    // Song folders that could not be read: told once, the first time the
    // book opens, one sentence each naming the folder.
    if (!std::exchange(skippedSongsTold_, true) && !Library().Notices().empty()) {
        std::string text;
        for (const std::string& notice : Library().Notices())
            text += (text.empty() ? "" : "\r") + notice;
        services_.Dialogs.ShowNotice(OwnBookTitle, text);
    }
}

void TTirilo::MeineLiederZurueck()
{
    QCoreApplication::processEvents();
    Pages.EigeneLieder->hide();
    Pages.Inhaltpanel->show();
}

void TTirilo::MeineLiederVerwalten()
{
    BuildPages();
    // Over the window, which waits for it; the window's code does not.
    auto* dialog = new TOwnSongsDialog(*Adding, *ownSongs_, {}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void TTirilo::OwnBookChanged(const std::string& id)
{
    OwnBook->Reload();
    ParentsPlace->SongsChanged();
    if (!id.empty())
        OwnBook->TurnTo(id);
}

void TTirilo::ListSongEnded()
{
    if (Singkreis->Phase() != TListPhase::Singing)
        return;
    // Nothing new begins once the row is falling asleep.
    if (Bedtime->Fading())
        return Bedtime->FallAsleep();
    // With once-more the song is sung twice before the list goes on.
    if (Song->Playback().Repeat && ++listRounds_ < 2)
        return;
    Singkreis->SongEnded();
}

void TTirilo::GuteNacht()
{
    BuildPages();
    TSongLists lists(services_.Settings);
    std::vector<TSongList> stored = lists.Read().Lists;
    std::optional<TBedtimeChoice> choice;
    if (services_.AskGoodnight) {
        choice = services_.AskGoodnight(std::move(stored));
    } else {
        TGoodnightDialog dialog(Library(), std::move(stored), this);
        if (dialog.exec() == QDialog::Accepted)
            choice = dialog.Choice();
    }
    if (choice)
        StartGoodnight(*choice);
}

void TTirilo::StartGoodnight(const TBedtimeChoice& choice)
{
    BuildPages();
    Parents->RestoreVolume();
    const std::size_t songs =
        ResolveList(choice.List, [this](const std::string& id) { return Library().Find(TSongId(id)) != nullptr; })
            .Playable.size();
    if (songs > 0)
        Bedtime->Begin(choice.Goodnight, songs);
    Singkreis->Start(choice.List);
}

void TTirilo::OpenSongFiles(const std::vector<std::string>& paths)
{
    BuildPages();
    bool added = false;
    for (const std::string& path : paths)
        added = Adding->AddFile(path) || added;
    // The new song is shown in its book, unless a song is open.
    if (added && Pages.Lied1->isHidden()) {
        Pages.Deckblatt->hide();
        Pages.Inhaltpanel->hide();
        Pages.EigeneLieder->show();
    }
}

void TTirilo::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Adding)
        return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && Adding->KnownEnding(url.toLocalFile().toStdString())) {
            event->acceptProposedAction();
            return;
        }
}

void TTirilo::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    // The add dialog waits for the grown-up: not inside the drop, which the
    // file manager waits for.
    QMetaObject::invokeMethod(this, [this, paths] { OpenSongFiles(paths); }, Qt::QueuedConnection);
}

void TTirilo::MyLabelhpClick()
{
    // Without a link opener the click has no effect.
    if (services_.Links)
        services_.Links->Open(services_.About->LinkTarget());
}

void TTirilo::Elternaufrufen()
{
    BuildPages();
    if (services_.Classroom.Kiosk)
        return;
    TSongId song = lastSong_;
    if (song.Empty() && Preview && FindCatalogueEntry(Preview->PreviewNumber - 100))
        song = Preview->PreviewNumber - 100;
    ParentsPlace->Open(song.Empty() ? TSongId(Catalogue.front().Number) : song);
}

std::optional<TNoteRange> TTirilo::MelodyRange(const TSongId& id)
{
    if (auto known = ranges_.find(id); known != ranges_.end())
        return known->second;
    const TSong* song = Library().Find(id);
    if (!song)
        return std::nullopt;
    std::optional<TNoteRange> range;
    try {
        const QByteArray melody = song->Melody();
        TMidiFile reader({services_.Timer, services_.Clock, services_.Priority, services_.Dialogs});
        reader.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(melody.constData()),
                             static_cast<std::size_t>(melody.size()));
        range = MelodyRangeOf(reader, song->MelodyChannel);
    } catch (const std::exception&) {
        // A song whose melody cannot be read shows no range.
    }
    // An own song may be replaced under its id; the built-in ones never are.
    if (song->BuiltIn())
        ranges_[id] = range;
    return range;
}

void TTirilo::MyLabelemailClick()
{
    if (services_.Links)
        services_.Links->Open("mailto:" + services_.About->Email);
}

bool TTirilo::eventFilter(QObject* watched, QEvent* event)
{
    // After this paint the cover reaches the screen; the other pages are
    // built next, before the next input is handled (a second request before
    // then finds them built).
    if (event->type() == QEvent::Paint && watched == Pages.Titelbild && !Song)
        QMetaObject::invokeMethod(this, &TTirilo::BuildPages, Qt::QueuedConnection);
    // A double click on the song's picture switches full screen, when its
    // first click landed on the picture too: a double click on a title opens
    // the song with its first click, and its second, on the picture then,
    // does nothing more. A press reaches the widget under the pointer first,
    // then the widgets it lies on; the second press of a double click comes
    // with the same time as the double click.
    if (event->type() == QEvent::MouseButtonPress && SongPage && watched->isWidgetType()) {
        auto* pressed = static_cast<QWidget*>(watched);
        const auto time = static_cast<QMouseEvent*>(event)->timestamp();
        if (pressed == SongPage->Bildlied1 || !pressed->isAncestorOf(SongPage->Bildlied1))
            if (!lastPress_ || lastPress_->Time != time) {
                previousPress_ = lastPress_;
                lastPress_ = TPress{time, pressed == SongPage->Bildlied1};
            }
    }
    if (event->type() == QEvent::MouseButtonDblClick && SongPage && watched == SongPage->Bildlied1) {
        const auto time = static_cast<QMouseEvent*>(event)->timestamp();
        const std::optional<TPress> first = lastPress_ && lastPress_->Time == time ? previousPress_ : lastPress_;
        if (first && first->OnPicture)
            BigScreen.Toggle();
        lastPress_.reset();
        previousPress_.reset();
        return true;
    }
    // After Gute Nacht the night stays until a grown-up clicks or presses a key.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && Bedtime
        && Bedtime->Asleep() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        zurueckinhalt(nullptr);
        return true;
    }
    if (event->type() == QEvent::Show
        && (watched == Pages.Deckblatt || watched == Pages.Inhaltpanel || watched == Pages.Lied1
            || watched == Pages.EigeneLieder))
        Keys.PageShown();
    // A press anywhere in the window beside the parents' place closes it,
    // also on the page colour around the pages (the place's veil tells
    // presses on it apart itself: a press on the card's own background
    // comes to it too).
    if (event->type() == QEvent::MouseButtonPress && ParentsPlace && ParentsPlace->IsOpen() && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this && watched != ParentsPlace->Veil
        && !ParentsPlace->Holds(static_cast<QWidget*>(watched))) {
        ParentsPlace->Close();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // A key press travels from the focused control up to the window; it is
    // seen once, at its first receiver: a press seen again on a widget that
    // the last one seen lies on is the same press on its way up.
    if (event == keyEvent_ && keyAt_ && widget != keyAt_ && widget->isAncestorOf(keyAt_)) {
        keyAt_ = widget;
        return false;
    }
    keyEvent_ = event;
    keyAt_ = widget;
    auto* key = static_cast<QKeyEvent*>(event);
    FormKeyDown(VirtualKeyOf(key->key(), key->modifiers()), ShiftStateOf(key->modifiers()));
    // While the parents' place is open its controls take the keys, Tab goes
    // round them, Escape closes it.
    if (ParentsPlace && ParentsPlace->IsOpen()) {
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            ParentsPlace->MoveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        ParentsPlace->Close();
        return true;
    }
    // The navigation keys are consumed (Tab would move Qt's focus); the
    // key commands' keys are not.
    bool consumed = true;
    try {
        consumed = Keys.KeyPress(key->key(), key->modifiers());
    } catch (...) {
        ShowExceptionBox(services_.Dialogs, std::current_exception());
    }
    if (consumed)
        keyEvent_ = nullptr;
    return consumed;
}

} // namespace tirilo
