"""A Singkreis's round on the real program, run by singkreis-round.sh (Xvfb,
a private D-Bus session with its accessibility bus, the own song imported).

The controls are found on the accessibility bus and clicked with the mouse
at their place on the screen (xdotool); the list is made with clicks alone
but for its name, which is typed. After a restart the list is played by a
presenter remote's keys alone. Exit code 1 with the first failure named."""
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = os.environ["ROUND_PROGRAM"]
TOOL = os.environ["ROUND_TOOL"]
SHOTS = os.environ["ROUND_SHOTS"]
WORK = os.environ["ROUND_WORK"]
TIMEOUT = float(os.environ.get("WALKTHROUGH_TIMEOUT", "60"))
OWN = "Kleine Schnecke"
SONGS = [OWN, "Backe backe Kuchen", "Häschen in der Grube"]
LIST = "Morgenkreis"
started = time.time()
shot_number = 0
app_process = None


class Failed(Exception):
    pass


def say(text):
    print(f"singkreis round: [{time.time() - started:.0f}s] {text}", flush=True)


def pump(seconds):
    """Lets at-spi's events arrive for `seconds`."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def role_of(obj):
    role = obj.getRoleName()
    return "push button" if role == "button" else role


def showing(obj):
    try:
        return pyatspi.STATE_SHOWING in obj.getState().getStates()
    except Exception:  # gone meanwhile
        return False


def descendants(obj):
    for child in obj:
        if child is None:
            continue
        yield child
        if role_of(child) != "combo box":
            yield from descendants(child)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tirilo":
            return app
    return None


def find(role, name, root=None):
    """The shown object of that role whose name matches (a regular expression)."""
    root = root or application()
    if root is None:
        return None
    try:
        for obj in descendants(root):
            if role_of(obj) == role and re.fullmatch(name, obj.name or "") and showing(obj):
                return obj
    except Exception:  # the tree changed while it was walked
        return None
    return None


def wait_for(what, probe, seconds=TIMEOUT):
    end = time.time() + seconds
    while time.time() < end:
        found = probe()
        if found:
            return found
        pump(0.2)
    snap("failed")
    raise Failed(f"{what} (waited {seconds:.0f}s)")


def await_shown(role, name, root=None, seconds=TIMEOUT):
    return wait_for(f"no {role} '{name}' shown", lambda: find(role, name, root), seconds)


def snap(name):
    global shot_number
    shot_number += 1
    path = os.path.join(SHOTS, f"{shot_number:02d}-{name}.png")
    subprocess.run(["import", "-window", "root", path], check=False, stderr=subprocess.DEVNULL)
    return path


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False)


def centre(obj):
    box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def click(obj, what=None):
    """A real click of the mouse on the middle of `obj`."""
    x, y = centre(obj)
    xdotool("mousemove", str(x), str(y))
    pump(0.3)
    xdotool("click", "1")
    pump(0.5)
    if what:
        say(f"clicked {what}")


def keys(*names):
    xdotool("key", "--delay", "300", *names)
    pump(0.5)


def focus_window(title):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                         capture_output=True, text=True).stdout.split()
    for w in ids:
        xdotool("windowfocus", "--sync", w)
    pump(0.5)


def start(log):
    global app_process
    app_process = subprocess.Popen([PROGRAM], stdout=open(os.path.join(WORK, log), "w"), stderr=subprocess.STDOUT)
    wait_for("the songbook does not show on the accessibility bus", application, 30)
    await_shown("panel", "Titelseite")
    pump(2.0)
    focus_window("^Tirilo$")


def stop():
    global app_process
    if app_process and app_process.poll() is None:
        app_process.send_signal(signal.SIGTERM)
        app_process.wait(20)
    app_process = None
    # The bus forgets the program.
    wait_for("the songbook stays on the accessibility bus", lambda: application() is None, 20)


def list_items(name):
    items = find("list", name)
    return [item.name for item in items if item is not None] if items else []


def make_the_list():
    """The parents' place, "Singkreise …", a new list named and filled by
    clicks from both books."""
    click(await_shown("push button", "zu den Liedern"), "zu den Liedern")
    await_shown("panel", "Inhalt")
    click(await_shown("link", "Für Eltern"), "Für Eltern")
    click(await_shown("push button", "Singkreise zusammenstellen"), "Singkreise …")
    await_shown("dialog", "Singkreise")
    click(await_shown("push button", "Neuer Singkreis"), "Neuer Singkreis")
    # The name is the one thing typed: the new name stands selected.
    pump(0.5)
    xdotool("type", "--delay", "60", LIST)
    book = await_shown("list", "Alle Lieder")
    for title in SONGS:
        label = title + " (Meine Lieder)" if title == OWN else title
        item = None
        for _ in range(30):
            item = next((i for i in book if i is not None and i.name.strip() == label), None)
            if item is not None and showing(item):
                break
            # Out of sight: the mouse wheel scrolls the list (down, and up again at its end).
            x, y = centre(book)
            xdotool("mousemove", str(x), str(y))
            xdotool("click", "5" if title == OWN else "4")
            pump(0.3)
        if item is None or not showing(item):
            raise Failed(f"the editor's list of all songs does not show '{label}'")
        click(item, f"'{label}'")
        click(await_shown("push button", "Lied in den Singkreis nehmen"), "Dazunehmen")
    names = wait_for("the Singkreis does not hold its three songs in order",
                     lambda: (lambda got: got if [n.replace(" (Meine Lieder)", "").strip() for n in got] == SONGS else None)(
                         list_items("Lieder des Singkreises")))
    snap("editor")
    say(f"the list holds {names}")
    click(await_shown("push button", "Schließen"), "Schließen")
    # Stored at once, the tool sees it too.
    listed = subprocess.run([TOOL, "list"], capture_output=True, text=True).stdout
    if LIST not in listed:
        raise Failed(f"tirilo-tool list does not show the new list: {listed}")


def await_song(title, seconds=TIMEOUT):
    """The song page named after `title`, no pause over it."""
    return wait_for(f"the song page of '{title}' does not come",
                    lambda: find("panel", re.escape(title)) and not find("panel", "Gleich kommt:.*"), seconds)


def notice(text, shot):
    """The notice box whose sentence matches `text`: its sentence, after a
    screenshot, and OK clicked."""
    sentence = await_shown("label", text)
    told = " ".join(sentence.name.split())
    snap(shot)
    box = sentence.parent
    button = None
    while box is not None and button is None:
        button = find("push button", "OK", box)
        box = box.parent
    if button is None:
        raise Failed(f"the notice '{told}' has no OK")
    click(button, "OK")
    return told


def play_by_remote():
    """From the cover to the list's end by a remote's keys: Page Down, Page
    Up, F5 and nothing else."""
    keys("Next")
    await_shown("panel", "Inhalt")
    keys("Next", "Prior")  # the first title, then "Singkreis" before it
    keys("F5")
    await_shown("list item", LIST)
    snap("chooser")
    say("the list is still there after the restart")
    keys("F5")
    await_song(SONGS[0])
    snap("first-song")
    say(f"'{SONGS[0]}' sings")
    # Sung to its end, the calm pause shows the next song, which then begins by itself.
    await_shown("panel", "Gleich kommt: „" + re.escape(SONGS[1]) + "“", seconds=60)
    paused = time.time()
    snap("pause")
    say("the pause shows the next song")
    await_song(SONGS[1])
    waited = time.time() - paused
    if not 3 <= waited <= 12:
        raise Failed(f"the pause lasted about {waited:.0f}s, not 6")
    snap("second-song")
    say(f"'{SONGS[1]}' began by itself after the pause")
    keys("Next")
    await_song(SONGS[2])
    keys("Prior")
    await_song(SONGS[1])
    keys("Next")
    await_song(SONGS[2])
    say("Page Down and Page Up move within the list")
    keys("Next")  # past the last song: the list's end
    wait_for("the list's end does not lead to the contents page",
             lambda: find("panel", "Inhalt") and not find("panel", re.escape(SONGS[2])))
    say("the list ended on the contents page")


def goodnight_by_remote():
    """"Gute Nacht …" by the remote: the stop before the chooser's first list."""
    keys("F5")  # back from the list the remote stands on "Singkreis"
    await_shown("list item", LIST)
    keys("Prior", "F5")
    await_shown("dialog", "Gute Nacht")
    # Without a window manager the dialog gets the keys by xdotool, as a desktop gives them.
    focus_window("^Gute Nacht$")
    keys("Next")  # the songs: this Singkreis instead of the lullabies
    snap("goodnight-dialog")
    keys("F5")
    await_song(SONGS[0])
    say("Gute Nacht began with the list, by the remote")
    focus_window("^Tirilo$")
    keys("Escape", "Escape")
    await_shown("panel", "Inhalt")


def print_the_list():
    """"Liederheft dieses Singkreises …" into a PDF file."""
    pdf = os.path.join(WORK, "morgenkreis.pdf")
    click(await_shown("link", "Für Eltern"), "Für Eltern")
    click(await_shown("push button", "Singkreise zusammenstellen"), "Singkreise …")
    click(await_shown("push button", "Liederheft dieses Singkreises drucken"), "Liederheft dieses Singkreises …")
    # Qt's print dialog, in German where Qt's translations are installed.
    printing = await_shown("dialog", "Drucken|Print")
    output = wait_for("the print dialog has no output file",
                      lambda: find("text", "Ausgabedatei:|Output file:|Output &file:", printing))
    output.queryEditableText().setTextContents(pdf)
    pump(0.5)
    snap("print-dialog")
    click(await_shown("push button", "Drucken|Print", printing), "Drucken")
    # Printed without a word, or with a notice naming what could not be printed.
    wait_for("the PDF is not written", lambda: find("label", "(?s)Gedruckt, aber:.*")
             or (os.path.exists(pdf) and os.path.getsize(pdf) > 1000), 120)
    told = notice("(?s)Gedruckt, aber:.*", "printed-notice") if find("label", "(?s)Gedruckt, aber:.*") else ""
    wait_for("the PDF is not written", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 1000, 120)
    pump(1.0)
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    cover = " ".join(subprocess.run(["pdftotext", "-f", "1", "-l", "1", pdf, "-"],
                                    capture_output=True, text=True).stdout.split())
    if not cover.startswith(LIST + " Tirilo"):
        raise Failed(f"the songbook's title page reads '{cover}'")
    for title in SONGS:
        if text.count(title) < 2 and not (title == OWN and f"„{OWN}“" in told):
            raise Failed(f"the songbook has no page of '{title}' (nor a notice naming it: '{told}')")
    if pages < 4:
        raise Failed(f"the songbook has {pages} pages")
    say(f"printed: {pages} pages, the title page '{cover}'; told: '{told}'")
    click(await_shown("push button", "Schließen"), "Schließen")


def song_gone():
    """The own song deleted from the library: the list names it once when it
    starts and plays the rest."""
    ids = subprocess.run([TOOL, "library"], capture_output=True, text=True).stdout
    own = next(line.split("\t")[0] for line in ids.splitlines() if OWN in line)
    subprocess.run([TOOL, "remove", own], check=True, capture_output=True)
    start("program3.log")
    keys("Next", "Next", "Prior", "F5")
    await_shown("list item", LIST)
    keys("F5")
    told = notice("(?s).*nicht mehr in der Liederbibliothek.*", "song-gone")
    if told != f"„{OWN}“ ist nicht mehr in der Liederbibliothek. Der Singkreis „{LIST}“ geht mit den übrigen Liedern weiter.":
        raise Failed(f"the notice says '{told}'")
    await_song(SONGS[1])
    pump(1.0)
    if find("push button", "OK"):
        raise Failed("a second notice")
    say("the deleted song is named once; the list plays the rest")


def main():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print(f"singkreis round: skipped, at-spi cannot be reached ({error})")
        return 77
    try:
        start("program1.log")
        make_the_list()
        stop()
        say("the program ended; started again")
        start("program2.log")
        play_by_remote()
        goodnight_by_remote()
        print_the_list()
        stop()
        song_gone()
    except Failed as failure:
        print(f"singkreis round: FAILED: {failure}")
        return 1
    finally:
        if app_process and app_process.poll() is None:
            app_process.kill()
    say(f"all steps passed; screenshots in {SHOTS}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
