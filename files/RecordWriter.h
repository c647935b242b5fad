#pragma once
// Writes records of the program's text files: comma-separated items, texts in
// double quotes written unchanged, whole numbers in plain decimal, CR LF after
// each record, optional indentation before the keyword.
//
// The format has no escape: a double quote inside a text would end it early
// and a line break would end the record, so the file would not read back.
// Such characters are replaced (an apostrophe for the quote, a space for a
// line break) and the writer remembers that it did, so the caller can tell
// the user once per file.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

class RecordWriter {
public:
    // Starts a record: indentation spaces, then the quoted keyword.
    RecordWriter& record(std::string_view keyword, int indent = 0);
    RecordWriter& text(std::string_view value);
    RecordWriter& number(long long value);
    // A number as written for a decimal text field: digits, a "." and the
    // fraction when there is one.
    RecordWriter& decimal(double value);
    // Ends the record with CR LF.
    void end();

    const std::string& bytes() const { return m_out; }
    bool replacedCharacters() const { return m_replaced; }

private:
    void separator();
    void quoted(std::string_view value);

    std::string m_out;
    bool m_replaced = false;
    bool m_inRecord = false;
};

// What a text becomes in a file: double quotes become apostrophes, CR and LF
// spaces. Returns true when anything was replaced.
bool safeFileText(std::string_view text, std::string& out);

// Shortest decimal form of value that reads back as the same number: "12",
// "-3", "2.5". No exponent, so that the leading-number rule reads it back.
std::string decimalText(double value);

}  // namespace tarvex
