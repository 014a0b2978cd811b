#!/usr/bin/env bash
# Checks that every link of the README and of the Markdown pages in docs/
# resolves: a relative link names a file or folder that exists beside the
# page, and a link to #anchor (alone or after a page) names a heading of that
# page.  Links to other sites (http, https, mailto) are not followed.
#
#   doc_links.sh DIR    DIR holds README.md and docs/: the source tree, or
#                       the installed documentation folder
#
# Every broken link prints one line; the exit code is 1 when there was any.
set -uo pipefail
export LC_ALL=C.UTF-8

dir=${1:?usage: doc_links.sh DIR}
[ -f "$dir/README.md" ] || { echo "FAIL: no README.md in $dir" >&2; exit 1; }
pages=("$dir/README.md")
for page in "$dir"/docs/*.md; do
  [ -f "$page" ] && pages+=("$page")
done
[ ${#pages[@]} -gt 1 ] || { echo "FAIL: no Markdown page in $dir/docs" >&2; exit 1; }

# The text of a page outside fenced code blocks and code spans.
prose() {
  awk '/^[ \t]*```/ { fenced = !fenced; next } !fenced { gsub(/`[^`]*`/, ""); print }' "$1"
}

# The anchors of a page's headings, one a line, as GitHub forms them:
# lower case, punctuation (the backticks of code included) dropped, blanks
# turned into hyphens.
anchors() {
  awk '/^[ \t]*```/ { fenced = !fenced; next } !fenced' "$1" | sed -n 's/^#\{1,6\} \{1,\}//p' |
    sed -e 's/[[:upper:]]/\L&/g' -e 's/[^[:alnum:] _-]//g' -e 's/ /-/g'
}

broken=0
checked=0
for page in "${pages[@]}"; do
  while IFS= read -r link; do
    checked=$((checked + 1))
    target=${link%%#*}
    anchor=""
    [[ $link == *"#"* ]] && anchor=${link#*#}
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    file=$page
    if [ -n "$target" ]; then
      file=$(dirname "$page")/$target
      if [ ! -e "$file" ]; then
        echo "FAIL: ${page#"$dir"/}: link to $link: no $target" >&2
        broken=1
        continue
      fi
    fi
    if [ -n "$anchor" ]; then
      if [ ! -f "$file" ] || ! anchors "$file" | grep -qxF -- "$anchor"; then
        echo "FAIL: ${page#"$dir"/}: link to $link: no heading #$anchor" >&2
        broken=1
      fi
    fi
  done < <(prose "$page" | grep -oE '\]\([^) ]+( "[^"]*")?\)' | sed -E 's/^\]\(([^) ]+).*$/\1/')
done
[ "$broken" -eq 0 ] || exit 1
[ "$checked" -gt 0 ] || { echo "FAIL: no link found in ${pages[*]}" >&2; exit 1; }
echo "ok: $checked links in ${#pages[@]} pages"
