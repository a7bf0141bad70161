// The songbook program: takes no arguments and always ends with exit code 0.
// Here, and only here, the Linux services are chosen. `--version` and
// `--help` answer on the terminal before any window; other arguments are
// ignored.
#include "app/TTirilo.h"
#include "backends/FluidSynthLibrary.h"
#include "backends/MidiOutLinux.h"
#include "controls/HoverTracker.h"
#include "media/Fonts.h"
#include "settings/SettingsFile.h"
#include "system/Application.h"
#include "system/Dialogs.h"
#include "system/IntervalTimer.h"
#include "system/LinkOpener.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/PrivateTempDir.h"
#include "system/Screen.h"
#include "system/TerminationSignals.h"
#include "system/TickClock.h"

#include <QIcon>

#include <cstdio>
#include <cstring>

namespace tirilo {
namespace {
constexpr const char* HelpText =
    "usage: tirilo [--version | --help]\n"
    "Tirilo, a sing-along songbook of German folk songs for young children.\n"
    "Started without arguments it opens the songbook's window.\n"
    "\n"
    "Environment:\n"
    "  TIRILO_SYNTH_WAV     the built-in synthesizer writes into this WAV file\n"
    "                       instead of the sound card\n"
    "  TIRILO_SOUNDFONT     the built-in synthesizer's sound font (default:\n"
    "                       FluidR3_GM where installed, else TimGM6mb)\n"
    "  TIRILO_REGISTRY_DIR  folder of the settings (default: ~/.config/tirilo)\n"
    "\n"
    "Example: TIRILO_SYNTH_WAV=/tmp/song.wav tirilo\n";
} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Tirilo %s\n", TIRILO_VERSION);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    TQtDialogs dialogs;
    TApplication app(argc, argv, dialogs);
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
    TFileSettingsStore settings(DefaultSettingsDir());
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
    {
        TTiriloServices services{*midi,    settings, screen,     dialogs,   &hover, {}, timer,
                                 clock,    priority, versePause, tempFiles, &links};
        // The window shows its cover first; the rest follows.
        services.BuildPagesAfterCover = true;
        // A missing face is told on the terminal; the pages then use the desktop's.
        services.RegisterFonts = [] { RegisterSongbookFonts(); };
        TTirilo form(std::move(services));
        // The end of the session or a stop from a terminal closes the window
        // as a click would; should the close fail, the program ends anyway.
        TTerminationSignals terminationSignals([&form] {
            if (!form.close())
                QCoreApplication::quit();
        });
        // A refused start-up shows nothing but its notice; its quit request
        // ends the message loop at once.
        if (!form.Refused())
            form.show();
        app.exec();
    }
    return 0;
}
