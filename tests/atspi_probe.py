#!/usr/bin/python3
"""What a screen reader sees of the running reader, over AT-SPI.

Run by accessibility_test.sh inside a session of its own (an X server, a
session bus, the accessibility bus) with the reader started on page PAGE and
a stored pattern found nowhere (STORED, the pattern's bytes in stored order,
as hex). Drives the reader with xdotool keys as a user would and reads its
accessible tree as an assistive technology does:

  - both panes are text objects, "Text" and "Commentary", whose text is the
    page's and its commentary's export text (quenzil-tool cat) with each
    CR LF one line break, at the start and after a step to the next page;
  - a step to the next page, and a scroll, are announced by events from
    the panes;
  - the six tool buttons, the bar's two popups and their items, the two
    scroll bars are named, with their roles;
  - "Not Found!" comes as an alert; "Choose Font" has its lists, its
    preview and its two letter bases as radio buttons; the About box's link
    is a link;
  - the search dialog shows the stored pattern in reading order, has the 28
    keys of its letter keyboard as buttons that type when pressed, and a
    word entered there and OK show its only hit as the selection of the
    pane that holds it, announced;
  - "Choose Section" is a tree with every chapter of the index, the
    current page's chapter open and the others closed; opening a chapter
    shows its pages, and pressing a page shows it in the reader.

Every wait is bounded. Prints each failure and exits 1 when there was one.
  atspi_probe.py TOOL PAGE STORED
TOOL is quenzil-tool.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TOOL = sys.argv[1]
PAGE = int(sys.argv[2])
STORED = bytes.fromhex(sys.argv[3])

failures = []


class Missing(Exception):
    """A step cannot go on: what it needs is not there."""


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr, flush=True)


def check(condition, message):
    if not condition:
        fail(message)
    return condition


# --- The volume, as the companion tool gives it --------------------------------------------


def tool(*args):
    return subprocess.run([TOOL, *args], check=False, capture_output=True, text=True).stdout


def article_text(number):
    """The export text of an article with each CR LF one line break."""
    return tool("cat", str(number)).replace("\r\n", "\n")


# The keyboard order of the letter keyboard, in letter code, and the letter
# each code byte shows as under the default letter base (the Hebrew block).
KEYBOARD_ORDER = "abcdefghijlkmonqprsutwvxyz{"
LETTER_BASE = 0x5D0


def letter(code):
    return chr(LETTER_BASE + code - 0x61)


def index_records():
    """(id, level, text) of every record of the index, in order."""
    records = []
    for line in tool("dump", "31767").splitlines():
        fields = line.split(" ", 4)
        if len(fields) == 5:
            records.append((int(fields[1], 16), int(fields[3], 16), fields[4]))
    return records


# --- Waiting and the event loop --------------------------------------------------------------

events = []


def on_event(event):
    try:
        source = event.source
        events.append((event.type, source.name if source else "", source.getRole() if source else None, event.detail1, source))
    except Exception:  # an object gone while its event was queued
        pass


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.02)


def wait_for(probe, timeout=8.0):
    """probe's first true answer within the timeout, else its last one."""
    end = time.monotonic() + timeout
    while True:
        try:
            answer = probe()
        except Exception:  # the tree is changing under us: ask again
            answer = None
        if answer or time.monotonic() > end:
            return answer
        pump(0.1)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        pump(0.15)


# --- The accessible tree ---------------------------------------------------------------------


def children(acc):
    # The library keeps what it learnt of an object and trusts the toolkit's
    # change events to keep it true; ask afresh instead.
    acc.clearCache()
    out = []
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def descendants(acc, depth=10):
    for child in children(acc):
        yield child
        if depth > 1:
            yield from descendants(child, depth - 1)


def role(acc):
    return acc.getRole()


def states(acc):
    acc.clearCache()
    return set(acc.getState().getStates())


def interfaces(acc):
    return set(pyatspi.listInterfaces(acc))


def describe(acc):
    return "%s %r" % (acc.getRoleName(), acc.name)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == "quenzil":
            return app
    return None


APP = None


def top_windows():
    return [w for w in children(APP) if pyatspi.STATE_SHOWING in states(w) or pyatspi.STATE_VISIBLE in states(w)]


def main_frame():
    for window in children(APP):
        if window.name == "Quenzil" and role(window) in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_FILLER):
            return window
    return None


def open_window(title, roles, timeout=8.0):
    """The shown top-level window of that title and one of those roles."""

    def probe():
        for window in top_windows():
            if window.name == title and role(window) in roles:
                return window
        return None

    window = wait_for(probe, timeout)
    if window is None:
        seen = ", ".join(describe(w) for w in top_windows())
        raise Missing("no %s named %r appeared (the application shows: %s)" % ("/".join(str(r) for r in roles), title, seen))
    return window


DIALOG_ROLES = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_FILLER)


def gone(window):
    def probe():
        try:
            return not (pyatspi.STATE_SHOWING in states(window) or pyatspi.STATE_VISIBLE in states(window)) or window not in children(APP)
        except Exception:
            return True

    return wait_for(probe, 5.0)


def pane(name):
    """The pane's text object: named so, with the Text interface, not its scroll bar."""
    frame = main_frame()
    if frame is None:
        raise Missing("the main window \"Quenzil\" is not in the application's tree")
    for acc in descendants(frame):
        if acc.name == name and role(acc) != pyatspi.ROLE_SCROLL_BAR and "Text" in interfaces(acc):
            return acc
    raise Missing("no text object named %r in the main window" % name)


def text_of(acc):
    return acc.queryText().getText(0, -1)


def expect_page(page, when):
    """Both panes show the page and its commentary (the article after it)."""
    for name, article in (("Text", page), ("Commentary", page + 1)):
        expected = article_text(article)
        shown = wait_for(lambda: text_of(pane(name)) == expected, 8.0)
        if not shown:
            got = text_of(pane(name))
            fail("%s: the %s pane reads %d characters beginning %r, not article %d's %d beginning %r"
                 % (when, name, len(got), got[:40], article, len(expected), expected[:40]))


def actions(acc):
    if "Action" not in interfaces(acc):
        return []
    action = acc.queryAction()
    return [action.getName(i).lower() for i in range(action.nActions)]


def do_action(acc, wanted):
    """Does the first of the wanted actions that the object has."""
    names = actions(acc)
    for want in wanted:
        if want in names:
            acc.queryAction().doAction(names.index(want))
            return True
    raise Missing("%s has none of the actions %s (it has %s)" % (describe(acc), wanted, names))


PRESS = ("press", "activate", "click", "jump", "toggle")


def escape_from(window, what):
    key("Escape")
    check(gone(window), "Escape left %s open" % what)


# --- The steps -------------------------------------------------------------------------------


def the_panes_at_start():
    expect_page(PAGE, "at the start")


def the_main_windows_controls():
    frame = main_frame()
    buttons = [a for a in descendants(frame) if role(a) == pyatspi.ROLE_PUSH_BUTTON]
    names = [b.name for b in buttons]
    tools = ["Previous Article", "Choose Article", "Next Article", "Choose Font", "Search", "Search Again"]
    found = [n for n in names if n in tools]
    check(found == tools, "the tool buttons are named %s, expected push buttons %s in that order" % (names, tools))
    for popup in ("Go", "Tamrel"):
        check(popup in names, "no push button named %r for the bar's popup (buttons: %s)" % (popup, names))
    check(all(n for n in names), "a push button of the main window has no name: %s" % names)
    bars = sorted(a.name for a in descendants(frame) if role(a) == pyatspi.ROLE_SCROLL_BAR)
    check(bars == ["Commentary", "Text"], "the scroll bars are named %s, expected \"Text\" and \"Commentary\"" % bars)
    part_roles = [pane(n).getRoleName() for n in ("Text", "Commentary")]
    print("the panes' role: %s" % part_roles)


MENU_ITEM_ROLES = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)
POPUPS = [
    ("alt+g", "Go", ["About", "Check For Updates", "Font", "Reverse", "Index", "Bookmark", "Previous Article",
                     "Next Article", "Search", "Search Again", "Copy", "Append to ClipBoard", "Exit"]),
    ("alt+t", "Tamrel", ["1/4 Screen", "1/3 Screen", "1/2 Screen", "2/3 Screen", "3/4 Screen", "None"]),
]


def the_bars_popups():
    for keys, title, items in POPUPS:
        del events[:]
        key(keys)

        # A popup is no top-level window of the application: a screen reader
        # learns of it by its event, as it shows.
        def probe():
            for kind, _, r, shown, source in events:
                if kind == "object:state-changed:showing" and r in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU) and shown:
                    return source
            return None

        menu = wait_for(probe, 5.0)
        if menu is None:
            fail("%s showed no popup menu (events: %s)" % (keys, [e[:2] for e in events[:20]]))
            key("Escape")
            continue
        check(menu.name == title, "the popup %s opens is named %r, expected %r" % (keys, menu.name, title))
        entries = [a for a in children(menu) if role(a) in MENU_ITEM_ROLES]
        # A menu item may carry its shortcut after a tab; what a user hears first is its text.
        names = [a.name.split("\t")[0] for a in entries]
        check(names == items, "the items of %r are %s, expected %s" % (title, names, items))
        key("Escape")
        check(wait_for(lambda: pyatspi.STATE_SHOWING not in states(menu), 5.0), "Escape left the popup %r open" % title)


def a_step_and_a_scroll_are_announced():
    del events[:]
    key("Right")
    expect_page(PAGE + 2, "after Right")
    wait_for(lambda: any(name in ("Text", "Commentary") and r != pyatspi.ROLE_SCROLL_BAR for _, name, r, _, _ in events), 5.0)
    from_panes = [e[:2] for e in events if e[1] in ("Text", "Commentary") and e[2] != pyatspi.ROLE_SCROLL_BAR]
    check(from_panes, "a step to the next page sent no event from a pane (events: %s)" % [e[:2] for e in events[:20]])
    # Page Down scrolls the text pane (the one keys act on): announced by it.
    del events[:]
    key("Next")
    wait_for(lambda: any(e[1] == "Text" and e[2] != pyatspi.ROLE_SCROLL_BAR for e in events), 5.0)
    check(any(e[1] == "Text" and e[2] != pyatspi.ROLE_SCROLL_BAR for e in events),
          "Page Down in the text sent no event from the Text pane (events: %s)" % [e[:2] for e in events[:20]])


def not_found_is_an_alert():
    key("F3")
    box = open_window("Quenzil", (pyatspi.ROLE_ALERT,))
    said = [box.name, box.description] + [a.name for a in descendants(box)]
    if "Text" in interfaces(box):
        said.append(text_of(box))
    for acc in descendants(box):
        if "Text" in interfaces(acc):
            said.append(text_of(acc))
    check(any("Not Found!" in s for s in said if s), "the alert does not read \"Not Found!\" (it reads %s)" % said)
    key("Return")
    check(gone(box), "Enter left the \"Not Found!\" box open")


def choose_font():
    key("ctrl+f")
    dialog = open_window("Choose Font", DIALOG_ROLES)
    inside = list(descendants(dialog))
    lists = [a for a in inside if role(a) in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE)]
    check(len(lists) >= 2, "\"Choose Font\" shows %d lists, expected the faces and the sizes" % len(lists))
    check(all(a.name for a in lists), "a list of \"Choose Font\" has no name: %s" % [describe(a) for a in lists])
    previews = [a for a in inside if "Text" in interfaces(a) and a not in lists]
    letters = "".join(letter(ord(c)) for c in KEYBOARD_ORDER)
    preview = [a for a in previews if sorted(text_of(a)) == sorted(letters)]
    check(preview, "no text of \"Choose Font\" holds the 27 letters of the preview (texts: %s)"
          % [(describe(a), text_of(a)) for a in previews])
    check(all(a.name for a in preview), "the preview of \"Choose Font\" has no name")
    radios = {a.name: a for a in inside if role(a) == pyatspi.ROLE_RADIO_BUTTON}
    check(sorted(radios) == ["224", "5D0"], "the letter bases are the radio buttons %s, expected \"224\" and \"5D0\" (controls: %s)"
          % (sorted(radios), [describe(a) for a in inside if a.name in ("224", "5D0")]))
    if "5D0" in radios:
        check(pyatspi.STATE_CHECKED in states(radios["5D0"]), "the letter base 5D0 in force is not the checked radio button")
    escape_from(dialog, "\"Choose Font\"")


def the_about_link():
    key("F1")
    dialog = wait_for(lambda: [w for w in top_windows() if role(w) == pyatspi.ROLE_DIALOG], 8.0)
    if not dialog:
        raise Missing("F1 opened no About box (the application shows: %s)" % [describe(w) for w in top_windows()])
    dialog = dialog[0]
    links = [a for a in descendants(dialog) if role(a) == pyatspi.ROLE_LINK]
    check(len(links) == 1 and links[0].name, "the About box has the links %s, expected one named link" % [describe(a) for a in links])
    if links:
        check(any(a in actions(links[0]) for a in PRESS), "the About box's link has no action to follow it: %s" % actions(links[0]))
    escape_from(dialog, "the About box")


def single_hit_word():
    """A word of four letters or more that stands once in the whole volume."""
    letters = set(chr(c) for c in range(LETTER_BASE, LETTER_BASE + 27))
    tried = set()
    for article in range(PAGE + 4, PAGE + 40):
        for word in article_text(article).split():
            if len(word) < 4 or word in tried or not set(word) <= letters:
                continue
            tried.add(word)
            hits = tool("grep", word).splitlines()
            if len(hits) == 1:
                return word, hits[0].split("\t")
            if len(tried) > 200:
                raise Missing("none of 200 words stands once in the volume")
    raise Missing("no word stands once in the volume")


def search_dialog():
    key("alt+F3")
    dialog = open_window("Quenzil", (pyatspi.ROLE_DIALOG,))
    inside = list(descendants(dialog))
    edits = [a for a in inside if "EditableText" in interfaces(a) or pyatspi.STATE_EDITABLE in states(a)]
    if len(edits) != 1:
        raise Missing("the search dialog has the edits %s, expected one" % [describe(a) for a in edits])
    edit = edits[0]
    reading = "".join(letter(b) for b in reversed(STORED))
    check(text_of(edit) == reading, "the search edit reads %r, expected the stored pattern in reading order %r" % (text_of(edit), reading))
    groups = [a for a in inside if a.name == "Letter keyboard"]
    if not groups:
        raise Missing("the search dialog has no group named \"Letter keyboard\" (it holds: %s)" % [describe(a) for a in inside])
    keys = children(groups[0])
    names = [k.name for k in keys]
    expected = [letter(ord(c)) for c in KEYBOARD_ORDER] + ["Space"]
    check(names == expected, "the letter keyboard's keys are %s, expected %s" % (names, expected))
    check(all(role(k) == pyatspi.ROLE_PUSH_BUTTON for k in keys), "a key of the letter keyboard is not a push button: %s"
          % [k.getRoleName() for k in keys])
    if names != expected:
        raise Missing("the letter keyboard cannot be used")
    # A screen reader user types on the keys: the edit is emptied, then the
    # word's letters pressed in reading order.
    key("End", "shift+Home", "BackSpace")
    check(wait_for(lambda: text_of(edit) == "", 3.0), "Shift+Home and Backspace left %r in the search edit" % text_of(edit))
    word, (article, _, _, hit) = single_hit_word()
    for c in word:
        do_action(keys[names.index(c)], PRESS)
        pump(0.05)
    check(wait_for(lambda: text_of(edit) == word, 3.0),
          "pressing the keys of %r typed %r into the search edit (it reads in reading order)" % (word, text_of(edit)))
    do_action(keys[names.index("Space")], PRESS)
    check(wait_for(lambda: text_of(edit) == word + " ", 3.0), "pressing \"Space\" made the edit %r" % text_of(edit))
    key("BackSpace")
    check(wait_for(lambda: text_of(edit) == word, 3.0), "Backspace after the space left %r" % text_of(edit))
    # OK: the only hit shows as the selection of its pane.
    del events[:]
    key("Return")
    check(gone(dialog), "Enter with %r left the search dialog open" % word)
    article = int(article)
    name = "Text" if article % 2 else "Commentary"
    expect_page(article if article % 2 else article - 1, "after the search for %r" % word)
    text = pane(name).queryText()

    def selection():
        if text.getNSelections() < 1:
            return None
        start, end = text.getSelection(0)
        return text.getText(start, end)

    selected = wait_for(lambda: selection() == hit, 5.0)
    check(selected, "after the search for %r the %s pane selects %r, expected the hit %r of article %d"
          % (word, name, selection(), hit, article))
    wait_for(lambda: any(e[1] == name for e in events), 5.0)
    check(any(e[1] == name for e in events), "the hit in the %s pane sent no event from it (events: %s)" % (name, [e[:2] for e in events[:20]]))
    return article if article % 2 else article - 1


def choose_section(page):
    key("ctrl+d")
    dialog = open_window("Choose Section", DIALOG_ROLES)
    trees = [a for a in descendants(dialog) if role(a) in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)]
    if not trees or trees[0].name != "Choose Section":
        raise Missing("\"Choose Section\" holds no tree named so (it holds: %s)" % [describe(a) for a in descendants(dialog)])
    tree = trees[0]

    def items():
        return [a for a in descendants(tree, 3) if role(a) in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)]

    records = index_records()
    chapters = [(i, text) for i, (ident, _, text) in enumerate(records) if ident & 0x8000]
    shown = {a.name: a for a in items()}
    missing = [text for _, text in chapters if text not in shown]
    check(not missing, "the chooser's tree lacks the chapters %s (its items: %s)" % (missing, list(shown)[:30]))
    # Every chapter starts closed; the current page's entry and the entry
    # after it are shown under theirs, the keyboard cursor on the current one.
    holder = None
    for i, (ident, _, text) in enumerate(records):
        if ident & 0x8000:
            holder = text
        elif ident == 0x4000 | page:
            break
    at = next(i for i, (ident, _, _) in enumerate(records) if ident == 0x4000 | page)
    page_name = records[at][2]
    for _, text in chapters:
        if text in shown:
            s = states(shown[text])
            check(pyatspi.STATE_EXPANDABLE in s and pyatspi.STATE_EXPANDED not in s,
                  "the chapter %r is not a closed chapter that opens (states %s)" % (text, [pyatspi.stateToString(x) for x in s]))
    order = [a.name for a in items()]
    revealed = [page_name] + ([records[at + 1][2]] if not records[at + 1][0] & 0x8000 else [])
    if check(holder in order and order[order.index(holder) + 1:order.index(holder) + 1 + len(revealed)] == revealed,
             "the items under %r are not the current page's entry and the next, %s (items: %s)" % (holder, revealed, order[:30])):
        check(pyatspi.STATE_FOCUSED in states(shown[page_name]), "the keyboard cursor is not on the current page's entry %r" % page_name)
    # Opening a chapter shows its pages; pressing one shows it.
    closed = [(i, text) for i, text in chapters if text != holder][0]
    do_action(shown[closed[1]], ("expand", "toggle", "press", "activate"))
    pages = []
    for ident, _, text in records[closed[0] + 1:]:
        if ident & 0x8000:
            break
        pages.append((ident & 0x3FFF, text))
    opened = wait_for(lambda: all(text in [a.name for a in items()] for _, text in pages), 5.0)
    check(opened, "opening the chapter %r did not show its pages %s" % (closed[1], [t for _, t in pages]))
    check(wait_for(lambda: pyatspi.STATE_EXPANDED in states({a.name: a for a in items()}[closed[1]]), 3.0),
          "the chapter %r opened is not expanded" % closed[1])
    # Closing it hides them again; open once more for the choice below.
    do_action({a.name: a for a in items()}[closed[1]], ("collapse", "toggle", "press", "activate"))
    check(wait_for(lambda: not any(text in [a.name for a in items()] for _, text in pages), 5.0),
          "closing the chapter %r left its pages shown" % closed[1])
    check(wait_for(lambda: pyatspi.STATE_EXPANDED not in states({a.name: a for a in items()}[closed[1]]), 3.0),
          "the chapter %r closed is still expanded" % closed[1])
    do_action({a.name: a for a in items()}[closed[1]], ("expand", "toggle", "press", "activate"))
    check(wait_for(lambda: all(text in [a.name for a in items()] for _, text in pages), 5.0),
          "opening the chapter %r again did not show its pages" % closed[1])
    target, target_name = pages[1]
    entry = {a.name: a for a in items()}[target_name]
    do_action(entry, PRESS)
    check(gone(dialog), "pressing the page %r left the chooser open" % target_name)
    expect_page(target, "after pressing the page %r in the chooser" % target_name)


def main():
    global APP
    APP = wait_for(application, 20.0)
    if APP is None:
        print("FAIL: no application \"quenzil\" on the accessibility bus", file=sys.stderr)
        return 1
    for kind in ("object:text-changed", "object:text-selection-changed", "object:state-changed",
                 "object:visible-data-changed", "object:text-caret-moved", "focus:"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    pump(0.5)
    if not wait_for(main_frame, 10.0):
        print("FAIL: the application has no window \"Quenzil\"", file=sys.stderr)
        return 1
    page = PAGE + 2
    for step in (the_panes_at_start, the_main_windows_controls, the_bars_popups, a_step_and_a_scroll_are_announced,
                 not_found_is_an_alert, choose_font, the_about_link, search_dialog, choose_section):
        print("step: " + step.__name__.replace("_", " "), flush=True)
        try:
            if step is search_dialog:
                page = step()
            elif step is choose_section:
                step(page)
            else:
                step()
        except Missing as missing:
            fail("%s: %s" % (step.__name__.replace("_", " "), missing))
            # Close whatever the step left open before the next one.
            for _ in range(2):
                if len(top_windows()) > 1:
                    key("Escape")
                    pump(0.3)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
