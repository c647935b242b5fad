#include "GeneralPage.h"

#include "PageHost.h"

namespace tarvex::ui {

GeneralPage::GeneralPage(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("GeneralPage");
}

void GeneralPage::refresh() {}

void GeneralPage::refreshAddressRanges() {}

}  // namespace tarvex::ui
