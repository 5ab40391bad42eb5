#!/usr/bin/env bash
# A print queue of its own for one run of the printing test, on this machine's CUPS with the
# CUPS-PDF driver (both installed by scripts/deps.sh; this script installs nothing).
#   scripts/cups_pdf_queue.sh add OUTDIR    makes a queue whose jobs land as PDF files in
#                                           OUTDIR; prints the queue's name
#   scripts/cups_pdf_queue.sh remove QUEUE  removes that queue and its configuration
# Each queue has a name of its own and its own CUPS-PDF configuration: the driver reads
# /etc/cups/cups-pdf-NAME.conf for a queue whose device is cups-pdf:/NAME, so the machine's
# /etc/cups/cups-pdf.conf and its other queues are left alone, and runs side by side do not
# mix their files. cupsd is started when no scheduler runs.
# Exit 0: done (add: the name on stdout). Exit 77: not possible on this machine, the reason
# on stdout. Exit 2: wrong use.
set -uo pipefail
skip() { echo "$*"; exit 77; }
usage() { echo "usage: cups_pdf_queue.sh add OUTDIR | remove QUEUE" >&2; exit 2; }
[ $# -eq 2 ] || usage

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
conf_of() { echo "/etc/cups/cups-pdf-$1.conf"; }

remove() {
    local queue=$1
    [[ $queue =~ ^FolivoPDF_[A-Za-z0-9_]+$ ]] || { echo "not a queue of this script: $queue" >&2; exit 2; }
    "${as_root[@]}" lpadmin -x "$queue" 2>/dev/null
    "${as_root[@]}" rm -f "$(conf_of "$queue")"
}

add() {
    local out=$1
    [ -d "$out" ] && [ ! -L "$out" ] || { echo "not a folder: $out" >&2; exit 2; }
    local tool
    for tool in lpadmin lpstat cupsd; do
        command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null \
            || skip "CUPS is not installed ($tool missing; scripts/deps.sh installs cups)"
    done
    PATH=$PATH:/usr/sbin
    [ -x /usr/lib/cups/backend/cups-pdf ] \
        || skip "the CUPS-PDF driver is not installed (scripts/deps.sh installs printer-driver-cups-pdf)"
    local ppd
    ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n1)
    [ -n "$ppd" ] || skip "no CUPS-PDF printer description in /usr/share/ppd/cups-pdf"
    [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null || skip "needs root (or sudo) to add a queue"

    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        "${as_root[@]}" cupsd >/dev/null 2>&1 || skip "cupsd does not start"
        for _ in $(seq 50); do
            lpstat -r 2>/dev/null | grep -q "is running" && break
            sleep 0.2
        done
        lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd started but does not answer"
    fi

    # The driver writes as the job's user into Out (AnonDirName for users it does not know).
    chmod 1777 "$out" || skip "cannot open $out to the print system"
    local queue
    queue=FolivoPDF_$$_$(date +%s%N)
    local conf
    conf=$(conf_of "$queue")
    printf 'Out %s\nAnonDirName %s\nGrp lpadmin\nLabel 1\n' "$out" "$out" \
        | "${as_root[@]}" tee "$conf" >/dev/null || skip "cannot write $conf"
    if ! "${as_root[@]}" lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" >/dev/null 2>&1; then
        "${as_root[@]}" rm -f "$conf"
        skip "lpadmin cannot add the CUPS-PDF queue"
    fi
    "${as_root[@]}" cupsenable "$queue" >/dev/null 2>&1
    "${as_root[@]}" cupsaccept "$queue" >/dev/null 2>&1
    echo "$queue"
}

case $1 in
add) add "$2" ;;
remove) remove "$2" ;;
*) usage ;;
esac
