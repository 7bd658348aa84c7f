#pragma once

#include <string>

namespace orvane::core {

// Where the program keeps its files: Location.ini, CharList.txt, EnemyList.txt, the journals,
// the default patch and the user's art/ and maps/.
enum class HomeKind {
    Option,       // --home
    Environment,  // ORVANE_HOME
    Program,      // beside the executable: a build tree or a copy the user unpacked
    UserData,     // the user's data directory: an installed program cannot write beside itself
};

struct HomeFacts {
    std::string option;       // --home, empty when not given
    std::string environment;  // ORVANE_HOME, empty when unset
    std::string executableDir;
    bool installed = false;  // the executable sits in PREFIX/bin beside PREFIX/share/orvane
    bool executableDirWritable = true;
    std::string userDataDir;  // $XDG_DATA_HOME/orvane, ~/.local/share/orvane, %APPDATA%\Orvane
};

struct Home {
    std::string dir;  // never ends with a separator (but "/" itself)
    HomeKind kind = HomeKind::Program;
};

// The choice itself, over facts gathered elsewhere: --home, else ORVANE_HOME, else the user's
// data directory for an installed program or one whose directory cannot be written, else the
// executable's directory (also when no user data directory is known).
Home chooseHome(const HomeFacts& facts);

// The facts of this process (its executable, its environment) and the choice over them. A
// user data directory chosen is made when missing.
Home programHome(const std::string& homeOption = {});

// The same for a program that runs inside another one (the Python module inside the
// interpreter): chosen as for an executable in `executableDir` (its orvane-cli's directory), so
// that both keep their files, and the images' journals, in one place.
Home programHomeBeside(const std::string& executableDir, const std::string& homeOption = {});

// programHome(homeOption).dir.
std::string programDirectory(const std::string& homeOption = {});

// PREFIX/share/orvane of an installed program (the demo name lists are there); empty otherwise.
std::string sharedDataDirectory();

// The user's data directory for the program's files, from the environment: empty when the
// environment names no home.
std::string userDataDirectory();

}  // namespace orvane::core
