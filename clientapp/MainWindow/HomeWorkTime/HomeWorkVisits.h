#pragma once
// What the homework tab shows, as a number that moves on with every page the
// tab shows and when the student leaves the tab. A request whose answer would
// change what the student sees notes the number when it is sent; the answer
// is shown only while the number is still the same, so an answer that comes
// after the student has moved on changes nothing on screen.

#include <QtGlobal>
#include <memory>

namespace homework {

class Visits {
public:
    using Stamp = quint64;

    // Copies share one count: the tab moves it on, its pages and their items read it.
    Stamp stamp() const { return *m_count; }
    bool isCurrent(Stamp stamp) const { return stamp == *m_count; }
    void moveOn() { ++*m_count; }

private:
    std::shared_ptr<Stamp> m_count = std::make_shared<Stamp>(0);
};

} // namespace homework
