// The songbook program: takes song files to add and ends with exit code 0, or 1
// where there is no graphical display to open its window on. Here, and only
// here, the Linux services are chosen. `--version` and `--help` (`-h`)
// answer on the terminal before any window; `--kiosk` makes a classroom's
// songbook; other options are ignored.
// A second start on the same display with the same settings brings the
// running songbook to the front and ends.
#include "app/TTirilo.h"
#include "backends/FluidSynthLibrary.h"
#include "backends/MidiOutLinux.h"
#include "import/Importers.h"
#include "controls/HoverTracker.h"
#include "media/Fonts.h"
#include "settings/SettingsFile.h"
#include "settings/SystemConfig.h"
#include "system/Application.h"
#include "system/Dialogs.h"
#include "system/IntervalTimer.h"
#include "system/LinkOpener.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/PrivateTempDir.h"
#include "system/Screen.h"
#include "system/SingleInstance.h"
#include "system/TerminationSignals.h"
#include "system/TickClock.h"
#include "system/Translations.h"
#include "system/WindowGoneWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tirilo {
namespace {
constexpr const char* HelpText =
    "Aufruf: tirilo [--version | --help | -h | --verbose | --kiosk] [DATEI ...]\n"
    "Tirilo, ein Liederbuch mit deutschen Volksliedern zum Mitsingen für kleine\n"
    "Kinder. Ohne Angaben öffnet es das Fenster des Liederbuchs; ein zweiter\n"
    "Start auf demselben Bildschirm holt dieses Fenster nach vorn.\n"
    "Jede DATEI (eine MIDI-, Karaoke-, MusicXML- oder ABC-Datei) wird zum\n"
    "Aufnehmen in \"Meine Lieder\" angeboten, in dem Fenster, das schon läuft,\n"
    "wenn es eins gibt.\n"
    "  --version            die Version ausgeben\n"
    "  --help, -h           diese Hilfe ausgeben\n"
    "  --verbose            auf stderr sagen, über welche Ausgabe der Klang\n"
    "                       spielt, mit Puffer, Verzögerung und Aussetzern\n"
    "  --kiosk              für eine Gruppe: kein Knopf zum Schließen, kein \"Für\n"
    "                       Eltern\" (auch \"kiosk = ja\" in /etc/tirilo/tirilo.conf,\n"
    "                       wo \"elternfrage = nein\" die Rechenaufgabe weglässt)\n"
    "\n"
    "Umgebung:\n"
    "  TIRILO_SYNTH_WAV     der eingebaute Synthesizer schreibt in diese WAV-Datei\n"
    "                       statt auf die Soundkarte\n"
    "  TIRILO_VERBOSE=1     wie --verbose\n"
    "  TIRILO_SOUNDFONT     der Soundfont des eingebauten Synthesizers (sonst\n"
    "                       FluidR3_GM, wo er installiert ist, sonst TimGM6mb)\n"
    "  TIRILO_REGISTRY_DIR  Ordner der Einstellungen (sonst ~/.config/tirilo)\n"
    "  TIRILO_LIBRARY_DIR   Ordner der eigenen Lieder (sonst\n"
    "                       ~/.local/share/tirilo/lieder)\n"
    "  TIRILO_SYSTEM_CONF   die Einstellungen für alle Benutzer (sonst\n"
    "                       /etc/tirilo/tirilo.conf)\n"
    "\n"
    "Beispiel: TIRILO_SYNTH_WAV=/tmp/lied.wav tirilo\n";

constexpr const char* NoDisplayText =
    "Tirilo braucht eine grafische Oberfläche (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt).\n";

QString Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// Qt would abort on a missing display with a message about its plugins;
// a platform chosen explicitly (offscreen for tests) needs none.
bool HasDisplay()
{
    return !Environment("QT_QPA_PLATFORM").isEmpty() || !Environment("DISPLAY").isEmpty()
        || !Environment("WAYLAND_DISPLAY").isEmpty();
}

std::vector<std::string> ToPaths(const QStringList& files)
{
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    return paths;
}

// The running songbook comes to the front, also from the task bar. A window
// the window system has taken off the screen (minimised, or unmapped by
// another program) is put on it afresh.
void BringToFront(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (window.windowHandle() && !window.windowHandle()->isExposed())
        window.hide();
    window.show();
    window.raise();
    window.activateWindow();
}
} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Tirilo %s\n", TIRILO_VERSION);
        return 0;
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (!HasDisplay()) {
        std::fputs(NoDisplayText, stderr);
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--verbose") == 0)
        setenv("TIRILO_VERBOSE", "1", 1);
    bool kiosk = false;
    for (int i = 1; i < argc; ++i)
        kiosk = kiosk || std::strcmp(argv[i], "--kiosk") == 0;
    TQtDialogs dialogs;
    TApplication app(argc, argv, dialogs);
    if (!LoadGermanQtTexts(app))
        std::fputs("tirilo: Qts deutsche Texte fehlen (Paket qt6-translations-l10n); "
                   "Druck- und Dateidialoge erscheinen englisch.\n",
                   stderr);
    // Before any device or recording is opened: a second songbook touches
    // neither.
    const std::string settingsDir = DefaultSettingsDir();
    const QString display = Environment("WAYLAND_DISPLAY").isEmpty() ? Environment("DISPLAY") : Environment("WAYLAND_DISPLAY");
    TSingleInstance instance(SingleInstanceFolder(Environment("XDG_RUNTIME_DIR"), QDir::tempPath()),
                             SingleInstanceName(QGuiApplication::platformName() + display, QString::fromStdString(settingsDir)));
    // Song files to add: every argument that is no option, as an absolute
    // path (a running songbook has its own working folder).
    QStringList songFiles;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            songFiles << QFileInfo(QFile::decodeName(argv[i])).absoluteFilePath();
    TTirilo* running = nullptr;
    if (instance.AnotherRuns(
            [&running] {
                if (running)
                    BringToFront(*running);
            },
            songFiles))
        return 0;
    instance.OpenFiles = [&running](const QStringList& files) {
        if (running)
            running->OpenSongFiles(ToPaths(files));
    };
    // The desktop entry the window belongs to (Wayland's app id), and the
    // icon the task bar shows; X11's window class is the application name.
    QGuiApplication::setDesktopFileName(TIRILO_APP_ID);
    QIcon icon;
    icon.addFile(":/ICON", QSize(32, 32));
    icon.addFile(":/ICON64", QSize(64, 64));
    QApplication::setWindowIcon(icon);
    // The synthesizer's library opens beside the window's making, after the
    // platform and picture plugins, which it would otherwise hold up.
    TFluidSynthPreload synthesizerLibrary;
    TFileSettingsStore settings(settingsDir);
    TQtScreen screen;
    TQtLinkOpener links;
    THoverTracker hover(app, [&dialogs](const std::exception& e) { dialogs.ShowException(e.what()); });
    std::unique_ptr<IMidiOutSystem> midi = CreateLinuxMidiOutSystem(SynthWavPathFromEnvironment(), true);
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TQtIntervalTimer versePause;
    // Removed with the melody in it when the program ends.
    TPrivateTempDir tempFiles;
    std::string classroomProblem;
    TSystemConfig classroom = ReadSystemConfig(SystemConfigPath(), classroomProblem);
    classroom.Kiosk = classroom.Kiosk || kiosk;
    // The built-in book and the family's own songs (read when first shown).
    TLibrary library(TLibrary::DefaultFolder());
    // What adding a song reads: MIDI and karaoke files.
    const std::vector<TImporter> importers = SongImporters();
    {
        TTiriloServices services{
            .Midi = *midi,
            .Settings = settings,
            .Screen = screen,
            .Dialogs = dialogs,
            .Hover = &hover,
            .Terminate = {},
            .Timer = timer,
            .Clock = clock,
            .Priority = priority,
            .VersePause = versePause,
            .TempFiles = tempFiles,
            .Links = &links,
            // The window shows its cover first; the rest follows.
            .BuildPagesAfterCover = true,
            // A missing face is told on the terminal; the pages then use the desktop's.
            .RegisterFonts = [] { RegisterSongbookFonts(); },
            .Library = &library,
            .Importers = &importers,
            .Classroom = classroom,
            .ClassroomProblem = classroomProblem,
        };
        TTirilo form(std::move(services));
        // The end of the session or a stop from a terminal closes the window
        // as a click would; should the close fail, the program ends anyway.
        const auto closeForm = [&form] {
            if (!form.close())
                QCoreApplication::quit();
        };
        TTerminationSignals terminationSignals(closeForm);
        // A window destroyed from outside closes as a click would.
        TWindowGoneWatch windowGone([&form] { return form.internalWinId(); }, closeForm);
        running = &form;
        // A refused start-up shows nothing but its notice; its quit request
        // ends the message loop at once.
        if (!form.Refused())
            form.show();
        // Once the window shows: the files named on the command line.
        if (!form.Refused() && !songFiles.isEmpty())
            QMetaObject::invokeMethod(&form, [&form, &songFiles] { form.OpenSongFiles(ToPaths(songFiles)); },
                                      Qt::QueuedConnection);
        app.exec();
        running = nullptr;
    }
    return 0;
}
