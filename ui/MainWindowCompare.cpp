// The main window's comparisons and safety copies: Compare With Board…,
// Compare With File… and Restore From Safety Copy….

#include "MainWindow.h"

#include "Comparison.h"
#include "ComparisonMessages.h"
#include "ConfigurationFile.h"
#include "FileMessages.h"
#include "windows/ComparisonWindow.h"
#include "pages/GeneralPage.h"
#include "windows/SafetyCopyDialog.h"

#include <filesystem>
#include <memory>

namespace tarvex::ui {

void MainWindow::setReadBeforeWriteAll(bool on) {
    if (boardBusy()) return;  // the board thread reads the settings during a job
    m_board->safetyCopies.settings.readBeforeWriteAll = on;
}

void MainWindow::compareWithBoard() {
    if (boardBusy()) return;
    auto result = std::make_shared<BoardComparison>();
    runBoardJob([result](BoardContext& b) { *result = tarvex::compareWithBoard(b.session, cmpmsg::kHere, true); },
                [this, result] {
                    if (result->outcome != Outcome::Done) return;  // the read told why
                    m_comparison->showComparison(comparisonText(
                        std::string(cmpmsg::kComparing) + cmpmsg::kTheTool + cmpmsg::kWith + cmpmsg::kTheBoard,
                        result->comparison));
                });
}

void MainWindow::compareWithFile() {
    if (boardBusy()) return;
    const std::string path = m_prompts->chooseOpenPath(kConfigFileFilter, "");
    if (path.empty()) return;
    // Loaded as Load File would load it, into a copy.
    ConfigurationStore file = m_board->store;
    if (!readConfigurationFile(file, path, *m_prompts).loaded) return;
    const std::string name = std::filesystem::path(path).filename().string();
    const ComparedSide here{&m_board->store, std::nullopt, true, cmpmsg::kHere};
    const ComparedSide there{&file, std::nullopt, true, cmpmsg::kIn + name};
    m_comparison->showComparison(
        comparisonText(std::string(cmpmsg::kComparing) + cmpmsg::kTheTool + cmpmsg::kWith + name,
                       compareConfigurations(here, there, m_board->store.numberingBase)));
}

void MainWindow::compareTwoFiles() {
    if (boardBusy()) return;
    // Both as Load File would load them into the tool as it is now.
    std::string paths[2];
    ConfigurationStore files[2] = {m_board->store, m_board->store};
    for (int i = 0; i < 2; ++i) {
        paths[i] = m_prompts->chooseOpenPath(kConfigFileFilter, "");
        if (paths[i].empty() || !readConfigurationFile(files[i], paths[i], *m_prompts).loaded) return;
    }
    const std::string a = std::filesystem::path(paths[0]).filename().string();
    const std::string b = std::filesystem::path(paths[1]).filename().string();
    const ComparedSide first{&files[0], std::nullopt, true, cmpmsg::kIn + a};
    const ComparedSide second{&files[1], std::nullopt, true, cmpmsg::kIn + b};
    m_comparison->showComparison(comparisonText(std::string(cmpmsg::kComparing) + a + cmpmsg::kWith + b,
                                                compareConfigurations(first, second, m_board->store.numberingBase)));
}

void MainWindow::restoreFromSafetyCopy() {
    if (boardBusy()) return;
    recordStep();
    SafetyCopyDialog dialog(m_board->safetyCopies.settings.folder, m_board->store, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string path = dialog.chosenPath();
    if (path.empty()) return;
    const LoadResult r = readConfigurationFile(m_board->store, path, *m_prompts);
    if (!r.loaded) return;
    if (m_generalPage) m_generalPage->settingsArrived();
    applyRefreshes(r.refreshes);
    // One step, so that Undo brings back what the tool held before.
    recordStep("Restore From Safety Copy");
}

}  // namespace tarvex::ui
