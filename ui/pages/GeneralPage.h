#pragma once
// The "General" page: the board-wide settings and their read and write
// buttons. The widgets show GeneralSettings; each commit writes one field
// through the rules of the layers below and redraws what it changed.

#include <QWidget>

namespace tarvex::ui {

class PageHost;

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(PageHost& host, QWidget* parent = nullptr);

    // The whole page from the store.
    void refresh();
    // LabelGenDCCOutput and LabelGenXDCCOutput (red on overflow).
    void refreshAddressRanges();

private:
    PageHost& m_host;
};

}  // namespace tarvex::ui
