#pragma once
// Bookmarks: the list of bookmarked articles in the reader's state, kept in
// the registry value "Bookmarks" (the numbers, low byte first, then a 16-bit
// 0), and the toggle of the current article with its question. The reader's
// settings store reads and writes the value; this part makes the list of its
// bytes and the bytes of the list.

#include <cstdint>
#include <vector>

#include "content/article.h"

// The list of a stored value of length bytes, with a 0 after its last whole
// number, and its count: the numbers before its first 0. Nothing without
// memory.
uint16_t* BookmarkListFrom(const uint8_t* bytes, uint32_t length, uint16_t* count);

// Makes the list of the stored value at start: stored is length bytes in a
// block from CheckedAlloc, which this takes over, or nothing when no value
// is stored (the list is then empty). A value of odd length or without its
// closing 0 is read only as far as it goes. Numbers past the 65,535th (more
// than a count holds) and the bytes from the value's first 0 on are kept
// aside, unchanged, for saving.
void TakeStoredBookmarks(uint8_t* stored, uint32_t length);

// The value to store at shut-down (two zero bytes with no list): the list's
// numbers, then the numbers it could not count, then the stored value from
// its first 0 on (or a 0 when none was stored).
std::vector<uint8_t> StoredBookmarks();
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

// Writes the bookmarks chapter of list (count article numbers in the order
// added, ended early by a 0) into destination when given: the heading, one
// entry per bookmark found in the index, and the five-byte end. Returns its
// size without the end.
uint32_t BuildBookmarkChapter(const ArticleBuffer* index, const uint16_t* list, uint16_t count, uint8_t* destination);

// One outline of first's records, then second's, then the end; a missing one
// gives the other back. Without memory for both, second alone.
ArticleBuffer JoinOutlines(ArticleBuffer first, ArticleBuffer second);
