#!/usr/bin/env bash
# Installs the built program for a new user in a scratch home, as cmake --install does for daily use,
# and checks what the desktop sees: the entry, the file types of every sample report, the program
# starting from its install folder and writing its settings there, and the uninstall.
# InstallTest.sh BUILD_DIR MAKE_SAMPLES REAL_REPORTS
set -uo pipefail
build=$1 make_samples=$2 real=$3

scratch=$(mktemp -d /tmp/orbelin-install-XXXXXX)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME=$scratch/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CURRENT_DESKTOP DESKTOP_SESSION
# Instances find each other in the runtime folder: this one must not meet a program of another test.
export XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
prefix=$HOME/.local/opt/orbelin
data=$HOME/.local/share

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
installed=$(sed -n "s/^  '\(.*\)' *\\\\\?$/\1/p" "$prefix/uninstall")
[ -n "$installed" ] || fail "the uninstall script lists no files"

# The desktop entry is valid and starts the installed program with the file.
entry=$data/applications/orbelin.desktop
out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qxF "Exec=$prefix/Orbelin %f" "$entry" || fail "Exec does not start $prefix/Orbelin with %f: $(grep ^Exec "$entry")"
for size in 16 32 48 256; do
  [ -f "$data/icons/hicolor/${size}x${size}/apps/orbelin.png" ] || fail "no ${size}x${size} icon"
done

# The MIME package is well-formed and the MIME database takes it without a complaint.
out=$(xmllint --noout "$data/mime/packages/orbelin.xml" 2>&1) || fail "xmllint: $out"
out=$(update-mime-database "$data/mime" 2>&1) && [ -z "$out" ] || fail "update-mime-database: $out"

# Every sample report has our type, and our program is what opens it.
"$make_samples" "$scratch/samples" >/dev/null || fail "make_samples"
cp "$real/fr3/pl_04-WordDocument.fr3" "$scratch/samples/real-template-named.xml"
cp "$real/fr3/pt_Grafico.fr3" "$scratch/samples/real-inherited-named.xml"
cp "$real/fp3/en_vkb_report_L.fp3" "$scratch/samples/real-prepared-without-extension"
expected_type() {
  case $1 in
    *.fr3 | real-template-* | real-inherited-*) echo application/x-orbelin-fr3 ;;
    *.fp3 | real-prepared-*) echo application/x-orbelin-fp3 ;;
    *.f3z) echo application/x-orbelin-f3z ;;
    *.frf) echo application/x-orbelin-frf ;;
    *.frp) echo application/x-orbelin-frp ;;
  esac
}
for ext in fr3 fp3 f3z frf frp; do
  ls "$scratch/samples/"*."$ext" >/dev/null 2>&1 || fail "make_samples wrote no .$ext"
done
for file in "$scratch/samples"/*; do
  name=$(basename "$file")
  type=$(xdg-mime query filetype "$file")
  [ "$type" = "$(expected_type "$name")" ] || fail "$name has the type '$type'"
  app=$(xdg-mime query default "$type")
  [ "$app" = orbelin.desktop ] || fail "$name opens with '$app'"
done

# The installed program starts and writes its settings beside itself when it is closed.
QT_QPA_PLATFORM=offscreen "$prefix/Orbelin" >"$scratch/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 200); do
  grep -q ' TfmM ' "$XDG_RUNTIME_DIR/orbelin/$program_pid.windows" 2>/dev/null && break
  sleep 0.1
done
[ -f "$XDG_RUNTIME_DIR/orbelin/$program_pid.windows" ] || fail "the installed program shows no window"
# A termination that comes while the program is still starting ends it without writing settings it
# never read. A second start is answered from the first one's message loop: once it has returned,
# the main window is up and a termination closes it as its close box would.
QT_QPA_PLATFORM=offscreen timeout 30 "$prefix/Orbelin" >>"$scratch/program.log" 2>&1 ||
  fail "a second start of the installed program failed"
kill -TERM "$program_pid"
wait "$program_pid" || fail "the installed program ended with $?: $(cat "$scratch/program.log")"
program_pid=
[ -s "$prefix/Orbelin.ini" ] || fail "no settings file beside the installed program"

# The uninstall removes all the install added and keeps the settings.
"$prefix/uninstall" >/dev/null || fail "the uninstall script failed"
while IFS= read -r file; do
  [ -e "$file" ] && fail "the uninstall left $file"
done <<<"$installed"
[ -d "$prefix/DSP" ] && fail "the uninstall left the empty DSP folder"
[ -s "$prefix/Orbelin.ini" ] || fail "the uninstall removed the settings file"
type=$(xdg-mime query filetype "$scratch/samples/invoice.fp3")
[ "$type" != application/x-orbelin-fp3 ] || fail "invoice.fp3 keeps its type after the uninstall"

[ "$failures" -eq 0 ] && echo "install, desktop entry, file types, start and uninstall: all passed"
exit "$((failures > 0))"
