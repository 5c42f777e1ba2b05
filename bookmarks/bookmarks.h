#pragma once
// Bookmarks: the list of bookmarked articles in the reader's state, kept in
// the registry value "Bookmarks" (the numbers, low byte first, then a 16-bit
// 0), and the toggle of the current article with its question.

#include <cstdint>

#include "content/article.h"

// The list of a stored value of length bytes, with a 0 after its last whole
// number, and its count: the numbers before its first 0. Nothing without
// memory.
uint16_t* BookmarkListFrom(const uint8_t* bytes, uint32_t length, uint16_t* count);

// Reads the stored list at start. A value of odd length or without its
// closing 0 is read only as far as it goes. Numbers past the 65,535th (more
// than a count holds) and the bytes from the value's first 0 on are kept
// aside, unchanged, for saving.
void LoadBookmarks();

// Writes the list (two zero bytes with none), at shut-down: its numbers,
// then the numbers it could not count, then the stored value from its first
// 0 on (or a 0 when none was stored).
void SaveBookmarks();
void FreeBookmarks();

// 1 when the current article is in the list, else 0.
int IsBookmarked();

// The "&Bookmark" command: adds the current article, or removes it after
// asking (unless asked not to for this run). marked is IsBookmarked's answer.
// Removing takes the page from the uncounted numbers too, and moves them up
// into the list as room frees.
void ToggleBookmark(int marked);
void AddBookmark();
void RemoveBookmark();

// The chapter title, "סימן" in the letter code, stored in reverse reading
// order as every outline text is.
inline constexpr uint8_t kBookmarkChapterTitle[4] = {'p', 'o', 'j', 'r'};

// The chooser's outline: the bookmarks chapter in front of the index when
// there are bookmarks, else the index as it is.
ArticleBuffer AddBookmarkChapter(ArticleBuffer index);

// Writes the bookmarks chapter (heading, one entry per bookmark found in
// the index, in the order added, and the five-byte end) into destination
// when given; returns its size without the end.
uint32_t BuildBookmarkChapter(const ArticleBuffer* index, uint8_t* destination);

// One outline of first's records, then second's, then the end; a missing one
// gives the other back. Without memory for both, second alone.
ArticleBuffer JoinOutlines(ArticleBuffer first, ArticleBuffer second);
