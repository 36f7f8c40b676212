#include "CommandLine.h"

#include <cstdio>
#include <string_view>

#include "verify/ProgramIdentity.h"

namespace CommandLine {

const char* const HelpText =
    "Usage: lorvane [--help] [--version] [--list-drives] [Qt options]\n"
    "\n"
    "Opens Lorvane's window: choose a CD drive or a disc image, tick and name the\n"
    "tracks, pick a folder and a format (Ape, Wav, Ogg, FLAC, MP3 or Opus) and\n"
    "press RipCD. Each ticked track becomes one file, checked with AccurateRip and\n"
    "tagged with its titles and ReplayGain loudness; a rip log goes beside them.\n"
    "With no CD drive, the demo disc is offered as \"Disc image: Lorvane Demo\n"
    "Disc.cue\", and beside it a scratched one read through a simulated drive;\n"
    "Open disc image adds other cue sheets as drives.\n"
    "\n"
    "  --help         print this text\n"
    "  --version      print the version\n"
    "  --list-drives  start the window, print the drives its drive list offers\n"
    "                 (one a line, as the list shows them) on stdout, and quit\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are taken too.\n"
    "\n"
    "lorvane-cli does the same work without a window, for scripts.\n"
    "\n"
    "Files:\n"
    "  ~/.config/Bramwick/Tarnhollow.conf  the window's settings\n"
    "  ~/.config/Bramwick/cdr.ini          the disc images listed as drives ([Images])\n"
    "  ~/.config/Bramwick/read-offsets     each drive's read offset\n"
    "  /usr/share/lorvane/Lorvane.html     the help page (Help on the toolbar)\n"
    "  /usr/share/lorvane/demo-disc/       the demo discs\n"
    "  ($XDG_CONFIG_HOME replaces ~/.config when set.)\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed\n"
    "  1  the window could not start (a library it needs is missing: the\n"
    "     message says which)\n";

TWindowCommandLine Read(int argc, char** argv) {
    TWindowCommandLine commandLine;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::fputs(HelpText, stdout);
            commandLine.ExitStatus = 0;
            return commandLine;
        }
        if (argument == "--version" || argument == "-V") {
            std::printf("lorvane (Lorvane) %s\n", verify::ProgramVersion().c_str());
            commandLine.ExitStatus = 0;
            return commandLine;
        }
        if (argument == "--list-drives") commandLine.ListDrives = true;
    }
    return commandLine;
}

}  // namespace CommandLine
