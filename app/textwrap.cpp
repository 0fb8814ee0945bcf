/*
 * WrapText cuts the text at its line breaks, drops a trailing carriage return from each piece, and
 * lets WrapParagraph fill each piece word by word into out. A word too wide to stand alone is cut
 * into heads by HeadThatFits. The paragraphs are then joined again with "\n".
 */
#include "app/textwrap.h"

#include <algorithm>

namespace {

// The longest head of word that fits, at least one character, cut after the
// last path separator in it when there is one.
std::size_t HeadThatFits(const std::string& word, int maxWidth, const TextWidthFunc& widthOf) {
  // The head starts at one character, so each cut takes at least one. The cutting loop therefore
  // ends even when a single character is wider than maxWidth.
  std::size_t fits = 1;
  while (fits < word.size() && widthOf(word.substr(0, fits + 1)) <= maxWidth) ++fits;
  // Searches only within the head. For example, "/usr/local/lib" with 9 characters fitting finds
  // the "/" at index 4 and cuts "/usr/".
  const std::size_t sep = word.find_last_of("/\\", fits - 1);
  return sep != std::string::npos && sep > 0 ? sep + 1 : fits;
}

void WrapParagraph(const std::string& para, int maxWidth, const TextWidthFunc& widthOf, std::string& out) {
  std::string line;
  std::size_t pos = 0;
  while (pos < para.size()) {
    const std::size_t wordStart = para.find_first_not_of(' ', pos);
    if (wordStart == std::string::npos) break;
    const std::size_t wordEnd = std::min(para.find(' ', wordStart), para.size());
    const std::string spaces = para.substr(pos, wordStart - pos);
    std::string word = para.substr(wordStart, wordEnd - wordStart);
    pos = wordEnd;
    // The spaces before a word stay only while the word fits on the current line. After a break,
    // the next line starts with the word itself.
    if (widthOf(line + spaces + word) <= maxWidth) {
      line += spaces + word;
      continue;
    }
    if (!line.empty()) {
      out += line + "\n";
      line.clear();
    } else {
      // A paragraph's indentation is kept on its first line unless indentation and word together
      // are too wide.
      line = spaces;  // leading spaces of the paragraph
      if (!line.empty() && widthOf(line + word) > maxWidth) line.clear();
    }
    // A word of one character stays on the line even when it is wider than the limit.
    while (widthOf(line + word) > maxWidth && word.size() > 1) {
      const std::size_t head = HeadThatFits(word, maxWidth, widthOf);
      out += word.substr(0, head) + "\n";
      word.erase(0, head);
    }
    line += word;
  }
  out += line;
}

}  // namespace

std::string WrapText(const std::string& text, int maxWidth, const TextWidthFunc& widthOf) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    WrapParagraph(para, maxWidth, widthOf, out);
    if (end == std::string::npos) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}
