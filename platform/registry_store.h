#pragma once
// The registry's store on the desktop: one per-user text file in the
// registry export format (platform/registry_format.h), shared by both
// backends.
//
// Reading takes the file's text as it is, without copying it: the keys the
// program opens are checked line by line, other programs' keys are only
// found and kept as their text was, whatever it holds; a batch of reads
// takes the file once. Writing
// goes to the file when a key written to is closed, or for a batch at its
// end, all its values in one write: nothing is written when the file holds
// the values already; otherwise, under a lock (waited for a few seconds at
// most), the file is read again, the values are put into it, and the whole
// is written to a temporary file that is flushed and renamed over the old
// one, so what others wrote meanwhile is kept and a crash leaves the old
// file or the new one. When the file changes between that reading and the
// rename, the write starts over. When the file is a link, its target is
// written (the temporary file beside it) and the link stays; the file keeps
// its permissions, and a read-only file is left as it is.
//
// A file that cannot be read as the format is renamed aside under a name no
// other file has, never overwritten; when it cannot be moved, or cannot be
// opened at all, it is left alone and not written. A file that ends inside
// a line (another program saving it in place) is read again for a moment;
// when it stays cut, the lines before the cut are read and the file is not
// replaced. The first key opened in a run removes the temporary files that
// runs which ended before their rename left beside the store. What went
// wrong is told once a run, through TakeRegistryMessage and on standard
// error.

#include <string>

#include "platform/registry_format.h"

// The store's file: $XDG_CONFIG_HOME/Brantholm/registry.reg, or
// ~/.config/Brantholm/registry.reg when XDG_CONFIG_HOME is unset or empty.
std::string DefaultRegistryPath();

// Points the store at another file (the tests), or back at the default with
// an empty path.
void SetRegistryPath(std::string path);
const std::string& RegistryPath();

// Called after the temporary file is written and before it is renamed over
// the store; returning false stops the write there, as a crash would.
using RegistryRenameHook = bool (*)(const std::string& temporaryPath);
void SetRegistryRenameHook(RegistryRenameHook hook);

// Whether the last write that had something to store was not made because
// the user made the settings file read-only (no write permission for anyone):
// the values are then not stored, and CloseRegistryKey gives false, so that
// the program can tell the user once.
bool RegistryWriteRefused();
