/*
 * Cuts the report text at each CR LF; an empty line in the middle stays as an empty string, and an
 * empty text gives no lines.
 */
#include "VerificationReport.h"

namespace tarvex {

std::vector<std::string> VerificationReport::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < m_text.size()) {
        std::size_t end = m_text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(m_text.substr(start));
            break;
        }
        out.push_back(m_text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

}  // namespace tarvex
