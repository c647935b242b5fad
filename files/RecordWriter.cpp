/*
 * Builds the output in one growing string. record() opens a line with its keyword, text(),
 * number() and decimal() each add a comma before their item, and end() closes the line, so items
 * must follow a record() call.
 */
#include "RecordWriter.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvex {

bool safeFileText(std::string_view text, std::string& out) {
    out.assign(text);
    bool replaced = false;
    for (char& c : out) {
        if (c == '"') {
            c = '\'';
            replaced = true;
        } else if (c == '\r' || c == '\n') {
            c = ' ';
            replaced = true;
        }
    }
    return replaced;
}

std::string decimalText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0.0) return "0";  // also -0
    // Fixed notation can get long: 1e308 takes 309 digits and 5e-324 takes 326 characters, so 400
    // leaves room for a sign.
    char buffer[400];
    // Fixed notation, shortest digits that give the same double back.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) return "0";
    return std::string(buffer, result.ptr);
}

void RecordWriter::separator() { m_out += ','; }

void RecordWriter::quoted(std::string_view value) {
    std::string safe;
    // Set here and never cleared, so one replacement marks the whole output.
    if (safeFileText(value, safe)) m_replaced = true;
    m_out += '"';
    m_out += safe;
    m_out += '"';
}

RecordWriter& RecordWriter::record(std::string_view keyword, int indent) {
    // Closes a record still open, so end() may be left out between records; the last one still
    // needs it.
    if (m_inRecord) end();
    m_out.append(static_cast<std::size_t>(indent), ' ');
    quoted(keyword);
    m_inRecord = true;
    return *this;
}

RecordWriter& RecordWriter::text(std::string_view value) {
    separator();
    quoted(value);
    return *this;
}

RecordWriter& RecordWriter::number(long long value) {
    separator();
    m_out += std::to_string(value);
    return *this;
}

RecordWriter& RecordWriter::decimal(double value) {
    separator();
    m_out += decimalText(value);
    return *this;
}

void RecordWriter::end() {
    m_out += "\r\n";
    m_inRecord = false;
}

}  // namespace tarvex
