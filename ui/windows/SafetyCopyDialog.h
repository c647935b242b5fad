#pragma once
// "Restore From Safety Copy": the safety copies kept before writes to the
// board, newest first, each with its time, its board and how many items
// differ from the tool's configuration. The caller loads the chosen one.

#include "ConfigurationStore.h"
#include "SafetyCopies.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace tarvex::ui {

class SafetyCopyDialog : public QDialog {
    Q_OBJECT
public:
    SafetyCopyDialog(const std::string& folder, const ConfigurationStore& tool, QWidget* parent = nullptr);

    const std::vector<SafetyCopyFile>& copies() const { return m_copies; }
    // Per copy, the number of differing items; -1 when the file cannot be read.
    const std::vector<int>& differences() const { return m_differences; }
    void choose(int row);
    // The copy chosen when the dialog was accepted; empty otherwise.
    std::string chosenPath() const;

private:
    std::vector<SafetyCopyFile> m_copies;
    std::vector<int> m_differences;
    QTreeWidget* m_list;
    QPushButton* m_restore;
};

}  // namespace tarvex::ui
