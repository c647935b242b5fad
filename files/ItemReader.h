#pragma once
// Reads the items of the program's text files one at a time, the way the
// records are written: an item ends at a comma or at the end of a line,
// spaces before an item are skipped, a quoted text runs to its closing quote.
// Bytes pass through unchanged (the files are 8-bit Windows-1252 text).
//
// Records do not matter to the readers: they read items as keywords and take
// as many items as the keyword needs, so an item's line is kept only for the
// messages.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvex {

struct Item {
    std::string text;  // without the quotes
    bool quoted = false;
    int line = 0;  // 1-based line where the item starts
};

// A file that cannot be read as the format stands. what() is the problem
// alone; line() the line it was found on.
class FileFormatError : public std::runtime_error {
public:
    FileFormatError(int line, const std::string& problem)
        : std::runtime_error(problem), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

class ItemReader {
public:
    explicit ItemReader(std::string_view data) : m_data(data) {}
    // The reader keeps a view: the bytes must outlive it.
    explicit ItemReader(std::string&&) = delete;

    // The next item; false at the end of the data. Throws FileFormatError for
    // a text whose closing quote is missing on its line.
    bool next(Item& item);

    // The next item must exist: a file that ends here ends before "End".
    Item require();

    // Looks at the next item without consuming it.
    bool peek(Item& item);

    // Line of the last item read: where a file that stops short ends.
    int lastLine() const { return m_lastLine; }

private:
    bool read(Item& item);
    bool atLineEnd() const;
    void skipLineEnd();

    std::string_view m_data;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_afterComma = false;  // a comma promises one more item, maybe empty
    int m_lastLine = 1;
    enum class PeekState { None, Item, End } m_peekState = PeekState::None;
    Item m_peeked;
};

// Whole numbers as the writer writes them: an optional sign and decimal
// digits, nothing else (spaces around the item are already gone).
bool parseWholeNumber(std::string_view text, long long& value);

// The item as a whole number in min..max; FileFormatError naming the item's
// line otherwise. what names the field for the message ("pin number").
long long numberItem(const Item& item, long long min, long long max, const char* what);

// Problem texts of the readers (the message names the line).
inline constexpr const char* kProblemEndsBeforeEnd = "the file ends before \"End\"";
inline constexpr const char* kProblemUnterminatedText = "a text has no closing double quote";
std::string problemNotANumber(const Item& item, const char* what);
std::string problemOutOfRange(const Item& item, long long min, long long max, const char* what);

}  // namespace tarvex
