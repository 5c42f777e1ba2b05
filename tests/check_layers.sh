#!/usr/bin/env bash
# Fails when a file includes a header of a layer it may not include: the
# includes run one way, from the reader down through its subsystems, the
# outline, the text pane and the content to the platform interface, and the
# two backends see only the interface and themselves.
#   check_layers.sh ROOT
# Prints one line per wrong include (file:line, the include, the rule) and
# exits 1 when there is any.
set -uo pipefail
set -f  # the patterns below are not for the shell to expand
root=$1

# The layers. A file belongs to the first row with a pattern its path (from
# the root) matches: * stands for one name, ** for any number of folders.
#   layer        files
layers='
  free         tools/** tests/** bench/** fuzz/** **/tests/**
  record       reader/state.h
  calls        reader/calls.h
  reader       reader/*
  dialogs      dialogs/*
  chooser      chooser/*
  bookmarks    bookmarks/*
  search       search/*
  export       export/*
  outline      outline/*
  pane         pane/*
  content      content/*
  qt           platform/qt/*
  headless     platform/headless/*
  platform     platform/*
  ids          resources/ids.h
  resources    resources/*
'

# What a layer's files may include besides the files of their own layer;
# "free" may include anything, "-" nothing else. The record is the
# application record (ReaderState, Flags, CheckedAlloc); calls, the reader's
# calls that search and the dialogs make. The subsystems stand in this order:
# the dialogs over the chooser, the chooser over the bookmarks; search and
# export beside them.
#   layer        may include
rules='
  reader       record calls dialogs chooser bookmarks search export outline pane content platform resources ids
  dialogs      record calls chooser bookmarks outline pane content platform resources ids
  chooser      record bookmarks outline pane content platform resources ids
  bookmarks    record outline pane content platform resources ids
  search       record calls pane content platform resources ids
  export       record pane content platform resources ids
  outline      record pane content platform resources ids
  record       pane content platform resources ids
  calls        platform ids
  pane         content platform resources ids
  content      platform resources ids
  platform     -
  qt           platform
  headless     platform
  resources    platform ids
  ids          platform
'

# The layers' patterns as regular expressions, in table order.
layer_names=()
layer_regexes=()
while read -r name patterns; do
  [ -n "$name" ] || continue
  for pattern in $patterns; do
    regex=${pattern//./\\.}
    regex=${regex//\*\*\//@ANY@}  # **/ : any number of folders
    regex=${regex//\*\*/@ALL@}     # a final ** : anything below
    regex=${regex//\*/[^/]*}
    regex=${regex//@ANY@/(.*/)?}
    regex=${regex//@ALL@/.*}
    layer_names+=("$name")
    layer_regexes+=("^$regex\$")
  done
done < <(printf '%s\n' "$layers")

declare -A allowed
while read -r name includes; do
  [ -n "$name" ] || continue
  allowed[$name]=" $includes "
done < <(printf '%s\n' "$rules")

# The layer of a path, or nothing when it is in none.
layer_of() {
  local i
  for i in "${!layer_regexes[@]}"; do
    if [[ $1 =~ ${layer_regexes[$i]} ]]; then
      printf '%s' "${layer_names[$i]}"
      return
    fi
  done
}

cd "$root" || exit 2
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# Every include of every source file, build folders and hidden ones left out.
while IFS= read -r -d '' file; do
  file=${file#./}
  layer=$(layer_of "$file")
  if [ -z "$layer" ]; then
    fail "$file: in no layer; give its folder a row in the table of layers"
    continue
  fi
  [ "$layer" = free ] && continue
  while IFS=: read -r line text; do
    [[ $text =~ include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    delimiter=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    # A quoted name is the root's path, or beside the file; a name in angle
    # brackets is a system header unless it names one of ours.
    if [ ! -f "$target" ] && [ "$delimiter" = '"' ] && [ -f "$(dirname "$file")/$target" ]; then
      target=$(dirname "$file")/$target
      target=${target#./}
    fi
    if [ ! -f "$target" ]; then
      [ "$delimiter" = '"' ] && fail "$file:$line: includes \"$target\", which is no file of the tree"
      continue
    fi
    target_layer=$(layer_of "$target")
    [ "$target_layer" = "$layer" ] && continue
    rule=${allowed[$layer]:- - }
    if [ -z "$target_layer" ] || [[ $rule != *" $target_layer "* ]]; then
      rule=${rule# }
      fail "$file:$line: includes \"$target\" (layer ${target_layer:-none}), but layer $layer may include only its own files and: ${rule% }"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file")
done < <(find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
         sort -z)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layers" >&2
  exit 1
fi
echo "every include follows the layers"
