// The songbook program: takes no arguments and always ends with exit code 0.
// Here, and only here, the Linux services are chosen.
#include "app/TTirilo.h"
#include "controls/HoverTracker.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/MidiOutLinux.h"
#include "platform/Screen.h"
#include "platform/SettingsFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tirilo;
    TQtDialogs dialogs;
    TApplication app(argc, argv, dialogs);
    try {
        RegisterSongbookFonts();
    } catch (const std::exception& e) {
        // The pages still work in the system's default face.
        std::fprintf(stderr, "tirilo: %s\n", e.what());
    }
    TFileSettingsStore settings(DefaultSettingsDir());
    TQtScreen screen;
    THoverTracker hover(app, [&dialogs](const std::exception& e) { dialogs.ShowException(e.what()); });
    std::unique_ptr<IMidiOutSystem> midi = CreateLinuxMidiOutSystem(SynthWavPathFromEnvironment());
    {
        TTirilo form({*midi, settings, screen, dialogs, &hover, {}});
        // A refused start-up shows nothing but its notice; its quit request
        // ends the message loop at once.
        if (!form.Refused())
            form.show();
        app.exec();
    }
    return 0;
}
