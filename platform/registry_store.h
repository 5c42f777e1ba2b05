#pragma once
// The registry's store on the desktop: one per-user text file in the
// registry export format, shared by both backends.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Brantholm\Quenzil]
//   "FontName"="David CLM"
//   "Lesson"=dword:00000005
//   "Bookmarks"=hex:01,00,02,00
//
// UTF-8, LF or CRLF line ends; or UTF-16 little-endian with a byte-order
// mark (the registry editor's own export), which is written back the same
// way with CRLF line ends. Blanks and tabs around key and value lines, and
// lines of nothing but blanks, are allowed as a person editing leaves them. Strings (type 1) are written as "text" with
// \ and " escaped when they are well-formed and end in one zero character;
// any other value is written as hex(type): bytes, so that every type is kept
// exactly. Lines and sections the program does not touch are written back as
// they were read. Key paths and value names compare without regard to case.
//
// Reading takes a snapshot of the file. Writing goes to the file only when a
// key written to is closed: under a lock the file is read again, the values
// written are put into it, and the whole is written to a temporary file that
// is flushed and renamed over the old one, so what others wrote meanwhile is
// kept and a crash leaves the old file or the new one. When the file is a
// link, its target is written (the temporary file beside it) and the link
// stays; the file keeps its permissions, and a read-only file is left as it
// is; when the file changes
// between that reading and the rename, the write starts over. A file that
// cannot be read as this format is renamed aside, never overwritten. A file
// that ends inside a line (another program saving it in place) is read again
// for a moment; when it stays cut, the lines before the cut are read and the
// file is not replaced (the write fails). A number (dword:) has all eight of
// its digits. The first key opened in a run removes the temporary files
// that runs which ended before their rename left beside the store.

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
