#pragma once
// Outcomes in QtTest: as table columns and by name in failure output.

#include "Outcome.h"

#include <QMetaType>
#include <QtTest>

Q_DECLARE_METATYPE(tarvex::Outcome)

namespace QTest {
template <>
inline char* toString(const tarvex::Outcome& o) {
    switch (o) {
    case tarvex::Outcome::Done: return qstrdup("Done");
    case tarvex::Outcome::Failed: return qstrdup("Failed");
    case tarvex::Outcome::Cancelled: return qstrdup("Cancelled");
    case tarvex::Outcome::Unacknowledged: return qstrdup("Unacknowledged");
    }
    return qstrdup("?");
}
}  // namespace QTest
