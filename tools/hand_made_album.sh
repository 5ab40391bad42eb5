# Sourced by the tests that need an album written by hand with the leafdb tool, the way a
# hostile album would be: make_album LEAFDB FILE THEME FLIP_SOUND MUSIC [PICTURE...] writes an
# album of two pages whose front cover holds a note ("Hand-made cover") and the pictures side
# by side. THEME is a theme id ({GUID}); FLIP_SOUND, MUSIC and each PICTURE are stored as
# given (a path, "<$USERHOME>NAME" for a file beside the album, or "" for none). Status 1 when
# the leafdb tool fails.
make_album() {
    local leafdb=$1 file=$2 theme=$3 flip=$4 music=$5
    shift 5
    rm -f "$file"
    "$leafdb" create "$file" >/dev/null || return 1
    "$leafdb" add-table "$file" INFO NAME:ftString:50 VALUE:ftString:500 >/dev/null || return 1
    "$leafdb" add-table "$file" PAGE PAGEID:ftInteger NAME:ftString:100 BACKGROUND:ftString:100 \
        ITEMCOUNT:ftInteger >/dev/null || return 1
    "$leafdb" add-table "$file" ITEM PAGEID:ftInteger ITEMID:ftInteger PROPNAME:ftString:50 \
        PROPVALUE:ftString:500 >/dev/null || return 1
    {
        printf '{"NAME":"%s","VALUE":"%s"}\n' VERSION 0.01 NAME "Hand-made" THEMEID "$theme" \
            ENABLEFLIP -1 FLIPSOUND "$flip" BGNDMUSIC "$music" PAGECOUNT 2
    } | "$leafdb" insert "$file" INFO >/dev/null || return 1
    printf '{"PAGEID":%d,"NAME":"%s","BACKGROUND":"","ITEMCOUNT":%d}\n' 0 COVER $(($# + 1)) \
        1 BACK 0 | "$leafdb" insert "$file" PAGE >/dev/null || return 1
    {
        local id=0 picture
        item() { printf '{"PAGEID":0,"ITEMID":%d,"PROPNAME":"%s","PROPVALUE":"%s"}\n' $id "$1" "$2"; }
        item CLASSNAME TTextRdItem; item LEFT 1000; item TOP 7000; item WIDTH 8000
        item HEIGHT 1500; item LINK '<$N>'; item TEXT 'Hand-made cover'
        item FONTNAME 'DejaVu Serif'; item FONTSIZE 20; item FONTBOLD TRUE
        item FONTCOLOR 16777215; item TRANSPARENT TRUE; item WORDWRAP TRUE
        for picture in "$@"; do
            id=$((id + 1))
            item CLASSNAME TImageRdItem; item LEFT $((500 + (id - 1) * 3200)); item TOP 1000
            item WIDTH 3000; item HEIGHT 4000; item LINK '<$N>'; item FILENAME "$picture"
            item MASK ''
        done
    } | "$leafdb" insert "$file" ITEM >/dev/null
}
