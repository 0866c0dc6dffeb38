#!/usr/bin/env bash
# Start-up with a model that cannot be used: a clear message naming it on
# standard error and exit code 999 (231 to the shell), never a crash.
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Data folder like the real one, with the models swapped per case.
make_data() {
  rm -rf "$work/Data"
  mkdir -p "$work/Data/Models"
  for entry in "$data"/*; do
    [ "$(basename "$entry")" = Models ] || ln -s "$entry" "$work/Data/"
  done
  cp -r "$data/Models/castle" "$data/Models/Characters" "$work/Data/Models/"
}

expect_failure() {
  local what=$1 needle=$2
  (cd "$work" && "$program" --windowed >out.txt 2>err.txt)
  local status=$?
  if [ "$status" != 231 ]; then
    echo "$what: expected exit status 231 (999), got $status" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  grep -q "$needle" "$work/err.txt" || { echo "$what: no message naming '$needle':" >&2; cat "$work/err.txt" >&2; exit 1; }
  echo "$what: $(grep "$needle" "$work/err.txt" | head -n 1)"
}

make_data
rm "$work/Data/Models/castle/castle_tex_f.DAE"
expect_failure "castle missing" "castle_tex_f.DAE"

make_data
rm "$work/Data/Models/Characters/Dwarf.x"
expect_failure "character missing" "Dwarf.x"

# A character whose file holds no animation at all.
make_data
sed -i '/^AnimationSet/,$d' "$work/Data/Models/Characters/Dwarf.x"
expect_failure "character without animation" "no animation"

# A character file on which Assimp's own DirectX parser crashes (found by the
# model fuzz target): the trial import in a child process takes the crash.
make_data
cp "$(dirname "$0")/../data/assimp-x-parser-segv.x" "$work/Data/Models/Characters/Dwarf.x"
expect_failure "character that crashes the importer" "crashed.*Dwarf.x"

# A pipe in place of the character, which the importer would wait on until
# the trial's time limit: refused at once for what it is.
make_data
rm "$work/Data/Models/Characters/Dwarf.x"
mkfifo "$work/Data/Models/Characters/Dwarf.x"
expect_failure "a pipe in place of the character" "Error: the model Data/Models/Characters/Dwarf.x is not a regular file"
