#!/usr/bin/python3
"""Starts Debian's Orca as its own launcher (/usr/bin/orca) does, with the same arguments, for
the end-to-end tests, but with two differences that a test needs: the debug file is written a
line at a time, so that the test reads what Orca says as it says it, and Orca neither looks for
nor stops other Orca processes of the same user, which belong to other sessions."""
import builtins
import runpy
import sys

launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
names = launcher["main"].__globals__
names["otherOrcas"] = lambda: []


def line_buffered_open(file, mode="r", *args, **kwargs):
    if "w" in mode and "b" not in mode:
        kwargs.setdefault("buffering", 1)
    return builtins.open(file, mode, *args, **kwargs)


names["open"] = line_buffered_open
sys.exit(names["main"]())
