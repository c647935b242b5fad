#pragma once
// The store keeps 8-bit Windows-1252 text; widgets show QString. Only the
// window converts. A character that Windows-1252 cannot hold becomes '?'.

#include <QString>

#include <string>

namespace tarvex::ui {

QString fromStoreText(const std::string& text);
std::string toStoreText(const QString& text);

}  // namespace tarvex::ui
