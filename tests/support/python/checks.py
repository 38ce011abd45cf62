"""The report of a run's checks, as the scripts that play the game in real windows print it."""


def report(title, checks, facts):
    """Prints the checks, each (passed, what, detail), under the run's title
    and `facts`; returns whether every one passed."""
    failed = [check for check in checks if not check[0]]
    print(f"== {title}: {'PASS' if not failed else 'FAIL'} ({len(checks) - len(failed)} of {len(checks)} checks,"
          f" {facts})")
    for passed, what, detail in checks:
        print(f"   {'ok  ' if passed else 'FAIL'} {what}" + (f": {detail}" if detail else ""))
    return not failed
