#!/usr/bin/env bash
# Usage: installer_test.sh WINE_DIR SETUP_EXE PROGRAM
# Installs Corvel silently under Wine (/S), checks the files and the Start-menu shortcut, then
# uninstalls silently and checks that everything it installed is gone while the user's vault and
# configuration are still there, and that nothing of it reached a home folder outside the prefix.
set -euo pipefail
wine_dir=$1
setup=$2
program=$3
wine_script=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)/wine.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { bash "$wine_script" run "$wine_dir" "$@"; }

users=$wine_dir/prefix/drive_c/users
user=$(ls "$users" | grep -vx Public | head -n 1)
appdata=$users/$user/AppData/Roaming
installed=$users/$user/AppData/Local/Programs/Corvel
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Corvel.lnk"

# Files older than this were there before the test.
started=$(mktemp)
menus=()
trap 'rm -f "$started"' EXIT

rm -rf "$installed" "$appdata/Corvel"
mkdir -p "$appdata/Corvel"
printf 'the user vault' >"$appdata/Corvel/vault.corveldpapi"
printf '{"active_provider": "Anthropic"}' >"$appdata/Corvel/config.json"

run "$setup" /S || fail "the installer exited with $?"
for file in corvel.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt "Uninstall Corvel.exe" \
  dictionaries/en_US.aff dictionaries/en_US.dic dictionaries/en_GB.aff dictionaries/en_GB.dic; do
  [[ -f "$installed/$file" ]] || fail "not installed: $file"
done
cmp -s "$installed/corvel.exe" "$program" || fail "the installed corvel.exe is not the built one"
[[ -f "$shortcut" ]] || fail "no Start-menu shortcut at $shortcut"
# The uninstall entry carries the installed size (KiB), which Windows shows beside it.
size=$(run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvel' \
  /v EstimatedSize 2>/dev/null | tr -d '\r' | awk '$1 == "EstimatedSize" {print $3}')
[[ -n "$size" ]] || fail "the uninstall entry has no EstimatedSize"
kib=$((size))
program_kib=$(($(stat -c %s "$program") / 1024))
((kib >= program_kib)) || fail "EstimatedSize is $kib KiB, less than corvel.exe's $program_kib KiB"

# The uninstaller runs from a copy of itself in the temporary folder and returns at once.
run "$installed/Uninstall Corvel.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 300); do
  [[ -e "$installed/corvel.exe" || -e "$shortcut" ]] || break
  sleep 0.1
done
[[ ! -e "$installed/corvel.exe" ]] || fail "corvel.exe is still installed"
[[ ! -e "$shortcut" ]] || fail "the Start-menu shortcut is still there"
for _ in $(seq 100); do [[ -e "$installed" ]] || break; sleep 0.1; done
[[ ! -e "$installed" ]] || fail "the install folder is still there: $(ls "$installed")"
[[ "$(cat "$appdata/Corvel/vault.corveldpapi")" == "the user vault" ]] || fail "the vault is gone"
[[ -f "$appdata/Corvel/config.json" ]] || fail "config.json is gone"
# Wine's menu builder turns a Start-menu shortcut into a launcher, icons and a menu file in the
# home folder (by now it would have run). Neither the home Wine runs with nor the real one may
# hold any of them.
leaks=$(find "$wine_dir/home" -iname '*corvel*' 2>/dev/null || true)
# In the real home only where the menu builder writes (Corvel's own data folder lives beside them).
for data in "$HOME/.local/share" "${XDG_DATA_HOME:-$HOME/.local/share}"; do
  menus+=("$data/applications" "$data/icons" "$data/desktop-directories" "$data/mime")
done
menus+=("$HOME/.config/menus" "${XDG_CONFIG_HOME:-$HOME/.config}/menus")
for folder in "${menus[@]}"; do
  [[ -d "$folder" ]] || continue
  found=$(find "$folder" -newer "$started" -iname '*corvel*' 2>/dev/null || true)
  [[ -z "$found" ]] || leaks+=$'\n'$found
done
[[ -z "$leaks" ]] || fail "the install wrote outside the Wine prefix: $(sort -u <<<"$leaks")"
echo "ok: installed and uninstalled silently; the vault and config.json stayed; nothing outside the prefix"
