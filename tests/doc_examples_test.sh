#!/usr/bin/env bash
# Runs every example of README.md and docs/*.md that shows a command with
# its output, and compares the output byte for byte with what the page
# shows.  The conventions (docs/testing.md, "Examples in the documents"):
#
# - A fenced block whose first line starts with "$ " is a command example.
#   Each line starting with "$ " is a command (a trailing "\" joins the next
#   line to it); the lines after it, up to the next "$ " line or the end of
#   the block, are what it writes, standard output and standard error as
#   one stream (2>&1), each line ended by LF.  A fenced block with a "$ "
#   line that is not its first, and an indented block with one, are
#   refused, as they would show commands that are not run.
# - "$ cat FILE", where FILE does not exist yet, shows a file that the
#   example uses: the lines shown are written to FILE first, so the reader
#   sees the file's content exactly.
# - A fenced block right after the line "<!-- typed into: PROGRAM -->" is a
#   session of the dialogue as a terminal shows it: a line whose last
#   parenthesised group is followed by nothing or by a blank and some text
#   is a prompt with its default, and that text (or nothing, for Enter) is
#   what is typed.  PROGRAM reads the typed lines from a pipe, where it
#   writes the byte 248 for the degree sign and CR LF line ends, and no
#   echo of the typed text: the page's "°" and line ends stand for those
#   bytes, and the prompt lines without their typed text are what the
#   program writes before it reads.
#
# The examples of one page run in order, in one scratch directory, through
# bash -c with the built programs first on PATH, LC_ALL=C.UTF-8 and TZ=UTC.
#
#   doc_examples_test.sh BUILD_DIR SOURCE_DIR [PAGE...]
#
# Every example that differs prints its page, line, command and a diff;
# the exit code is 1 when any differs or when the pages show no example.
set -uo pipefail

build=${1:?usage: doc_examples_test.sh BUILD_DIR SOURCE_DIR [PAGE...]}
src=${2:?usage: doc_examples_test.sh BUILD_DIR SOURCE_DIR [PAGE...]}
shift 2
build=$(cd "$build" && pwd) || exit 1
[ -x "$build/sunpole" ] && [ -x "$build/sunpole-ephemeris" ] ||
  { echo "FAIL: no sunpole and sunpole-ephemeris in $build" >&2; exit 1; }
if [ $# -gt 0 ]; then
  pages=("$@")
else
  pages=("$src/README.md" "$src"/docs/*.md)
fi

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
export PATH="$build:$PATH" LC_ALL=C.UTF-8 TZ=UTC

failed=0
examples=0

# Runs one command in DIR and compares what it writes with the file WANT.
check_command() {
  local page=$1 line=$2 dir=$3 command=$4 want=$5
  examples=$((examples + 1))
  (cd "$dir" && bash -c "$command") >"$scratch/got" 2>&1 </dev/null
  if ! cmp -s "$want" "$scratch/got"; then
    failed=1
    echo "FAIL: ${page#"$src"/}:$line: \$ $command"
    diff -a "$want" "$scratch/got" | sed 's/^/    /' | head -n 40
  fi
}

# A session's bytes as the page shows them, for the diff of a failure.
shown() { LC_ALL=C sed -e 's/\r$//' -e 's/\xf8/\xc2\xb0/g' "$1"; }

# The expected bytes of a session block (the lines in the file BLOCK) and
# the typed lines, into the files WANT and TYPED.
session_bytes() {
  local block=$1 want=$2 typed=$3
  : >"$want"
  : >"$typed"
  local text re='^(.*\([^()]*\))( (.*))?$'
  while IFS= read -r text; do
    if [[ $text =~ $re ]]; then
      printf '%s ' "${BASH_REMATCH[1]}" >>"$want"
      printf '%s\n' "${BASH_REMATCH[3]}" >>"$typed"
    else
      printf '%s\r\n' "$text" >>"$want"
    fi
  done <"$block"
  # The degree sign as the byte 248.
  sed -i 's/\xc2\xb0/\xf8/g' "$want"
}

# The command examples of one block (the lines in the file BLOCK, starting
# at the page's line FIRST), run in DIR.
run_block() {
  local page=$1 first=$2 dir=$3 block=$4
  local command="" at=0 n=$first text file
  : >"$scratch/want"
  flush() {
    [ -n "$command" ] || return 0
    if [[ $command =~ ^cat\ ([A-Za-z0-9._-]+)$ ]] && [ ! -e "$dir/${BASH_REMATCH[1]}" ]; then
      cp "$scratch/want" "$dir/${BASH_REMATCH[1]}"
    fi
    check_command "$page" "$at" "$dir" "$command" "$scratch/want"
    command=""
    : >"$scratch/want"
  }
  local joining=0
  while IFS= read -r text; do
    if [ "$joining" -eq 1 ]; then
      command=${command%\\}$'\n'$text
      [[ $text == *\\ ]] || joining=0
    elif [[ $text == '$ '* ]]; then
      flush
      command=${text#'$ '}
      at=$n
      [[ $command == *\\ ]] && joining=1
    else
      printf '%s\n' "$text" >>"$scratch/want"
    fi
    n=$((n + 1))
  done <"$block"
  flush
}

for page in "${pages[@]}"; do
  [ -f "$page" ] || { echo "FAIL: no page $page"; failed=1; continue; }
  dir=$scratch/run-${page//\//_}
  mkdir -p "$dir"
  infence=0 typed_into="" marker="" n=0 first=0
  while IFS= read -r text || [ -n "$text" ]; do
    n=$((n + 1))
    if [ "$infence" -eq 0 ]; then
      if [[ $text =~ ^\`\`\` ]]; then
        infence=1
        first=$((n + 1))
        typed_into=$marker
        : >"$scratch/block"
      elif [[ $text == '    $ '* ]]; then
        echo "FAIL: ${page#"$src"/}:$n: a command with \$ in an indented block, which is not run"
        failed=1
      elif [[ $text =~ ^'<!-- typed into: '([A-Za-z0-9_-]+)' -->'$ ]]; then
        marker=${BASH_REMATCH[1]}
        continue
      fi
      marker=""
      continue
    fi
    if [[ $text =~ ^\`\`\` ]]; then
      infence=0
      if [ -n "$typed_into" ]; then
        examples=$((examples + 1))
        session_bytes "$scratch/block" "$scratch/want" "$scratch/typed"
        (cd "$dir" && "$typed_into" <"$scratch/typed") >"$scratch/got" 2>&1
        if ! cmp -s "$scratch/want" "$scratch/got"; then
          failed=1
          echo "FAIL: ${page#"$src"/}:$first: the session typed into $typed_into"
          diff -a <(shown "$scratch/want") <(shown "$scratch/got") | sed 's/^/    /' |
            head -n 40
          cmp "$scratch/want" "$scratch/got" | sed 's/^/    /'
        fi
      elif [[ $(head -n 1 "$scratch/block") == '$ '* ]]; then
        run_block "$page" "$first" "$dir" "$scratch/block"
      elif grep -q '^\$ ' "$scratch/block"; then
        echo "FAIL: ${page#"$src"/}:$first: a block with commands that does not start with one"
        failed=1
      fi
      continue
    fi
    printf '%s\n' "$text" >>"$scratch/block"
  done <"$page"
  [ "$infence" -eq 0 ] || { echo "FAIL: ${page#"$src"/}: a fenced block is not closed"; failed=1; }
done

if [ "$examples" -eq 0 ]; then
  echo "FAIL: the pages show no example with its output"
  exit 1
fi
[ "$failed" -eq 0 ] || exit 1
echo "ok: $examples examples"
