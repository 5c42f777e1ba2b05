// Keys for the end-to-end test, sent as a keyboard sends them: by key code,
// through XTEST, in whatever keyboard group is in force. Tools that send
// keysyms look the keysym up in every group and, when it is not in the group
// in force, switch groups or map it onto a spare key, so that the program
// never sees the key a user would press.
//   xkey group N           locks the keyboard to group N (1 is the first) and
//                          waits until the server has it
//   xkey [ctrl+]KEYSYM...  for each: presses and releases the key that types
//                          KEYSYM, unshifted, in the group in force, with Ctrl
//                          held for ctrl+; prints the keysym and its key code
// Exit status 0 done; 1 no display, no XKB or XTEST, a group that does not
// take, or a keysym that no key types in the group in force; 2 bad use.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int Usage() {
  std::fputs("usage: xkey group N | xkey [ctrl+]KEYSYM...\n", stderr);
  return 2;
}

// The group the keyboard's keys type in now, 0 for the first.
int GroupInForce(Display* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  return state.group;
}

int LockGroup(Display* display, const char* text) {
  char* end = nullptr;
  const long group = std::strtol(text, &end, 10);
  if (*end != '\0' || group < 1 || group > XkbNumKbdGroups) return Usage();
  XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group - 1));
  XSync(display, False);
  for (int i = 0; i < 100; ++i) {
    if (GroupInForce(display) == group - 1) return 0;
    Pause(20);
  }
  std::fprintf(stderr, "xkey: the keyboard stays in group %d, not %ld\n", GroupInForce(display) + 1, group);
  return 1;
}

// The first key that types the keysym without Shift in the group in force;
// 0 when none does.
KeyCode KeyTyping(Display* display, KeySym wanted) {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  const auto state = static_cast<unsigned int>(XkbBuildCoreState(0, GroupInForce(display)));
  for (int code = first; code <= last; ++code) {
    unsigned int consumed = 0;
    KeySym typed = NoSymbol;
    if (XkbLookupKeySym(display, static_cast<KeyCode>(code), state, &consumed, &typed) && typed == wanted) {
      return static_cast<KeyCode>(code);
    }
  }
  return 0;
}

void Send(Display* display, KeyCode code, bool press) {
  XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
  XSync(display, False);
  Pause(40);
}

int PressKeys(Display* display, int count, char** chords) {
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  for (int i = 0; i < count; ++i) {
    std::string_view chord = chords[i];
    const bool withControl = chord.starts_with("ctrl+");
    if (withControl) chord.remove_prefix(5);
    const std::string name(chord);
    const KeySym keysym = XStringToKeysym(name.c_str());
    if (keysym == NoSymbol) {
      std::fprintf(stderr, "xkey: no keysym is called \"%s\"\n", name.c_str());
      return 2;
    }
    const KeyCode code = KeyTyping(display, keysym);
    if (code == 0) {
      std::fprintf(stderr, "xkey: no key types %s in group %d\n", name.c_str(), GroupInForce(display) + 1);
      return 1;
    }
    if (withControl && control == 0) {
      std::fputs("xkey: no key is Control_L\n", stderr);
      return 1;
    }
    std::printf("%s%s: key code %d\n", withControl ? "ctrl+" : "", name.c_str(), code);
    std::fflush(stdout);
    if (withControl) Send(display, control, true);
    Send(display, code, true);
    Send(display, code, false);
    if (withControl) Send(display, control, false);
    Pause(60);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  int xkbMajor = XkbMajorVersion;
  int xkbMinor = XkbMinorVersion;
  int reason = 0;
  Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, &xkbMajor, &xkbMinor, &reason);
  if (display == nullptr) {
    std::fprintf(stderr, "xkey: no display with XKB (reason %d)\n", reason);
    return 1;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fputs("xkey: the display has no XTEST\n", stderr);
    XCloseDisplay(display);
    return 1;
  }
  const std::string_view verb = argv[1];
  int status = 0;
  if (verb == "group") {
    status = argc == 3 ? LockGroup(display, argv[2]) : Usage();
  } else {
    status = PressKeys(display, argc - 1, argv + 1);
  }
  XCloseDisplay(display);
  return status;
}
