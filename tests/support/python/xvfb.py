"""X servers for the tests that watch real windows: each an Xvfb of its own."""

import os
import select
import subprocess
import time
from pathlib import Path

SCREEN = "1100x700x24"  # the screen of every server: room for a window of 80 by 25 cells and its frame
SOCKETS = Path("/tmp/.X11-unix")
READY_SECONDS = 30


def make_socket_folder():
    """The folder of the X servers' sockets, made before any server starts:
    servers started at once would race to make it."""
    try:
        SOCKETS.mkdir(mode=0o1777)
        SOCKETS.chmod(0o1777)  # past the umask
    except FileExistsError:
        pass


def quietly(command, pass_fds):
    return subprocess.Popen(command, pass_fds=pass_fds, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start(launch=quietly, options=()):
    """Xvfb on a free display, which it names on a pipe once it takes
    connections (-displayfd): no display number is fixed, and a socket or
    lock left by a killed server is no hindrance. `launch(command, pass_fds)`
    starts the server's process and returns it. Returns the process and the
    display's number."""
    ready_read, ready_write = os.pipe()
    try:
        process = launch(["Xvfb", "-displayfd", str(ready_write), "-screen", "0", SCREEN, "-nolisten", "tcp",
                          *options], (ready_write,))
    finally:
        os.close(ready_write)
    named = b""
    deadline = time.monotonic() + READY_SECONDS
    with os.fdopen(ready_read, "rb", buffering=0) as ready:
        while not named.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([ready], [], [], left)[0]:
                raise RuntimeError(f"Xvfb named no display within {READY_SECONDS} s")
            chunk = ready.read(16)
            if not chunk:
                raise RuntimeError("Xvfb ended without naming a display")
            named += chunk
    return process, int(named)
