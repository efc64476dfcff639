#!/usr/bin/env python3
"""A virtual Kestro arm: a stand-in for the arm's controller on a pseudo-terminal.

The controller runs an interactive Python prompt on its serial line, so this program does the
same: it opens a pseudo-terminal, puts a link to it in the virtual-ports folder, and runs a real
interactive console (the standard `code` module) on it, offering `arm`, `nozzle`, `robot`, an
importable `os` stand-in and an `open` confined to a file area of its own. Standard library only.

The parts live in the package `varm` beside this file:
  calllog  the JSON call log
  files    the file area, open() and the os stand-in
  model    the arm, the nozzle and action groups
  line     the line: writes to the pseudo-terminal, output framing, input cut into lines
  prompt   the interactive prompt and its names
  faults   misbehaviour on request
  device   the pseudo-terminal, its link and the reader, putting the parts together
  cli      the command line
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean when run from it

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from varm.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
