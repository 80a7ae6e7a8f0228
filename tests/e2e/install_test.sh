#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR: the program folder outside the build tree. The
# install puts the program, the demo world and a desktop entry there; what the player
# keeps (Shipsets, zVantorix.ini, Backups) survives a rebuild, a lost settings file and a
# deleted build folder, and a removed demo set stays removed.
set -euo pipefail
built=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
program=$HOME/Vantorix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
install() { "$source/scripts/install.sh" "$build" "$program" >/dev/null; }
# Every file the player keeps, with its contents, and every folder.
kept() {
  (cd "$program" && find Shipsets Backups demo-game zVantorix.ini -type f -exec sha256sum {} + 2>/dev/null | sort
   cd "$program" && find Shipsets Backups -type d 2>/dev/null | sort)
}

# A build folder of the test's own, which it deletes at the end.
build=$tmp/build
mkdir -p "$build/bin" "$build/tools"
program_files=(vantorix zMultiS.ico zExit.ico UpA.ico DownA.ico LeftA.ico Trash.ico Splash1.jpg)
for f in "${program_files[@]}" vantorix.png; do cp -p "$built/bin/$f" "$build/bin/"; done
cp -p "$built/tools/vantorix_demo" "$build/tools/"

# First run: the program's files, the demo world, the settings naming the demo game.
install
for f in "${program_files[@]}"; do cmp -s "$build/bin/$f" "$program/$f" || fail "$f not installed"; done
[ -x "$program/vantorix" ] || fail "the program is not executable"
sets=$(ls "$program/Shipsets" | tr '\n' ' ')
[ "$sets" = "Aurora Basilisk Cinder Drift Ember Falcon Glacier Hornet Ion Jade Kestrel Lumen " ] ||
  fail "demo sets: $sets"
printf '%s\r\n' "$program/demo-game" | cmp -s - "$program/zVantorix.ini" || fail "settings file"
[ -f "$program/demo-game/continuum.exe" ] && [ -f "$program/demo-game/graphics/ships.bm2" ] ||
  fail "demo game folder"
[ -z "$(ls -A "$program" | grep installing)" ] || fail "left-over temporary files"

# The desktop entry starts the installed program and shows its icon.
entry=$HOME/.local/share/applications/vantorix.desktop
icon=$HOME/.local/share/icons/hicolor/128x128/apps/vantorix.png
grep -qxF "Exec=\"$program/vantorix\"" "$entry" || fail "desktop entry Exec"
grep -qxF "Icon=$icon" "$entry" || fail "desktop entry Icon"
grep -qxF "Path=$program" "$entry" || fail "desktop entry Path"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon is no PNG"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop entry does not validate"
fi

# The player removes a demo set, changes another, adds one, points the settings at the real
# game and has a backup.
rm -r "$program/Shipsets/Basilisk"
printf 'changed' > "$program/Shipsets/Aurora/ships.bm2"
mkdir "$program/Shipsets/Mine" && printf 'mine' > "$program/Shipsets/Mine/ships.bm2"
printf '/games/Continuum\r\n' > "$program/zVantorix.ini"
mkdir -p "$program/Backups/2026-12-21" && printf 'backup' > "$program/Backups/2026-12-21/Ships.bm2"
before=$(kept)

# A rebuild: the program's files change and are installed again; nothing else does.
printf 'rebuilt' >> "$build/bin/Splash1.jpg"
install
cmp -s "$build/bin/Splash1.jpg" "$program/Splash1.jpg" || fail "the rebuilt file is not installed"
[ "$(kept)" = "$before" ] || fail "a rebuild changed the player's files"

# The settings file is lost (the game moved): the demo world is not drawn again, so the
# removed set stays removed and the changed one stays as the player left it.
rm "$program/zVantorix.ini"
install
[ ! -e "$program/Shipsets/Basilisk" ] || fail "the removed set came back"
[ "$(cat "$program/Shipsets/Aurora/ships.bm2")" = changed ] || fail "a set was drawn over"
[ ! -e "$program/zVantorix.ini" ] || fail "a settings file was written into a set-up folder"
printf '/games/Continuum\r\n' > "$program/zVantorix.ini"

# The build folder is deleted: the program folder keeps the program and the collection.
rm -rf "$build"
[ "$(kept)" = "$before" ] || fail "deleting the build folder changed the player's files"
for f in "${program_files[@]}"; do [ -f "$program/$f" ] || fail "$f gone with the build"; done
if ldd "$program/vantorix" | grep -q "not found"; then fail "the program needs the build folder"; fi

[ "$failures" -eq 0 ] && echo "install: all checks passed"
exit "$failures"
