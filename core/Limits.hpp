// The limits that keep outside input (downloaded banks, scene files, preference files, input
// scripts, tool input) from crashing, freezing or filling the app: every one in this one place.
// Past a limit the input is refused with a message that names the file and the limit, or cut
// where cutting loses nothing a player could see.
#pragma once

#include <cstddef>

namespace core::limits {

// Elements, JSON values or objects inside one another: question banks, scene values, the
// children of scene objects, the JSON that bijak-bank reads. Real content nests under 20.
inline constexpr std::size_t kMaxNesting = 256;
// Templates and prefabs that start from one another.
inline constexpr std::size_t kMaxTemplateNesting = 16;
// Characters of a value or a text quoted in an error message.
inline constexpr std::size_t kMaxQuotedChars = 60;
// UTF-8 bytes of one label that the renderer lays out and draws; the rest is not drawn.
inline constexpr std::size_t kMaxDrawnTextBytes = 4096;
// UTF-8 bytes of one text read aloud (a question from a downloaded bank may be any length): the
// rest is not said. Some two minutes of speech.
inline constexpr std::size_t kMaxSpeechTextBytes = 1500;
// Seconds of speech made for one text, whatever the synthesiser makes of it.
inline constexpr double kMaxSpeechSeconds = 120.0;
// A document downloaded from the web: its size, how long it may stay silent, how long in all.
inline constexpr long long kMaxDownloadBytes = 32LL * 1024 * 1024;
inline constexpr long kDownloadSilentSeconds = 30;
inline constexpr long kDownloadTotalSeconds = 60;
// A preference file; a larger one cannot have been written by the app.
inline constexpr std::size_t kMaxPreferenceFileBytes = 16u << 20;
// The children's profiles file (six names and pictures; a larger one is not the app's), and the
// letters of a child's name.
inline constexpr std::size_t kMaxProfilesFileBytes = 64u << 10;
inline constexpr std::size_t kMaxChildNameLetters = 12;
// Events of an input script, and the frames one event may last.
inline constexpr std::size_t kMaxInputEvents = 1'000'000;
inline constexpr long long kMaxEventFrames = 60LL * 60 * 60 * 24;  // a day of frames
// Sound events the engine keeps for tests to read back.
inline constexpr std::size_t kMaxSoundHistory = 4096;
// A file that bijak-bank import reads (questions exported from another program, their pictures
// inside it), and one picture decoded from it: a class's quiz with its photographs is a few MiB.
inline constexpr std::size_t kMaxImportBytes = 64u << 20;
inline constexpr std::size_t kMaxImportPictureBytes = 8u << 20;
// Parts of one imported question that bijak-bank import lists a line each; one more line counts
// the rest.
inline constexpr std::size_t kMaxListedParts = 32;
// Log lines the engine keeps (every line still goes to the log's sink as it is written): a long
// session writes a line or two at every game scene it opens.
inline constexpr std::size_t kMaxLogLines = 4096;

}  // namespace core::limits
