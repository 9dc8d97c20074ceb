#!/bin/sh
# Writes a manual page from a template and the program's --help text, so the OPTIONS section is
# always the program's own option table. Usage: manpage.sh PROGRAM TEMPLATE OUTPUT VERSION DATE
# The template's @OPTIONS@ line becomes one .TP entry per option; @VERSION@ and @DATE@ are filled.
set -eu
program=$1 template=$2 output=$3 version=$4 date=$5
help=$("$program" --help)
options=$(printf '%s\n' "$help" | awk '
  function esc(s) { gsub(/\\/, "\\e", s); return s }
  function flush() {
    if (optname == "") return
    n = split(optname, w, " ")
    line = "\\fB" w[1] "\\fR"
    for (i = 2; i <= n; i++) line = line " \\fI" w[i] "\\fR"
    gsub(/-/, "\\-", line)
    sub(/^ +/, "", text)
    if (text ~ /^[.'"'"']/) text = "\\&" text
    print ".TP"
    print line
    print text
    optname = ""; text = ""
  }
  /^ +-/ {
    flush()
    # The option and its value name end where two spaces start the text; a line whose value
    # name runs into its text is cut at the column of the first option line instead.
    if (match($0, /^ +-[^ ]+( [^ ]+)?  +/)) {
      cut = RLENGTH
      if (col == 0) col = cut
    } else {
      cut = col > 0 ? col : length($0)
    }
    optname = substr($0, 1, cut); sub(/^ +/, "", optname); sub(/ +$/, "", optname)
    text = esc(substr($0, cut + 1))
    next
  }
  /^ +[^ -]/ && optname != "" { t = $0; sub(/^ +/, "", t); text = text " " esc(t); next }
  { flush() }
  END { flush() }')
tmp="$output.tmp"
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    @OPTIONS@) printf '%s\n' "$options" ;;
    *) printf '%s\n' "$line" | sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" ;;
  esac
done <"$template" >"$tmp"
mv "$tmp" "$output"
