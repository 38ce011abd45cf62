"""The game's plain record of screens, as a file or a pipe receives it."""

import re

# A record's marks: "{N}" a colour, "{_}" and "{#}" the cursor, "{{" a brace on the screen.
MARK = re.compile(r"\{\{|\{(?:[0-9]+|_|#)\}")


def without_marks(row):
    """A row of the record as the screen shows it: its marks left out, a doubled brace one brace."""
    return MARK.sub(lambda mark: "{" if mark.group() == "{{" else "", row)
