# bash completion for quillmere-batch
#
# Option names come from the program's own --help, so they never drift from
# what it accepts. Values: folders for the three folder options, PNG files for
# --preview, CSV files for --record, the four grid sizes for --per, the four
# cell fits for --fit, the places for --mark-place and --text-place, grid or
# cells for --mark-on, the four file formats for --format, replace or skip for
# --existing, once or cycle for --mark-use; other values are free text.

_quillmere_batch()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --input | --output | --watermark)
            _filedir -d
            return
            ;;
        --preview)
            _filedir png
            return
            ;;
        --record)
            _filedir csv
            return
            ;;
        --per)
            COMPREPLY=($(compgen -W '2 4 6 8' -- "$cur"))
            return
            ;;
        --fit)
            COMPREPLY=($(compgen -W 'stretch fill fill-smart fit' -- "$cur"))
            return
            ;;
        --mark-place | --text-place)
            local anchors='top-left top top-right left center right bottom-left bottom bottom-right'
            [[ $prev == --mark-place ]] && anchors="full fit tile $anchors"
            COMPREPLY=($(compgen -W "$anchors" -- "$cur"))
            return
            ;;
        --mark-on)
            COMPREPLY=($(compgen -W 'grid cells' -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'jpeg webp avif png' -- "$cur"))
            return
            ;;
        --existing)
            COMPREPLY=($(compgen -W 'replace skip' -- "$cur"))
            return
            ;;
        --mark-use)
            COMPREPLY=($(compgen -W 'once cycle' -- "$cur"))
            return
            ;;
        --estimate | --settings | --skip-unreadable | --upright | --srgb | --heif | --text-outline | \
            --no-text-outline | --help | --*=*) ;;
        --*)
            # Every other option takes a value of free text, which may itself
            # start with "-" (--gap -10): offer nothing rather than options.
            return
            ;;
    esac
    $split && return

    COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
} &&
    complete -F _quillmere_batch quillmere-batch
