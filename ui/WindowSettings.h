#pragma once
// What the window remembers between runs, in QSettings (the platform's usual
// place, or an INI file a test names): the link settings of the top strip,
// the last folder of each kind of file, the recent configuration files, the
// window's geometry and its open page. The window reads it once at start-up
// (the command line wins over it) and writes it when it goes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace tarvex::ui {

struct RememberedState {
    std::string port;          // the port's stable name, else its path
    int bitRate = -1;          // index of the bit rate buttons; -1 = not remembered
    int moduleAddress = -1;    // as stored (numbering from 0)
    bool extendedAddressing = false;
    int extendedAddress = 0;   // as stored
    bool tunnelling = false;
    bool bidirectional = true;
    int numberingBase = 1;
    std::map<std::string, std::string> folders;  // file kind ("dat", "def") -> folder
    QStringList recentFiles;   // newest first
    QByteArray geometry;
    int page = 0;
};

class WindowSettings {
public:
    static constexpr int kMaxRecentFiles = 10;

    // iniFile empty: the platform's usual place for this program.
    explicit WindowSettings(const QString& iniFile = {});
    ~WindowSettings();

    // Nothing when no run has written settings yet.
    std::optional<RememberedState> read() const;
    void write(const RememberedState& state);

    // path first, without duplicates, at most kMaxRecentFiles.
    static QStringList withRecent(QStringList list, const QString& path);

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace tarvex::ui
