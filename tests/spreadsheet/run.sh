#!/usr/bin/env bash
# Round trips through LibreOffice Calc (headless): installs Calc and its Python bridge when they are missing,
# then runs tests/spreadsheet/run.py against the built programs.
#
#   tests/spreadsheet/run.sh [BIN_DIR] [run.py options]     (default BIN_DIR: build/dev/bin)
set -euo pipefail

cd "$(dirname "$0")/../.."

source tests/lib.sh

# The bridge (python3-uno) belongs to the system's Python, which a python3 earlier on PATH may not be.
python=python3
if ! python3 -c 'import uno' 2>/dev/null && [ -x /usr/bin/python3 ]; then python=/usr/bin/python3; fi

missing=()
command -v soffice >/dev/null || missing+=(libreoffice-calc-nogui)
"$python" -c 'import uno' 2>/dev/null || missing+=(python3-uno)
if [ ${#missing[@]} -gt 0 ]; then
  install_missing --no-install-recommends "${missing[@]}"
  python=/usr/bin/python3
fi

exec "$python" tests/spreadsheet/run.py "$@"
