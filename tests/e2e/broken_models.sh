#!/usr/bin/env bash
# Start-up with a model that cannot be used: a clear message naming it on
# standard error and exit code 999 (231 to the shell), never a crash.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder
rm Data
fail_shows=err.txt

# A Data folder like the real one, with the models a copy to change per case.
make_data() {
  rm -rf Data
  data_with_copy . Models/castle Models/Characters
}

expect_failure() {
  local what=$1 needle=$2
  SPLIT_OUTPUT=1 run_demo 120 --windowed
  [ "$exit_status" = 231 ] || fail "$what: expected exit status 231 (999), got $exit_status"
  grep -q "$needle" err.txt || fail "$what: no message naming '$needle'"
  echo "$what: $(grep "$needle" err.txt | head -n 1)"
}

make_data
rm Data/Models/castle/castle_tex_f.DAE
expect_failure "castle missing" "castle_tex_f.DAE"

make_data
rm Data/Models/Characters/Dwarf.x
expect_failure "character missing" "Dwarf.x"

# A character whose file holds no animation at all.
make_data
sed -i '/^AnimationSet/,$d' Data/Models/Characters/Dwarf.x
expect_failure "character without animation" "no animation"

# A character file on which Assimp's own DirectX parser crashes (found by the
# model fuzz target): the trial import in a child process takes the crash.
make_data
cp "$(dirname "$0")/../data/assimp-x-parser-segv.x" Data/Models/Characters/Dwarf.x
expect_failure "character that crashes the importer" "crashed.*Dwarf.x"

# A pipe in place of the character, which the importer would wait on until
# the trial's time limit: refused at once for what it is.
make_data
rm Data/Models/Characters/Dwarf.x
mkfifo Data/Models/Characters/Dwarf.x
expect_failure "a pipe in place of the character" "Error: the model Data/Models/Characters/Dwarf.x is not a regular file"
