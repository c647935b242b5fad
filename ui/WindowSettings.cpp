/*
 * Saves the remembered state to a QSettings and loads it back. Reading and writing share nothing
 * but the key names, so a key or group renamed in one must be renamed in the other. Both close
 * each group they open, because an open group would prefix every later key.
 */
#include "WindowSettings.h"

#include <QSettings>

namespace tarvex::ui {

namespace {
// Set by write() and tested first by read(), to tell a store already written from a fresh one.
constexpr const char* kWritten = "written";
}

WindowSettings::WindowSettings(const QString& iniFile)
    : m_settings(iniFile.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("TarvexConfig"), QStringLiteral("tarvexconfig"))
                                   : std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
WindowSettings::~WindowSettings() = default;

std::optional<RememberedState> WindowSettings::read() const {
    QSettings& s = *m_settings;
    if (!s.value(kWritten).toBool()) return std::nullopt;
    RememberedState r;
    s.beginGroup(QStringLiteral("link"));
    r.port = s.value("port").toString().toStdString();
    r.bitRate = s.value("bitRate", -1).toInt();
    r.moduleAddress = s.value("moduleAddress", -1).toInt();
    r.extendedAddressing = s.value("extendedAddressing", false).toBool();
    r.extendedAddress = s.value("extendedAddress", 0).toInt();
    r.tunnelling = s.value("tunnelling", false).toBool();
    r.bidirectional = s.value("bidirectional", true).toBool();
    // Limits the base to 0 or 1: a stored 0 stays 0, a stored 5 becomes 1.
    r.numberingBase = s.value("numberingBase", 1).toInt() == 0 ? 0 : 1;
    s.endGroup();
    s.beginGroup(QStringLiteral("folders"));
    // The file kinds are themselves the keys, so a new kind needs no change here.
    for (const QString& kind : s.childKeys()) r.folders[kind.toStdString()] = s.value(kind).toString().toStdString();
    s.endGroup();
    r.recentFiles = s.value("recentFiles").toStringList().mid(0, kMaxRecentFiles);
    r.geometry = s.value("window/geometry").toByteArray();
    r.page = s.value("window/page", 0).toInt();
    return r;
}

void WindowSettings::write(const RememberedState& r) {
    QSettings& s = *m_settings;
    s.setValue(kWritten, true);
    s.beginGroup(QStringLiteral("link"));
    s.setValue("port", QString::fromStdString(r.port));
    s.setValue("bitRate", r.bitRate);
    s.setValue("moduleAddress", r.moduleAddress);
    s.setValue("extendedAddressing", r.extendedAddressing);
    s.setValue("extendedAddress", r.extendedAddress);
    s.setValue("tunnelling", r.tunnelling);
    s.setValue("bidirectional", r.bidirectional);
    s.setValue("numberingBase", r.numberingBase);
    s.endGroup();
    // Empties the group first. setValue only adds or overwrites, so a kind no longer in the map
    // would otherwise come back at the next read.
    s.remove(QStringLiteral("folders"));
    s.beginGroup(QStringLiteral("folders"));
    for (const auto& [kind, folder] : r.folders) s.setValue(QString::fromStdString(kind), QString::fromStdString(folder));
    s.endGroup();
    s.setValue("recentFiles", r.recentFiles);
    s.setValue("window/geometry", r.geometry);
    s.setValue("window/page", r.page);
    // Writes pending changes out now instead of leaving that to the event loop or the destructor.
    s.sync();
}

QStringList WindowSettings::withRecent(QStringList list, const QString& path) {
    // Removing before prepending moves a known path to the front: B added to {A, B, C} gives {B,
    // A, C}. The comparison is exact.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kMaxRecentFiles) list.removeLast();
    return list;
}

}  // namespace tarvex::ui
