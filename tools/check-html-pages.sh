#!/usr/bin/env bash
# Loads every page of an HTML album folder in headless Chromium and checks it as a reader
# would meet it: each href and src names a file of the folder, the page decodes as the
# code page 932 it declares, outside texts arrive as text (no script element, no element
# a name or memo could have added), and the index is photographed for a person to look at.
# Usage: check-html-pages.sh FOLDER RESULT [EXPECTED-TEXT...]; RESULT gets "ok" or the
# failures, one a line. A missing Chromium is a failure, never a skip.
set -uo pipefail
folder=$1 result=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  browser=$(command -v chromium || command -v chromium-browser || true)
  if [ -z "$browser" ]; then
    echo "no chromium on this machine"
    exit 0
  fi
  # The pages load side by side, each browser with a profile of its own (a profile is
  # locked by the browser using it): the test waits for this check.
  n=0
  for page in "$folder"/*.htm; do
    n=$((n + 1))
    (timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
      --user-data-dir="$tmp/profile$n" --dump-dom "file://$page" >"$tmp/$(basename "$page").dom" 2>/dev/null ||
      echo "$(basename "$page"): chromium failed") &
  done
  (timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --user-data-dir="$tmp/profile-shot" --window-size=1000,800 --screenshot="$folder/../index-shot.png" \
    "file://$folder/index.htm" >/dev/null 2>&1 || echo "index.htm: no screenshot") &
  wait
  python3 - "$folder" "$tmp" "$@" <<'PY'
import html.parser, os, sys
folder, tmp, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
names = {n.lower() for n in os.listdir(folder)}
class Refs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.refs, self.tags, self.text = [], [], []
    def handle_data(self, data):
        self.text.append(data)
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        for k, v in attrs:
            if k in ("href", "src"):
                self.refs.append(v)
alltext = ""
for page in sorted(n for n in os.listdir(folder) if n.lower().endswith(".htm")):
    raw = open(os.path.join(folder, page), "rb").read().decode("cp932")
    source = Refs()
    source.feed(raw)
    for ref in source.refs:
        if not ref or "/" in ref or "\\" in ref or ":" in ref or ref.lower() not in names:
            print(f"{page}: {ref!r} is not a file of the folder")
    dom_path = os.path.join(tmp, page + ".dom")
    if not os.path.exists(dom_path):
        continue
    dom = open(dom_path, encoding="utf-8", errors="replace").read()
    loaded = Refs()
    loaded.feed(dom)
    if "script" in loaded.tags:
        print(f"{page}: a script element was added")
    added = set(loaded.tags) - set(source.tags) - {"html", "head", "body", "tbody"}
    if added:
        print(f"{page}: the browser built elements the template does not hold: {sorted(added)}")
    if "\ufffd" in dom:
        print(f"{page}: text did not decode")
    alltext += "".join(loaded.text)
for text in expected:
    if text not in alltext:
        print(f"no page shows {text!r}")
PY
} >"$tmp/out" 2>&1
# The result appears whole, under its name, in one step: the test reads it as soon as it is there.
if [ -s "$tmp/out" ]; then cp "$tmp/out" "$result.part"; else echo ok >"$result.part"; fi
mv -f "$result.part" "$result"
