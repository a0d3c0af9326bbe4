#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with prefix /usr, as a
# distribution would, and checks what lands there: every file in its place,
# the installed quillmere-batch making a tiny job, the launcher and metadata
# passing their validators, the manual pages rendering without a warning and
# naming every option, and the shell completion offering what the program
# takes.
#
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=${1:?usage: install_test.sh CMAKE BUILD_DIR}
build=${2:?usage: install_test.sh CMAKE BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

root=$work/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
bin=$root/usr/bin
share=$root/usr/share

# Every file in its place; each bitmap icon of the size its folder names.
while read -r file; do
    [[ -f $root/$file ]] || fail "not installed: $file"
done < <(installed_files)
for png in "$share"/icons/hicolor/*x*/apps/$app_id.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [[ $(file -b "$png") == "PNG image data, ${size/x/ x }, "* ]] || fail "$png is not a ${size} PNG: $(file -b "$png")"
done

# The installed program on a tiny job: four solid PNG photos make two grids.
photos=$work/photos/shoot
mkdir -p "$photos"
for color in red green blue orange; do
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="%s"/></svg>' \
        "$color" | rsvg-convert --output "$photos/$color.png"
done
if HOME=$work "$bin/quillmere-batch" --input "$photos" --output "$work/grids" --per 2 --size 20x40 \
    --prefix "Tiny Job" >"$work/log" 2>"$work/errors"; then
    [[ $(tail -n 1 "$work/log") == "Done. Created 2 grid image(s)." ]] || fail "unexpected log: $(cat "$work/log")"
    [[ ! -s $work/errors ]] || fail "errors from the tiny job: $(cat "$work/errors")"
    [[ $(cd "$work/grids" && find . -type f | sort | tr '\n' ' ') == "./shoot/1-tiny-job.jpg ./shoot/2-tiny-job.jpg " ]] ||
        fail "unexpected output files: $(cd "$work/grids" && find . -type f)"
    for grid in "$work"/grids/shoot/*.jpg; do
        [[ $(file -b "$grid") == "JPEG image data"*", 20x40, "* ]] || fail "$grid is not a 20x40 JPEG: $(file -b "$grid")"
    done
else
    fail "the installed quillmere-batch failed with status $?: $(cat "$work/errors")"
fi

# The launcher and the metadata, each on its own and as one installed tree.
report=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1) && [[ -z $report ]] ||
    fail "desktop-file-validate: $report"
report=$(appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $report"
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $report"

# The manual pages render without a warning, and the batch command's page
# describes every option that its --help lists.
for page in quillmere quillmere-batch; do
    report=$(groff -man -Tutf8 -ww -z "$share/man/man1/$page.1" 2>&1) && [[ -z $report ]] ||
        fail "$page.1 does not render cleanly: $report"
done
manual=$(groff -man -Tascii -P-cbou "$share/man/man1/quillmere-batch.1" 2>/dev/null)
options=$("$bin/quillmere-batch" --help | grep -oE '^  --[a-z-]+') || fail "quillmere-batch --help lists no option"
for option in $options; do
    grep -qE "^ +$option( |$)" <<<"$manual" || fail "quillmere-batch.1 does not describe $option"
done

# The completion, as bash-completion loads it, with the installed program on
# the PATH. Each case is what follows the command name on the line, the
# cursor at its end, and the words offered, sorted. The line is split into
# words the way bash does, "=" being a word of its own.
mkdir -p "$work/cwd/folder"
touch "$work/cwd/photo.png" "$work/cwd/notes.txt"
completions()
{
    (cd "$work/cwd" && PATH=$bin:$PATH bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        COMP_LINE="quillmere-batch $2"
        COMP_POINT=${#COMP_LINE}
        spaced=${COMP_LINE//=/ = }
        read -ra COMP_WORDS <<<"$spaced"
        [[ $spaced == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _quillmere_batch quillmere-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' \
        _ "$share/bash-completion/completions/quillmere-batch" "$1")
}
while IFS='|' read -r line expected; do
    got=$(completions "$line")
    [[ $got == "$expected" ]] || fail "completing '$line' offers '$got', not '$expected'"
done <<'CASES'
--s|--seed --settings --shard --size --skip-unreadable --srgb --startnum
--heif --u|--upright --upscale
--fit |fill fill-smart fit stretch
--fit=fill-|fill-smart
--skip-unreadable --p|--per --prefix --preview --preview-grid
--record |folder
--input /tmp --e|--estimate --existing
--existing |replace skip
--per |2 4 6 8
--per=|2 4 6 8
--per=4 --out|--output
--output |folder
--watermark fo|folder
--preview |folder photo.png
--gap |
--gap -1|
--mark-place t|tile top top-left top-right
--text-place t|top top-left top-right
--mark-on |cells grid
--no-text-outline --mark-o|--mark-on --mark-opacity
--format |avif jpeg png webp
--format=w|webp
--m|--margin --mark-margin --mark-on --mark-opacity --mark-place --mark-size --mark-text --mark-use --max-kb
--layout |
CASES

finish "installed tree"
