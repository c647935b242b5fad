#pragma once
// The main window's content inside a scroll area that asks for the content's
// whole size (QScrollArea's own hint is capped at a few dozen lines), so
// that the window opens as large as its content wants, and that can still be
// made as small as a screen requires: the content then scrolls.

#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvex::ui {

class ContentScrollArea : public QScrollArea {
public:
    // Room left around a window for its frame: the title bar, the borders.
    static constexpr int kTitleBarAllowance = 32;
    static constexpr int kBorderAllowance = 8;

    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override { return {160, 120}; }
};

// The content's own layout: it gives the scroll area no height-for-width (a
// word-wrapped label somewhere inside would make the area ask for its
// preferred height instead of its minimum and scroll on a screen that has
// room enough).
class ContentLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

}  // namespace tarvex::ui
