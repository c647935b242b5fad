#include "ItemReader.h"

#include <limits>

namespace tarvex {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A message quotes at most this much of an item: a binary file read by
// mistake must not produce a message box of a megabyte.
constexpr std::size_t kShownItemLength = 40;

std::string shownItem(const std::string& text) {
    if (text.size() <= kShownItemLength) return text;
    return text.substr(0, kShownItemLength) + "...";
}

}  // namespace

bool ItemReader::atLineEnd() const {
    return m_pos < m_data.size() && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n');
}

// CR LF as written; a lone LF or CR (a file passed through another system) too.
void ItemReader::skipLineEnd() {
    if (m_data[m_pos] == '\r') {
        ++m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] == '\n') ++m_pos;
    } else {
        ++m_pos;
    }
    ++m_line;
}

bool ItemReader::read(Item& item) {
    const std::size_t size = m_data.size();
    if (m_afterComma) {
        while (m_pos < size && isBlank(m_data[m_pos])) ++m_pos;
    } else {
        // Between records: indentation and blank lines.
        while (m_pos < size) {
            if (isBlank(m_data[m_pos])) ++m_pos;
            else if (atLineEnd()) skipLineEnd();
            else break;
        }
        if (m_pos >= size) return false;
    }
    item.text.clear();
    item.quoted = false;
    item.line = m_line;
    m_afterComma = false;

    if (m_pos >= size || atLineEnd()) {
        // A comma at the end of a line still promises an item: an empty one.
        if (m_pos < size) skipLineEnd();
        m_lastLine = item.line;
        return true;
    }

    if (m_data[m_pos] == '"') {
        const std::size_t start = ++m_pos;
        while (m_pos < size && m_data[m_pos] != '"' && !atLineEnd()) ++m_pos;
        if (m_pos >= size || m_data[m_pos] != '"') throw FileFormatError(item.line, kProblemUnterminatedText);
        item.text.assign(m_data.substr(start, m_pos - start));
        item.quoted = true;
        ++m_pos;
        // Whatever stands between the closing quote and the delimiter is not
        // part of the item.
        while (m_pos < size && m_data[m_pos] != ',' && !atLineEnd()) ++m_pos;
    } else {
        const std::size_t start = m_pos;
        while (m_pos < size && m_data[m_pos] != ',' && !atLineEnd()) ++m_pos;
        std::size_t end = m_pos;
        while (end > start && isBlank(m_data[end - 1])) --end;
        item.text.assign(m_data.substr(start, end - start));
    }

    if (m_pos < size && m_data[m_pos] == ',') {
        ++m_pos;
        m_afterComma = true;
    } else if (m_pos < size) {
        skipLineEnd();
    }
    m_lastLine = item.line;
    return true;
}

bool ItemReader::next(Item& item) {
    if (m_peekState != PeekState::None) {
        const bool have = m_peekState == PeekState::Item;
        m_peekState = PeekState::None;
        if (have) item = std::move(m_peeked);
        return have;
    }
    return read(item);
}

bool ItemReader::peek(Item& item) {
    if (m_peekState == PeekState::None) m_peekState = read(m_peeked) ? PeekState::Item : PeekState::End;
    if (m_peekState == PeekState::End) return false;
    item = m_peeked;
    return true;
}

Item ItemReader::require() {
    Item item;
    if (!next(item)) throw FileFormatError(m_lastLine, kProblemEndsBeforeEnd);
    return item;
}

bool parseWholeNumber(std::string_view text, long long& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    // Digits beyond what any field holds only need to be recognised as too
    // large, not converted.
    constexpr long long kCap = std::numeric_limits<long long>::max() / 10 - 10;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        if (v < kCap) v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

std::string problemNotANumber(const Item& item, const char* what) {
    if (item.text.empty() && !item.quoted) return std::string("a number is missing for the ") + what;
    return std::string("the ") + what + " \"" + shownItem(item.text) + "\" is not a whole number";
}

std::string problemOutOfRange(const Item& item, long long min, long long max, const char* what) {
    return std::string("the ") + what + " " + shownItem(item.text) + " is outside " + std::to_string(min) +
           ".." + std::to_string(max);
}

long long numberItem(const Item& item, long long min, long long max, const char* what) {
    long long value = 0;
    if (!parseWholeNumber(item.text, value)) throw FileFormatError(item.line, problemNotANumber(item, what));
    if (value < min || value > max) throw FileFormatError(item.line, problemOutOfRange(item, min, max, what));
    return value;
}

}  // namespace tarvex
