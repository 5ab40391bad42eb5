#!/usr/bin/env bash
# Makes a real print queue on this machine for the printing test: installs CUPS and the
# CUPS-PDF driver when missing, starts cupsd when no scheduler runs, and adds the queue
# "FolivoPDF", whose jobs land as PDF files in OUTDIR.
#   scripts/cups_pdf_queue.sh OUTDIR
# Exit 0: the queue is ready (its name on stdout). Exit 77: not possible on this machine,
# the reason on stdout.
set -uo pipefail
out=${1:?usage: cups_pdf_queue.sh OUTDIR}
cd "$(dirname "$0")/.."
skip() { echo "$*"; exit 77; }

[ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null || skip "needs root (or sudo) to run cupsd"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)

source scripts/deps.sh
folivo_install_deps cups printer-driver-cups-pdf >/dev/null 2>&1 \
    || skip "cannot install cups and printer-driver-cups-pdf"

# CUPS-PDF writes every job into the folder its configuration names.
mkdir -p "$out" && chmod 1777 "$out" || skip "cannot make $out"
conf=/etc/cups/cups-pdf.conf
[ -f "$conf" ] || skip "no $conf"
"${as_root[@]}" sed -i -E "s|^#?Out .*|Out $out|; s|^#?AnonDirName .*|AnonDirName $out|" "$conf"

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    "${as_root[@]}" cupsd >/dev/null 2>&1 || skip "cupsd does not start"
    for _ in $(seq 50); do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.2
    done
    lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd started but does not answer"
fi

ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n1)
[ -n "$ppd" ] || skip "no CUPS-PDF printer description"
"${as_root[@]}" lpadmin -p FolivoPDF -E -v cups-pdf:/ -P "$ppd" >/dev/null 2>&1 \
    || skip "lpadmin cannot add the CUPS-PDF queue"
"${as_root[@]}" cupsenable FolivoPDF >/dev/null 2>&1
"${as_root[@]}" cupsaccept FolivoPDF >/dev/null 2>&1
echo FolivoPDF
