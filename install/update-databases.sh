#!/bin/sh
# Brings the desktop's caches in $ORBELIN_DATA_HOME up to date with the files there, with whichever
# of the tools this machine has. Used by the install and by the uninstall script.
data=${ORBELIN_DATA_HOME:?}
if command -v update-mime-database >/dev/null 2>&1 && [ -d "$data/mime" ]; then
  update-mime-database "$data/mime"
fi
if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data/applications" ]; then
  update-desktop-database -q "$data/applications"
fi
# A stale icon cache hides new icons; where there is none, the desktop reads the folders.
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/icon-theme.cache" ]; then
  gtk-update-icon-cache -q -f -t "$data/icons/hicolor"
fi
