"""The Windows edition in wine's own console (wineconsole) on an X server of
its own, as its tests and its benchmark play it: the session of the display
and the wine prefix, and a console with its game, read by the console probe
(tests/windows/windows_probe.cpp) and by screenshots.
"""

import contextlib
import os
import shutil
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

import pixels
import xvfb

# Runs a command in a wine prefix with the tests' settings of wine.
WINE_PREFIX = Path(__file__).resolve().parents[2] / "windows" / "wine-prefix"
TOOLS = ("wine", "wineconsole", "wineserver", "Xvfb", "xdotool", "xwd")


@dataclass
class Session:
    """An X display and a wine prefix made for it."""

    env: dict  # the environment of a program on the display
    prefix: Path

    def command(self, *command):
        """The command line that runs `command` (wine, wineconsole, wineserver) in the prefix."""
        return [str(WINE_PREFIX), str(self.prefix), *command]


@contextlib.contextmanager
def session(out):
    """An X server of its own and the wine prefix OUT/wineprefix, made with
    that display; the server is stopped at the end."""
    for tool in TOOLS:
        if not shutil.which(tool):
            raise SystemExit(f"console: {tool} is missing (scripts/ensure-tools windows-tests installs it)")
    xvfb.make_socket_folder()
    server, display = xvfb.start()
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "DISPLAY"))}
    env["DISPLAY"] = f":{display}"
    wine = Session(env, out / "wineprefix")
    try:
        # Made with the display the consoles will use, so that the first of them finds wine set up for it.
        subprocess.run(wine.command(), env=env, check=True)
        yield wine
    finally:
        server.terminate()
        server.wait()


def parse_report(report):
    """The probe's report of a console: its rows' text, attributes and colour
    table by number, and each other line's value by its first word."""
    state = {"text": {}, "attributes": {}, "colour": {}}
    for line in report.splitlines():
        key, _, value = line.partition(" ")
        if key in ("text", "attributes", "colour"):
            index, _, rest = value.partition(" ")
            state[key][int(index)] = rest
        else:
            state[key] = value
    return state


class Failed(Exception):
    """A check that the run cannot go on without has failed."""


class Console:
    """One wineconsole on the session's display, its game and its checks."""

    def __init__(self, wine, name, exe, probe, out):
        self.wine, self.env = wine, wine.env
        self.name, self.exe, self.probe_exe = name, exe, probe
        self.dir = out / name
        self.checks = []
        self.shots = 0
        self.process = None

    def check(self, passed, what, detail=""):
        self.checks.append((bool(passed), what, detail))
        return passed

    def require(self, passed, what, detail=""):
        if not self.check(passed, what, detail):
            raise Failed(what)

    # -- the console, read by the probe ----------------------------------

    def probe(self, program="zuba.exe"):
        """What the console of `program` shows and how it is set; None where no such program runs."""
        result = subprocess.run(self.wine.command("wine", str(self.probe_exe), program), env=self.env,
                                capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            return None
        return parse_report(result.stdout.decode("utf-8", "replace"))

    def wait_for(self, found, what, limit=60, program="zuba.exe"):
        """Reads the console until `found` holds of it; fails with `what` after `limit` seconds."""
        deadline = time.monotonic() + limit
        state = None
        while time.monotonic() < deadline:
            state = self.probe(program)
            if state is not None and found(state):
                return state
        shown = "\n".join(f"      {r:2}|{t}" for r, t in sorted(state["text"].items()) if t) if state else "no console"
        self.require(False, what, f"not within {limit} s; the console shows:\n{shown}")

    # -- the X side ------------------------------------------------------

    def window(self):
        """The console's window, by the title that the game gives it, and where it is."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ZUBA$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        for window in found:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                      capture_output=True, text=True).stdout
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            if all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")) and int(values["WIDTH"]) > 100:
                return window, [int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")]
        return None, None

    def windows_shown(self):
        """The visible windows and their names, to tell what showed instead."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=self.env,
                               capture_output=True, text=True).stdout.split()
        names = [subprocess.run(["xdotool", "getwindowname", w], env=self.env, capture_output=True,
                                text=True).stdout.strip() for w in found]
        return ", ".join(repr(n) for n in names) or "none"

    def focus(self):
        window, geometry = self.window()
        self.require(window, "the console's window is found")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True, timeout=20)
        self.geometry = geometry

    def press(self, keys):
        for key in keys:
            if key.startswith("type:"):
                command = ["xdotool", "type", "--delay", "30", key[5:]]
            else:
                command = ["xdotool", "key", key]
            subprocess.run(command, env=self.env, check=True, timeout=20)

    def grab(self):
        """The screen's pixels; xwd fails now and then while a window is being mapped, and is asked again."""
        for _ in range(10):
            taken = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True)
            if taken.returncode == 0:
                return pixels.Image(taken.stdout)
        raise RuntimeError(f"xwd failed ten times: {taken.stderr.decode(errors='replace').strip()}")

    def screenshot(self, label, image=None):
        """The screen, as it is or as `image` holds it, saved as a PNG in the run's folder."""
        image = image or self.grab()
        self.shots += 1
        name = f"{self.shots:02d}-{label}.png"
        image.write_png(self.dir / name)
        return image, name

    def cells(self, image, first_row, last_row, first_column=1, last_column=80):
        x, y, width, height = self.geometry
        cw, ch = width / 80, height / 25
        return image.region(x + (first_column - 1) * cw, y + (first_row - 1) * ch, x + last_column * cw,
                            y + last_row * ch)

    # -- the run ---------------------------------------------------------

    def start(self, command):
        self.process = subprocess.Popen(self.wine.command("wineconsole", *command), env=self.env, cwd=self.dir,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

    def run(self, play):
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.dir.mkdir(parents=True)
        with open(self.dir / "processes.log", "wb") as self.log:
            try:
                play(self)
            except Failed:
                pass
            except Exception as error:  # a step that cannot go on fails the run, with the reason
                self.check(False, "the run went on to its end", f"{type(error).__name__}: {error}")
            finally:
                # What is left of the run's programs in wine: the next run starts with none.
                subprocess.run(self.wine.command("wineserver", "-k"), env=self.env)
                if self.process:
                    self.process.wait()

    # -- checks shared by the runs ----------------------------------------

    def title_checks(self):
        # The console is read only once the game has named its window: a probe that attaches to the console
        # while the game is still setting it up can hang in wine.
        deadline = time.monotonic() + 60
        while self.window()[0] is None:
            if time.monotonic() > deadline:
                state = self.probe()
                self.require(False, "the game's window shows within 60 s",
                             f"windows shown: {self.windows_shown()}; the game "
                             + ("is not running" if state is None else f"runs, its console titled {state['title']!r}"))
        self.focus()
        deadline = time.monotonic() + 60
        image = self.grab()
        while pixels.dominant(self.cells(image, 5, 8), pixels.bluish)[0] is None:
            if time.monotonic() > deadline:
                self.require(False, "the title shows in the window within 60 s")
            image = self.grab()
        image, name = self.screenshot("title", image)
        state = self.wait_for(lambda s: "This is ZUBA VERSION 1.0" in s["text"].get(5, ""), "the title shows")
        self.check(state["buffer"] == "80 25" and state["window"] == "0 0 79 24",
                   "the game's screen and window are 80 by 25", f"buffer {state['buffer']}, window {state['window']}")
        self.check(state["title"] == "ZUBA", "the window's title is ZUBA", state["title"])
        title = state["attributes"][5][2 * 4:2 * 28]
        self.check(set(title[i:i + 2] for i in range(0, len(title), 2)) == {"01"},
                   "the title's cells are in the PC's blue, colour 1 on black", title)
        table = state["colour"][1]
        blue, _ = pixels.dominant(self.cells(image, 5, 8), lambda c: c != pixels.BLACK)
        self.check(blue is not None and pixels.hex_colour(blue) == table,
                   "the screenshot shows the title in the console's colour 1",
                   f"title drawn in {pixels.hex_colour(blue) if blue else 'nothing'}, colour 1 of the console's"
                   f" table is {table}, the PC's is 0000AA, in {name}")
        # Row 1 is left out: wine's console draws a cursor of its own in the top left cell of a screen that
        # a program has just made active (and again whenever another program attaches to the console),
        # though the screen's cursor is hidden, until the game next places its cursor.
        others = {c for _, _, c in self.cells(image, 2, 4) + self.cells(image, 10, 25) if c != pixels.BLACK}
        self.check(not others, "the background is black 000000",
                   " ".join(sorted(pixels.hex_colour(c) for c in others)[:5]))
