#!/usr/bin/env bash
# Checks the floors of the core: an include may stay on its own floor or go down, never up,
# and nothing in src/core includes Qt Widgets. Prints every offending include as
# "file:line: ..." and exits 1 when there is one.
#
#   scripts/check-layers.sh [ROOT]     check ROOT/src/core (ROOT defaults to the repository)
#   scripts/check-layers.sh --self-test
#                                      proves the check fails on a planted upward include and
#                                      on a planted Widgets include, and passes on the tree
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

# The floor of each folder of src/core. "ui" is the views' library above the core.
declare -A floor=(
  [base]=1
  [ships]=2 [imaging]=2
  [collection]=3 [mix]=3
  [app]=4
  [ui]=5
)

# The names of Qt Widgets' headers: the installed module's own list where it can be found,
# else the usual ones.
widgets_headers() {
  local dir
  for dir in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets /usr/include/QtWidgets; do
    if [ -d "$dir" ]; then
      ls "$dir"
      return
    fi
  done
  printf '%s\n' QWidget QApplication QDialog QMainWindow QMessageBox QInputDialog QLabel \
    QPushButton QAbstractButton QComboBox QListWidget QMenu QMenuBar QStyle QLayout \
    QBoxLayout QGridLayout QLineEdit QScrollArea QFrame QToolButton QCheckBox QSlider \
    QScrollBar QSpinBox QFileDialog QGraphicsView qwidget.h qapplication.h qdialog.h
}

check() {
  local root="$1" core="$1/src/core" failed=0
  [ -d "$core" ] || { echo "check-layers: no $core" >&2; return 2; }
  declare -A widgets=()
  local name
  while IFS= read -r name; do widgets[$name]=1; done < <(widgets_headers)

  local file rel folder own line number target top
  while IFS= read -r file; do
    rel="${file#"$root"/}"
    folder="${file#"$core"/}"
    folder="${folder%%/*}"
    own="${floor[$folder]:-}"
    if [ -z "$own" ]; then
      echo "$rel: folder '$folder' has no floor in scripts/check-layers.sh"
      failed=1
      continue
    fi
    while IFS= read -r line; do
      number="${line%%:*}"
      line="${line#*:}"
      if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
        target="${BASH_REMATCH[1]}"
        top="${target%%/*}"
        if [ "$top" != "$target" ] && [ -n "${floor[$top]:-}" ] && [ "${floor[$top]}" -gt "$own" ]; then
          echo "$rel:$number: includes \"$target\" (floor ${floor[$top]}, $top/) from floor $own ($folder/)"
          failed=1
        fi
      elif [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
        target="${BASH_REMATCH[1]}"
        if [[ "$target" == QtWidgets* || -n "${widgets[$target]:-}" ]]; then
          echo "$rel:$number: includes <$target> (Qt Widgets) in the core"
          failed=1
        fi
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$core" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  return "$failed"
}

self_test() {
  local repo="$1" scratch status=0
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' RETURN
  mkdir -p "$scratch/clean/src" "$scratch/up/src" "$scratch/widgets/src"
  for copy in clean up widgets; do cp -r "$repo/src/core" "$scratch/$copy/src/core"; done
  # An upward include on line 2 of a bottom-floor header, a Widgets include in ships/.
  sed -i '1a #include "app/frmMain.h"' "$scratch/up/src/core/base/Error.h"
  sed -i '1a #include <QPushButton>' "$scratch/widgets/src/core/ships/ShipGraphics.h"

  if ! out="$(check "$scratch/clean")"; then
    echo "self-test: the tree itself fails:"; echo "$out"; status=1
  fi
  if out="$(check "$scratch/up")"; then
    echo "self-test: a planted upward include passed"; status=1
  elif ! grep -q '^src/core/base/Error.h:2: includes "app/frmMain.h"' <<<"$out"; then
    echo "self-test: the upward include was not named by file and line:"; echo "$out"; status=1
  fi
  if out="$(check "$scratch/widgets")"; then
    echo "self-test: a planted Widgets include passed"; status=1
  elif ! grep -q '^src/core/ships/ShipGraphics.h:2: includes <QPushButton>' <<<"$out"; then
    echo "self-test: the Widgets include was not named by file and line:"; echo "$out"; status=1
  fi
  [ "$status" -eq 0 ] && echo "check-layers self-test: passed"
  return "$status"
}

repo="$(cd "$here/.." && pwd)"
case "${1:-}" in
  --self-test) self_test "$repo" ;;
  "") check "$repo" && echo "check-layers: the floors hold" ;;
  *) check "$(cd "$1" && pwd)" && echo "check-layers: the floors hold" ;;
esac
