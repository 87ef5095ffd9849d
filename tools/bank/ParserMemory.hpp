// Where pugixml's nodes live while bijak-bank reads a bank.
#pragma once

#include <cstddef>

namespace bank {

// Makes pugixml take its memory from chunks of 64 MiB that the kernel may back with huge pages:
// a 10 MB bank then needs a few dozen page faults instead of several thousand, and no trip
// through malloc for each of pugixml's pages. A chunk goes back to the system when the last
// block in it is freed. For a process that reads a bank or two and ends, as the tool does.
void UseChunksForParser();

// What the chunks hold now, in bytes handed out and not yet freed (for tests).
std::size_t ParserBytesInUse();

}  // namespace bank
