#pragma once
// The "Tarvex Event Control" tab: the Event-On and Event-Off actions of one
// pin, the initial enable map, and the buttons that move them to and from the
// board. A view of the event-control model: every commit goes to the model,
// every redraw comes from it.

#include "EventControlModel.h"

#include <QWidget>

#include <array>

class QCheckBox;

namespace tarvex::ui {

class NumberField;
class PageHost;

class EventControlPage : public QWidget {
    Q_OBJECT
public:
    explicit EventControlPage(PageHost& host, QWidget* parent = nullptr);

    // Refresh::EventControlPage: the pin field with its range and the eight
    // action boxes with their shading.
    void refreshEvents();
    // Refresh::EnableMap: the eight CheckInitEE boxes.
    void refreshEnableMap();

private:
    EventControlModel& model();
    NumberField*& field(EventTable table, int input);
    void drawActionBox(EventTable table, int input);
    void actionCommitted(EventTable table, int input, int value);
    void pinCommitted(int value);

    PageHost& m_host;
    NumberField* m_pin = nullptr;
    std::array<NumberField*, kEventInputs> m_on{};
    std::array<NumberField*, kEventInputs> m_off{};
    std::array<QCheckBox*, 8> m_enable{};
};

}  // namespace tarvex::ui
