#pragma once
// The text of the verification report window: one line per finding, each
// ended by CR LF, and a closing word that the drivers add without a line
// break of its own. Cleared at the start of every verification.

#include <string>
#include <vector>

namespace tarvex {

class VerificationReport {
public:
    void clear() { m_text.clear(); }
    // AppendVerificationLine: the old text, the line, CR LF.
    void appendLine(const std::string& line) { m_text += line + "\r\n"; }
    // Text without a line break (the drivers' closing "Verify OK").
    void append(const std::string& text) { m_text += text; }
    const std::string& text() const { return m_text; }
    // The text cut at each CR LF; a text ending in CR LF gives no empty last line.
    std::vector<std::string> lines() const;

private:
    std::string m_text;
};

}  // namespace tarvex
