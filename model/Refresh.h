#pragma once
// What the window must redraw after something changed the store, the link
// state or the event-control model. Operations record into the session's
// list, file and device loads return one; the window applies the list once
// the job has ended, in the order of first mention. Recording instead of
// calling back keeps every redraw on the window's thread.

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tarvex {

enum class Refresh {
    GeneralPage,       // the general settings page shows the record
    TopStrip,          // port, bit rate, address fields, link check boxes
    AddressDisplays,   // address ranges (the indexes are already recomputed)
    AspectGrid,        // the aspect page shows the current pin
    AspectDetails,     // the detail view, with the state of "Show Details"
    PinConfigPage,     // the pin configuration page of the current pin
    EventControlPage,  // the eight action boxes (ShowPinEvents ran)
    EnableMap,         // the eight CheckInitEE boxes
    DeviceList,        // the device list box
};

// Keeps the order of first mention, without duplicates.
class RefreshList {
public:
    RefreshList() = default;
    RefreshList(std::initializer_list<Refresh> items) {
        for (Refresh r : items) add(r);
    }

    void add(Refresh r) {
        if (!contains(r)) m_items.push_back(r);
    }
    void add(const RefreshList& other) {
        for (Refresh r : other.m_items) add(r);
    }
    bool contains(Refresh r) const { return std::find(m_items.begin(), m_items.end(), r) != m_items.end(); }
    bool empty() const { return m_items.empty(); }
    const std::vector<Refresh>& items() const { return m_items; }
    void clear() { m_items.clear(); }

    bool operator==(const RefreshList&) const = default;

private:
    std::vector<Refresh> m_items;
};

}  // namespace tarvex
