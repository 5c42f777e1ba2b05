#pragma once
// The registry of the current user: keys of named values, read once at start
// and written once at exit. On the desktop it is one per-user text file in
// the registry export format, written atomically, keeping keys and values the
// program does not know as they were.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The value types kept; every other type read is kept as it is but not read.
enum : uint32_t {
  kRegistryString = 1,  // a zero-terminated wide string
  kRegistryBinary = 3,
  kRegistryNumber = 4,  // 32 bits, little-endian
};

struct PlatformRegistryKey;
using RegistryKey = PlatformRegistryKey*;

// Opens an existing key under the current user for reading, by path with
// backslashes ("Software\Brantholm\Quenzil"; case does not matter). Nothing
// when there is no such key.
RegistryKey OpenRegistryKey(std::u16string_view path);

// Opens the key for writing, creating it and the keys above it as needed.
RegistryKey CreateRegistryKey(std::u16string_view path);

// A value's type and bytes; false when the key has no value of that name.
bool QueryRegistryValue(RegistryKey key, std::u16string_view name, uint32_t* type, std::vector<uint8_t>* data);

// Sets a value of type 1, 3 or 4; false for another type or a key opened for
// reading.
bool SetRegistryValue(RegistryKey key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data);

// Closes the key. Closing a key written to puts its values into the store;
// false when the store could not be written (the values are then lost, and
// the store is as it was): a failed write, a store file the user made
// read-only, or one another program is writing and has left cut short.
bool CloseRegistryKey(RegistryKey key);

// The reads and writes of one moment of the run as one piece. Between
// BeginRegistryBatch and EndRegistryBatch every key is read from one reading
// of the store, and the values written are put into the store together when
// the batch ends, in one write: the file then holds either all of them or,
// after a failure or a crash, none. A batch begun inside another is part of
// it; the outermost end writes. Outside a batch every open reads the store
// and every close of a key written to writes it.
//
// A quiet batch (the start's note of the program's path) waits for another
// program's lock on the store only a moment, and tells the user nothing
// when its values cannot be stored; a batch of the user's settings waits a
// few seconds, then fails and says so in TakeRegistryMessage.
void BeginRegistryBatch(bool quiet = false);

// Ends a batch. False when the outermost end had values to store and could
// not store them (the store is then as it was).
bool EndRegistryBatch();

// What the user should be told about the store since the last call, as the
// text of a message box; empty when there is nothing. Each kind of trouble is
// told once per run: a settings file that could not be read and was kept
// aside (and where), or that could not be kept aside; values that could not
// be saved (and why); a settings file the user made read-only.
std::u16string TakeRegistryMessage();
