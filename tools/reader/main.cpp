// quenzil: the reader on the desktop.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/qt/qt_backend.h"
#include "platform/registry_store.h"
#include "reader/main_window.h"
#include "resources/version.h"

namespace {

constexpr std::string_view kHelpLead =
    "usage: quenzil [--help | --version]\n"
    "Quenzil, a desktop reader for one volume of a classical Hebrew text and its\n"
    "commentary: the page of main text in the top pane, its commentary in the bottom\n"
    "pane. Only one reader runs per user; a second start brings it to the front.\n"
    "\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "The settings are kept in $XDG_CONFIG_HOME/Brantholm/registry.reg\n"
    "(~/.config/Brantholm/registry.reg when XDG_CONFIG_HOME is unset), here:\n";

constexpr std::string_view kHelpTail =
    "Any other command line is ignored: the reader starts as without one\n"
    "(Qt's own options, such as -platform, still go to Qt).\n";

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Answers a command line that is exactly one of the options: prints its text
// and gives the exit status. Anything else (nothing, more words, another
// word) is not an option, and the reader starts.
bool AnswerOption(int argc, char** argv, int* exitCode) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option == "--help" || option == "-h") {
    Print(std::string(kHelpLead) + "  " + DefaultRegistryPath() + '\n' + std::string(kHelpTail));
  } else if (option == "--version") {
    Print("Quenzil Version " + std::string(kProgramVersion) + '\n');
  } else {
    return false;
  }
  *exitCode = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The options are answered before any Qt object is made: they need no
  // display and touch no settings.
  if (int exitCode = 0; AnswerOption(argc, argv, &exitCode)) return exitCode;
  StartQtApplication(&argc, argv, false);
  // Nothing else on the command line is interpreted.
  const int exitCode = ReaderMain(nullptr, u"", kShowNormal);
  EndQtApplication();
  return exitCode;
}
