#!/usr/bin/env bash
# The layer check on small trees of its own: each case is one file with one
# include, and whether the check lets it pass. A wrong include must be told
# by its file, its line and the rule it breaks.
#   check_layers_test.sh CHECK_SCRIPT
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

#  file                          include                  passes  why
cases='
   chooser/chooser.cpp           "bookmarks/bookmarks.h"  yes     the chooser stands over the bookmarks
   bookmarks/bookmarks.cpp       "chooser/chooser.h"      no      ...and not the other way
   bookmarks/bookmarks.cpp       "outline/outline.h"      yes     the outline lies below the subsystems
   outline/outline.cpp           "chooser/chooser.h"      no      ...and sees none of them
   dialogs/dialogs.cpp           "chooser/chooser.h"      yes     the dialogs stand over the chooser
   chooser/chooser.cpp           "dialogs/dialogs.h"      no      ...and not the other way
   search/search.cpp             "export/export.h"        no      search and export stand side by side
   chooser/chooser.cpp           "reader/state.h"         yes     a subsystem reads the record
   search/search.cpp             "reader/calls.h"         yes     search makes the reader calls
   dialogs/dialogs.cpp           "reader/calls.h"         yes     so may the dialogs
   export/export.cpp             "reader/calls.h"         no      no other subsystem does
   search/search.cpp             "reader/commands.h"      no      the rest of the reader is above search
   search/search.cpp             <reader/panes.h>         no      angle brackets do not slip past
   search/search_dialog.cpp      "reader/main_window.h"   no      the main window is above the dialogs
   reader/commands.cpp           "search/search.h"        yes     the reader stands over the subsystems
   reader/state.h                "reader/settings.h"      no      the record is below the rest of the reader
   reader/calls.h                "reader/panes.h"         no      so are the calls
   outline/outline.cpp           "reader/state.h"         yes     the outline allocates through the record
   pane/pane.cpp                 "outline/outline.h"      no      the pane is below the outline
   pane/pane.cpp                 "reader/state.h"         no      ...and below the record
   pane/pane.cpp                 "content/article.h"      yes     the pane stands over the content
   content/article.cpp           "pane/pane.h"            no      ...and not the other way
   content/article.cpp           "platform/window.h"      yes     everything stands over the interface
   platform/window.h             "content/article.h"      no      ...which sees nothing above it
   platform/qt/window_qt.cpp     "platform/window.h"      yes     a backend sees the interface
   platform/qt/window_qt.cpp     "content/article.h"      no      ...and nothing above it
   platform/headless/headless.h  "platform/qt/window_qt.h" no     nor the other backend
   platform/qt/window_qt.cpp     "resources/ids.h"        no      the ids are not for the platform
   platform/resources.cpp        "resources/ids.h"        no      not even for its interface
   content/article.cpp           "resources/ids.h"        yes     every layer above it has them
   reader/state.h                "resources/ids.h"        yes     the record too
   pane/pane.cpp                 "resources/art.h"        yes     the resources are data for all above the platform
   resources/ui_resources.cpp    "platform/window.h"      yes     the resources see the interface
   resources/ui_resources.cpp    "pane/pane.h"            no      ...and nothing else
   tests/bookmarks_test.cpp      "reader/commands.h"      yes     tests include anything
   platform/qt/tests/modal.cpp   "reader/main_window.h"   yes     so do the backend tests beside it
   tools/tool/main.cpp           "search/matcher.h"       yes     so do the tools
   search/matcher.cpp            "matcher.h"              yes     a file beside it is of its own layer
   export/export.cpp             "export/missing.h"       no      an include of no file of the tree
   newplace/thing.cpp            "content/article.h"      no      a file in no layer
'

while read -r file include passes why; do
  [ -n "$file" ] || continue
  root="$work/tree"
  rm -rf "$root"
  # Every header the cases include, then the one file with its include on line 2.
  for header in bookmarks/bookmarks.h chooser/chooser.h outline/outline.h dialogs/dialogs.h export/export.h \
                search/search.h search/matcher.h reader/state.h reader/calls.h reader/commands.h reader/panes.h \
                reader/main_window.h reader/settings.h pane/pane.h content/article.h platform/window.h \
                platform/qt/window_qt.h resources/ids.h resources/art.h; do
    mkdir -p "$root/$(dirname "$header")"
    echo '#pragma once' > "$root/$header"
  done
  mkdir -p "$root/$(dirname "$file")"
  printf '// %s\n#include %s\n' "$why" "$include" > "$root/$file"
  output=$(bash "$check" "$root" 2>&1)
  status=$?
  if [ "$passes" = yes ]; then
    [ "$status" -eq 0 ] || { echo "FAIL: $file including $include ($why) was refused: $output"; failures=$((failures + 1)); }
  elif [ "$status" -eq 0 ]; then
    echo "FAIL: $file including $include ($why) passed"
    failures=$((failures + 1))
  else
    # The message names the file; an include against the layers also its
    # line and the rule (an include of no file, or a file in no layer, say
    # that instead).
    wanted="$file:2: includes*may include only"
    case $why in
      *"no file"*) wanted="$file:2: includes*no file of the tree" ;;
      *"no layer"*) wanted="$file: in no layer" ;;
    esac
    # shellcheck disable=SC2053
    if [[ $output != *$wanted* ]]; then
      echo "FAIL: $file including $include ($why): the message does not say \"$wanted\": $output"
      failures=$((failures + 1))
    fi
  fi
done < <(printf '%s\n' "$cases")

[ "$failures" -eq 0 ] || exit 1
echo "the layer check refuses what it should and lets the rest pass"
