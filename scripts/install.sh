#!/usr/bin/env bash
# install.sh BUILD_DIR PROGRAM_DIR: puts the program built in BUILD_DIR into the program
# folder PROGRAM_DIR, where the player's collection lives, and adds a desktop entry.
#
# Only the program's own files are replaced: the executable, its icons and its splash
# picture. The collection (Shipsets/), the settings file (zVantorix.ini) and Backups/ are
# never touched, so rebuilding, or deleting the build folder, keeps them. A program folder
# with neither settings nor collection gets the demo world (vantorix_demo never writes over
# an existing file).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: install.sh BUILD_DIR PROGRAM_DIR" >&2; exit 2; }
build=$1
home=$2

files=(vantorix zMultiS.ico zExit.ico UpA.ico DownA.ico LeftA.ico Trash.ico Splash1.jpg)
mkdir -p "$home"
for f in "${files[@]}"; do
  # Beside the target first, then renamed over it: a program that is running keeps its old
  # file, and an interrupted copy never leaves half a file.
  cp -p "$build/bin/$f" "$home/.$f.installing"
  mv -f "$home/.$f.installing" "$home/$f"
done

"$build/tools/vantorix_demo" "$home" "$home/demo-game"

# The desktop's menu entry (Linux and other freedesktop.org desktops).
if [ "$(uname -s)" = Linux ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}
  icon="$data/icons/hicolor/128x128/apps/vantorix.png"
  entry="$data/applications/vantorix.desktop"
  mkdir -p "$(dirname "$icon")" "$(dirname "$entry")"
  cp "$build/bin/vantorix.png" "$icon.installing" && mv -f "$icon.installing" "$icon"
  # Exec takes the path quoted, with the desktop entry's escapes for \ " ` $.
  quoted=$(printf '%s' "$home/vantorix" | sed -e 's/[\\"`$]/\\\\&/g' -e 's/%/%%/g')
  cat > "$entry.installing" <<ENTRY
[Desktop Entry]
Type=Application
Name=Vantorix
GenericName=Ship set mixer
Comment=Mix the ships of SubSpace Continuum from your collection of ship sets
Exec="$quoted"
Path=$home
Icon=$icon
Terminal=false
Categories=Game;
ENTRY
  mv -f "$entry.installing" "$entry"
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$(dirname "$entry")" || true
fi
