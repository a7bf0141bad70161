"""Walks the songbook's accessibility tree as a screen reader (Orca) sees it
and works it with the keyboard and a presenter remote's keys: every control
of every page has a role, a German name, an action where it can be clicked,
a state where it switches and a value where it steps; Tab, the arrow keys and
the remote's keys move the focus with focus events; the song page is named
after its song and the sung line is told once per line.

Run by screen_reader.sh (Xvfb, its own D-Bus session and accessibility bus,
the program started); exit code 77 where at-spi cannot be reached."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORD = re.compile(r"\w{2}")
# What a control may be, and what each must offer.
CLICKED = {"push button", "link", "list item"}
SWITCHES = {"check box", "toggle button"}
STEPPERS = {"spin button"}
CHOOSERS = {"combo box", "text", "entry"}
CONTROLS = CLICKED | SWITCHES | STEPPERS | CHOOSERS
failures = []
events = []


def role_of(obj):
    """The object's role name; AT-SPI 2.56 (Debian 13) names a push button
    "button", as earlier ones name it "push button"."""
    role = obj.getRoleName()
    return "push button" if role == "button" else role


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def pump(seconds):
    """Lets at-spi's events arrive for `seconds`."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def on_event(event):
    try:
        events.append((event.type, role_of(event.source), event.source.name or "", event.detail1))
    except Exception:  # the source went while the event travelled
        pass


def states(obj):
    return set(obj.getState().getStates())


def showing(obj):
    return pyatspi.STATE_SHOWING in states(obj)


def descendants(obj):
    """Every object below `obj`, but what lies in a combo box (its list of
    choices is the combo box's own)."""
    for child in obj:
        if child is None:
            continue
        yield child
        if role_of(child) != "combo box":
            yield from descendants(child)


def action_names(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def find(root, role, name=None, shown=True):
    for obj in descendants(root):
        if role_of(obj) == role and (name is None or obj.name == name) and (not shown or showing(obj)):
            return obj
    return None


def wait_for(what, probe, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        found = probe()
        if found:
            return found
        pump(0.2)
    fail(what)
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=False)
    pump(1.0)


def focus_events():
    return [(role, name) for kind, role, name, on in events if kind == "object:state-changed:focused" and on]


def expect_focus(what, role, name):
    pump(0.5)
    seen = focus_events()
    if (role, name) not in seen:
        fail(f"{what}: no focus event for {role} '{name}' (seen: {seen[-5:]})")
    events.clear()


def check_page(page, name):
    """Every control shown on the page: its role, a German name, its action,
    state or value; nothing that takes the focus without a role."""
    controls = 0
    for obj in descendants(page):
        if not showing(obj):
            continue
        role, label = role_of(obj), obj.name or ""
        focusable = pyatspi.STATE_FOCUSABLE in states(obj)
        if role not in CONTROLS:
            if focusable and role not in {"label", "text"}:
                fail(f"{name}: '{label}' takes the focus as a {role}")
            continue
        controls += 1
        if not WORD.search(label):
            fail(f"{name}: a {role} without a name ('{label}')")
        enabled = pyatspi.STATE_SENSITIVE in states(obj)
        if role in CLICKED and enabled and not any(a.lower() in {"press", "click", "activate"} for a in action_names(obj)):
            fail(f"{name}: {role} '{label}' has no action to press it ({action_names(obj)})")
        if role in SWITCHES and pyatspi.STATE_CHECKABLE not in states(obj) and "Toggle" not in action_names(obj):
            fail(f"{name}: {role} '{label}' tells no state")
        if role in STEPPERS:
            try:
                value = obj.queryValue()
                if not value.minimumValue <= value.currentValue <= value.maximumValue:
                    fail(f"{name}: spin button '{label}' at {value.currentValue} outside "
                         f"{value.minimumValue}..{value.maximumValue}")
            except NotImplementedError:
                fail(f"{name}: spin button '{label}' tells no value")
    if controls == 0:
        fail(f"{name}: no control shown")
    return controls


def parents_place(app, contents):
    """"Für Eltern" pressed by its action: the sum, then the place's check
    boxes with their state and steppers as spin buttons with their values."""
    link = find(contents, "link", "Für Eltern")
    if not link:
        fail("contents: no link 'Für Eltern'")
        return
    link.queryAction().doAction(0)
    pump(1.0)
    question = wait_for("'Für Eltern' shows no sum", lambda: next(
        (obj for obj in descendants(app) if showing(obj) and role_of(obj) == "label"
         and re.search(r"\d+\s*\+\s*\d+", obj.name or "")), None))
    if question:
        first, second = map(int, re.search(r"(\d+)\s*\+\s*(\d+)", question.name).groups())
        answer = find(app, "text") or find(app, "entry")
        if not answer:
            fail("the sum has no answer box")
            return
        answer.queryEditableText().setTextContents(str(first + second))
        pump(0.3)
        # The answer box takes Enter as its button does.
        subprocess.run(["xdotool", "key", "Return"], check=False)
        pump(1.5)
    steppers = wait_for("the parents' place shows no spin button",
                        lambda: [obj for obj in descendants(app) if showing(obj) and role_of(obj) == "spin button"])
    if not steppers:
        return
    place = steppers[0].parent
    while place is not None and role_of(place) not in {"panel", "filler"}:
        place = place.parent
    check_page(place or app, "parents' place")
    switches = [obj for obj in descendants(app) if showing(obj) and role_of(obj) in SWITCHES]
    if len(switches) < 2:
        fail(f"the parents' place shows {len(switches)} check boxes")
    melody = [obj for obj in switches if obj.name.startswith("Melodie")]
    if not melody or pyatspi.STATE_CHECKED not in states(melody[0]):
        fail("the parents' place: 'Melodie' is not a checked check box")
    names = sorted(obj.name for obj in steppers)
    if names != sorted(["Tonart", "Tempo", "Lautstärke", "Rote Silbe"]):
        fail(f"the parents' place: spin buttons {names}")
    tempo = [obj for obj in steppers if obj.name == "Tempo"]
    if tempo:
        value = tempo[0].queryValue()
        before = value.currentValue
        if (value.minimumValue, before, value.maximumValue) != (50, 100, 150):
            fail(f"Tempo spin button: {value.minimumValue} <= {before} <= {value.maximumValue}")
        actions = tempo[0].queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if "Increase" in names:
            actions.doAction(names.index("Increase"))
            pump(0.5)
            if tempo[0].queryValue().currentValue != before + 10:
                fail(f"Tempo spin button: increase leaves {tempo[0].queryValue().currentValue}")
        else:
            fail(f"Tempo spin button: actions {names}")


def main():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print(f"screen reader test: skipped, at-spi cannot be reached ({error})")
        return 77
    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Tirilo":
                return app
        return None

    app = wait_for("the songbook does not show on the accessibility bus", application, 30)
    if not app:
        return 1
    cover = wait_for("no cover page 'Titelseite'", lambda: find(app, "panel", "Titelseite"))
    if not cover:
        return 1
    # Listening once the program is on the bus; it learns of the listeners
    # from the registry, which may take a while on a busy machine.
    for kind in ("object:state-changed:focused", "object:property-change:accessible-name"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    pump(3.0)
    # The window takes the keyboard (no window manager gives it the focus).
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tirilo$"], capture_output=True, text=True).stdout.split()
    for w in window:
        subprocess.run(["xdotool", "windowfocus", w], check=False)
    pump(1.0)

    # The cover: two push buttons; Tab moves the focus between them.
    check_page(cover, "cover")
    for name in ("zu den Liedern", "Liedenbuch schliessen"):
        if not find(cover, "push button", name):
            fail(f"cover: no push button '{name}'")
    events.clear()
    key("Tab", "Tab")
    expect_focus("cover, Tab", "push button", "Liedenbuch schliessen")

    # Enter opens the contents, whatever is lit: the list "Lieder".
    key("Return")
    contents = wait_for("Enter on the cover does not show 'Inhalt'", lambda: find(app, "panel", "Inhalt"))
    if not contents:
        return 1
    check_page(contents, "contents")
    songs = find(contents, "list", "Lieder")
    if not songs:
        fail("contents: no list 'Lieder'")
    else:
        items = [item for item in songs if item is not None]
        if len(items) != 18 or any(role_of(item) != "list item" for item in items):
            fail(f"contents: the list 'Lieder' holds {len(items)} items, roles "
                 f"{sorted({role_of(item) for item in items})}")
        if items and items[0].name != "Alle meine Entchen":
            fail(f"contents: the first title is '{items[0].name}'")
    events.clear()
    key("Down", "Down")
    expect_focus("contents, arrow keys", "list item", "Auf unsrer Wiese gehet was")
    key("Up", "shift+Tab")
    expect_focus("contents, Shift+Tab from the first title", "link", "Für Eltern")
    # The remote's way to the song lists: "Singkreis" before the first title,
    # F5 opens the chooser (no list yet: "Gute Nacht" lit), Escape closes it.
    key("Next", "Prior")
    expect_focus("contents, Page Up before the first title", "link", "Singkreis")
    key("F5")
    expect_focus("the Singkreis chooser, F5", "link", "Gute Nacht")
    key("Escape")
    expect_focus("the Singkreis chooser, Escape", "link", "Singkreis")
    # The remote: Page Down lights a title, F5 sings it.
    key("Next")
    expect_focus("contents, Page Down", "list item", "Alle meine Entchen")
    key("F5")
    song = wait_for("F5 does not open the song page named 'Alle meine Entchen'",
                    lambda: find(app, "panel", "Alle meine Entchen"))
    if not song:
        return 1
    check_page(song, "song page")
    pump(16.0)  # past the prelude, two lines sung
    lines = [name for kind, role, name, _ in events
             if kind == "object:property-change:accessible-name" and role == "label"]
    if len([1 for role, name in focus_events() if role == "label"]) == 0:
        fail(f"song page: the lyrics do not take the focus while the song sings ({focus_events()})")
    if len(lines) < 2:
        fail(f"song page: {len(lines)} sung lines told in 16 seconds")
    for before, after in zip(lines, lines[1:]):
        if before == after:
            fail(f"song page: the line '{after}' told twice in a row")
    if any(len(line.split()) < 2 for line in lines):
        fail(f"song page: told by syllable, not by line: {lines}")
    print("lines told:", lines)
    events.clear()
    key("period")  # the remote's "blank screen": pause
    expect_focus("song page, pause", "push button", "Wiedergabe")
    # The push button's action works as its click does: back to the contents.
    back = [obj for obj in descendants(song) if role_of(obj) == "push button" and obj.name == "Zurück"]
    if back:
        back[0].queryAction().doAction(0)
        contents = wait_for("'Zurück' pressed by its action does not show the contents",
                            lambda: find(app, "panel", "Inhalt"))
    else:
        fail("song page: no push button 'Zurück'")
    if contents:
        parents_place(app, contents)

    # Every switch and stepper anywhere, shown or not: its state or value.
    for obj in descendants(app):
        role = role_of(obj)
        if role in SWITCHES and pyatspi.STATE_CHECKABLE not in states(obj) and "Toggle" not in action_names(obj):
            fail(f"{role} '{obj.name}' tells no state")
        if role in STEPPERS:
            try:
                obj.queryValue()
            except NotImplementedError:
                fail(f"spin button '{obj.name}' tells no value")

    # Out of the place and back to the cover by keys; "schliessen" pressed by
    # its action ends the program (screen_reader.sh checks how).
    key("Escape", "Escape")
    close = wait_for("Escape twice does not bring the cover back",
                     lambda: find(app, "push button", "Liedenbuch schliessen"))
    if close:
        close.queryAction().doAction(0)
        wait_for("'Liedenbuch schliessen' pressed by its action does not end the songbook",
                 lambda: application() is None, 20)

    if failures:
        print(f"screen reader test: {len(failures)} faults")
        return 1
    print("screen reader test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
