#pragma once

#include "ConfigurationStore.h"

#include <QMainWindow>

namespace tarvex {

// Owns the one store for the whole run.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    ConfigurationStore& store() { return m_store; }

private:
    ConfigurationStore m_store;
};

}  // namespace tarvex
