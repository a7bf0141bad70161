#pragma once
// The songbook's main window `TTirilo`: a borderless, maximised window with
// the three pages. It wires the pages, the device choice and the key
// commands together; the services it runs on are passed in by main (Linux)
// or by the tests (doubles).
#include "app/Bedtime.h"
#include "app/DeviceChoice.h"
#include "app/FullScreen.h"
#include "app/HoverPreview.h"
#include "app/KeyCommands.h"
#include "app/KeyNavigator.h"
#include "app/OwnBookPage.h"
#include "app/Pages.h"
#include "app/SheetPrinting.h"
#include "app/Singkreis.h"
#include "app/ParentsControls.h"
#include "app/ParentsView.h"
#include "app/SongSettings.h"
#include "app/SongAdding.h"
#include "app/SongPage.h"
#include "library/Library.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "settings/SystemConfig.h"
#include "singalong/SongControl.h"
#include "singalong/VoiceRange.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tirilo {

class IDialogs;
class IFileChooser;
class IIntervalTimer;
class ILinkOpener;
class IMidiOutSystem;
class IPeriodicTimer;
class IProcessPriority;
class ITickClock;
class TPrivateTempDir;
class IScreen;
class ISettingsStore;
class THoverTracker;

struct TTiriloServices {
    IMidiOutSystem& Midi;
    ISettingsStore& Settings;
    IScreen& Screen;
    IDialogs& Dialogs;
    // Tells the controls when the pointer enters and leaves them; may be null
    // (the buttons then never morph).
    THoverTracker* Hover;
    // Asks the application to end once the current handler has returned
    // (the message loop ends); by default a queued quit of the application.
    std::function<void()> Terminate;
    // The playback clock's timer, millisecond count and priority.
    IPeriodicTimer& Timer;
    ITickClock& Clock;
    IProcessPriority& Priority;
    // The verse pause.
    IIntervalTimer& VersePause;
    // Where the current song's melody is written.
    TPrivateTempDir& TempFiles;
    // Opens the about panel's links; may be null (the links then open nothing).
    ILinkOpener* Links = nullptr;
    // Decodes a title's preview; by default the program's resource.
    TPreviewDecoder DecodePreview = {};
    // The contents page, its panels and the song page are built once the
    // cover has been painted, so that the window shows without waiting for
    // them (the program); otherwise while the window is made (tests, tools).
    bool BuildPagesAfterCover = false;
    // Registers the songbook's faces before the first text is laid out (the
    // cover has none); may be empty.
    std::function<void()> RegisterFonts = {};
    // Where the about panel's links lead; by default this build's addresses.
    std::optional<TAboutAddresses> About = {};
    // Shows the print dialog before a sheet or the songbook prints; by
    // default the system's.
    TAskPrinter AskPrinter = {};
    // The songs; null: the built-in book alone, kept by the window.
    TLibrary* Library = nullptr;
    // Adding songs: the importers in the order they are asked with their
    // formats, the file dialog (null: the desktop's) and the add dialog
    // (empty: the real one, modal over the window).
    const std::vector<TImporter>* Importers = nullptr; // null: none
    IFileChooser* Files = nullptr;
    std::function<std::optional<TAddSongChoice>(const TImportedSong& song, const std::string& fileName,
                                                const TTuneChoice& tunes)>
        ConfirmAdd = {};
    // The machine's settings for every user (a classroom's songbook without
    // closing and parents' place; the parents' place's sum), and what was
    // wrong with their file: told once the cover shows.
    TSystemConfig Classroom = {};
    std::string ClassroomProblem = {};
    // The parents' place's sum; by default random.
    std::function<int(int bound)> Random = {};
    // The pause between two songs of a Singkreis; null: the window's own.
    IIntervalTimer* ListPause = nullptr;
    // Asks for Gute Nacht's songs, timer and tempo; empty: the real dialog.
    std::function<std::optional<TBedtimeChoice>(std::vector<TSongList> lists)> AskGoodnight = {};
};

// The three start-up notices: lines joined by a carriage return alone, with
// their runs of spaces.
std::string NoDeviceNotice();
std::string ColorDepthNotice();
std::string ScreenWidthNotice();

class TTirilo : public QWidget {
public:
    // Creating the window runs `beimstart`; an exception that leaves it is
    // shown in the exception box and the window is made all the same.
    explicit TTirilo(TTiriloServices services);
    ~TTirilo() override;

    // Handlers.
    void beimstart();
    // Closes the device and releases the lists; a failure to close raises
    // and leaves everything as it was.
    void FormClose();
    // Asks the window to close.
    void beenden();
    void CloseDevice();
    // A key press with its virtual key code and shift state (TShiftFlag).
    void FormKeyDown(std::uint16_t key, unsigned shift);

    // The song page's buttons' handlers; they forward to the song playback
    // control, which handles the clock's events and the verse pause itself.
    // `Sender` of Liedstart is the clicked title, its Tag the built-in song's number.
    void Liedstart(QObject* Sender);
    // Opens a song of the library on the song page; an id the library does
    // not know opens nothing.
    void OpenSong(const TSongId& id);
    void midiplay(QObject* Sender);
    void midistop(QObject* Sender);
    void zurueckinhalt(QObject* Sender);

    // Cover to contents and back; each first lets pending events be handled.
    void Inhaltsverzeichnis();
    void Deckblattaufrufen();
    // The pointer entered or left a hover label of the contents page.
    void mousedrueber(QObject* Sender);
    void mouserunter(QObject* Sender);
    // The about panel's links: the maker's web page, a mail to the support address.
    void MyLabelhpClick();
    void MyLabelemailClick();
    // "Meine Lieder ›": the own book's contents (at the double page last
    // shown); its "zurück" comes back.
    void MeineLieder();
    void MeineLiederZurueck();
    // Files dropped on the window, named on the command line or handed over
    // by a later start: each read, shown in the add dialog and added; the
    // own book then shows the last one added. A file no importer reads
    // tells why and adds nothing.
    void OpenSongFiles(const std::vector<std::string>& paths);
    // The grown-ups' list of the own songs (from the parents' place), over
    // the window until closed.
    void MeineLiederVerwalten();
    // "Für Eltern": the parents' place for the song last opened, else the
    // title last shown in the preview.
    void Elternaufrufen();

    // Builds the contents page with its panels, the song page, the preview
    // and the song control, once; the handlers that need them call it first.
    void BuildPages();

    TMidiOutput MidiOutput1;
    TMidiFile MidiFile1;
    TPages Pages;
    // Null until BuildPages.
    std::unique_ptr<TSongPage> SongPage;
    // The contents page's info area and the number of the label under the
    // pointer; null until BuildPages.
    std::unique_ptr<THoverPreview> Preview;
    // The parents' printing from their panel, each song in its chosen key
    // and tempo; null until BuildPages.
    std::unique_ptr<TSheetPrinting> Printing;
    // The own book's contents pages, and adding and looking after its
    // songs; null until BuildPages.
    std::unique_ptr<TOwnBookPage> OwnBook;
    std::unique_ptr<TSongAdding> Adding;
    // The song lists: the contents page's chooser and a list sung in a
    // row; null until BuildPages.
    std::unique_ptr<TSingkreis> Singkreis;
    // Gute Nacht: the lullabies or a list quieter song by song, the fade
    // and the night picture; null until BuildPages.
    std::unique_ptr<TBedtime> Bedtime;
    // "Gute Nacht …": asks the grown-up and begins.
    void GuteNacht();
    // Sings `choice`'s list at bedtime.
    void StartGoodnight(const TBedtimeChoice& choice);

    // Set by the start-up, read by the lyrics display and the hover labels.
    // The lyrics display keeps its own copies (SongPage->PaintBox1).
    int TextColor = 0;
    int HighlightColor = 0;
    int LyricsWidth = 0;
    int LyricsLeft = 0;

    // Device names, the chosen name and whether it was asked to open; null
    // while the lists do not exist.
    std::unique_ptr<TDeviceChoice> Devices;
    // After Devices, which it asks while it goes (it silences the device);
    // null until BuildPages.
    std::unique_ptr<TSongControl> Song;

    // The grown-ups' key, tempo, melody, once-more and volume: remembered
    // settings, the controls, their notice, the song page's markers (null
    // until BuildPages) and the parents' place (null until BuildPages).
    TSongSettings SongSettings;
    std::unique_ptr<TNotice> Notice;
    std::unique_ptr<TParentsControls> Parents;
    QLabel* Markers = nullptr;
    std::unique_ptr<TParentsPlace> ParentsPlace;
    // The melody's range of a song, read from its melody once.
    std::optional<TNoteRange> MelodyRange(const TSongId& song);
    // Full screen and the pages' scale; the keyboard's and remote's way
    // through the pages.
    TFullScreen BigScreen;
    TKeyNavigator Keys;

    // Where the window takes its songs from.
    TLibrary& Library() { return *services_.Library; }

    // The start-up showed a notice and asked the application to end.
    bool Refused() const { return refused_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Sees every key press meant for this window before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refuse(const std::string& notice);
    TKeyActions KeyActions();
    TPageHandlers Handlers();
    // Hands the lyrics geometry and colours to the song page's display.
    void ApplyLyricsLook();
    // Where a notice shows: over the pages' picture, in window coordinates.
    QRect NoticeArea() const;

    // The own book was changed: its pages read again, at the song `id` (if any).
    void OwnBookChanged(const std::string& id);
    // The song of a running list has been sung to its end (with once-more, its second round).
    void ListSongEnded();

    std::unique_ptr<IIntervalTimer> ownListPause_;
    // The grown-ups' list editor while it is open, and the lists it edits.
    std::unique_ptr<TSongLists> songLists_;
    QPointer<class TSingkreisDialog> listEditor_;
    // The rounds the list's current song has been sung to its end.
    int listRounds_ = 0;

    TTiriloServices services_;
    std::unique_ptr<TLibrary> ownLibrary_;
    std::unique_ptr<TLibraryOwnSongs> ownSongs_;
    std::unique_ptr<IFileChooser> ownFiles_;
    bool refused_ = false;
    // The own song folders that could not be read have been told (once a run).
    bool skippedSongsTold_ = false;
    // The help panel's device line once known, kept while the panel is not built.
    std::optional<QString> deviceCaption_;
    // The song last opened; empty before the first.
    TSongId lastSong_;
    std::map<TSongId, std::optional<TNoteRange>> ranges_;
    // The last two presses of a mouse button: when, and whether on the
    // song's picture.
    struct TPress {
        quint64 Time = 0; // milliseconds
        bool OnPicture = false;
    };
    std::optional<TPress> lastPress_, previousPress_;
    // The key press seen last and the widget it was seen on last.
    const QEvent* keyEvent_ = nullptr;
    QPointer<QWidget> keyAt_;
};

} // namespace tirilo
