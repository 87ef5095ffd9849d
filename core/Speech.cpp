// The rule of what may be said: whole words, whatever their case.
#include "core/Speech.hpp"

#include <algorithm>
#include <vector>

namespace core {

namespace {

// Bytes from 0x80 up count as letters, so the pieces of a multi-byte UTF-8 character never part a
// word. The parameter is unsigned because a signed char would make those bytes negative.
bool WordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (unsigned char c : text) {
        if (WordByte(c)) {
            word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word
            // is gathered.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

bool HoldsWords(std::string_view text, std::string_view words) {
    const std::vector<std::string> needle = Words(words);
    // std::search finds an empty needle in any text, so without this return no words would be held
    // by everything.
    if (needle.empty()) return false;
    const std::vector<std::string> hay = Words(text);
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

bool HasWords(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return WordByte(static_cast<unsigned char>(c)); });
}

}  // namespace core
