#pragma once
// Bookmarks: the list of bookmarked articles in the reader's state, kept in
// the registry value "Bookmarks" (the numbers, low byte first, then a 16-bit
// 0), and the toggle of the current article with its question.

#include <cstdint>

// Reads the stored list at start. A value of odd length or without its
// closing 0 is read only as far as it goes.
void LoadBookmarks();

// Writes the list (two zero bytes with none), at shut-down.
void SaveBookmarks();
void FreeBookmarks();

// 1 when the current article is in the list, else 0.
int IsBookmarked();

// The "&Bookmark" command: adds the current article, or removes it after
// asking (unless asked not to for this run). marked is IsBookmarked's answer.
void ToggleBookmark(int marked);
void AddBookmark();
void RemoveBookmark();
